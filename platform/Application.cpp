/*
 * Sends every event of the program through notify, which turns a std::exception escaping a handler
 * into an error box and treats the event as handled. Before delivery, widget events pass through
 * watch, which records the pointer's global position and whether it is over one of the program's
 * windows. updateHint uses that to find the control under the pointer and publishes its long hint
 * through hintChanged. Tooltip events are answered from the same hints by showTip, and updateHint
 * keeps a visible tip in step.
 */
#include "Application.h"

#include "Dialogs.h"
#include "Hints.h"

#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

Application::~Application() = default;

Application* Application::instance()
{
    // Null when the running application object is not an Application.
    return qobject_cast<Application*>(QCoreApplication::instance());
}

void Application::setTitle(const QString& title)
{
    m_title = title;
}

// E.g. "Disk full" becomes "Disk full.", while "Saved." and "Error (3)" stay as they are, since
// neither '.' nor ')' sorts after '.'.
QString Application::errorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void Application::showException(const std::exception& error)
{
    MessageRequest request;
    request.text = errorBoxText(QString::fromUtf8(error.what()));
    // An empty title falls back to the application name.
    request.caption = m_title.isEmpty() ? applicationName() : m_title;
    request.buttons = MsgButtons::Ok;
    request.icon = MsgIcon::Error;
    dialogs().message(activeWindow(), request);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        // Only widget events are watched; watch runs before delivery, so the hint already follows
        // the pointer while the handler runs.
        if (receiver->isWidgetType()) {
            watch(receiver, event);
            // A tip answered here returns true without passing the event on to the widget.
            if (event->type() == QEvent::ToolTip && showTip(static_cast<QWidget*>(receiver), event))
                return true;
        }
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        // The exception stops here, and the event counts as handled.
        showException(error);
    }
    return true;
}

void Application::watch(QObject* receiver, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // Any of these events also marks the pointer as over our windows again.
        m_pointer = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        m_pointerInside = true;
        updateHint();
        break;
    case QEvent::Enter:
        m_pointer = static_cast<QEnterEvent*>(event)->globalPosition().toPoint();
        m_pointerInside = true;
        updateHint();
        break;
    case QEvent::Leave:
        // Leaving a window means the pointer is over none of ours until the next enter.
        if (static_cast<QWidget*>(receiver)->isWindow()) {
            m_pointerInside = false;
            updateHint();
        }
        break;
    case QEvent::Show:
    case QEvent::Hide:
        // The popup is registered only after its show event has been delivered.
        if (qobject_cast<QMenu*>(receiver))
            QTimer::singleShot(0, this, &Application::updateHint);
        break;
    default:
        break;
    }
}

void Application::updateHint()
{
    if (qobject_cast<QMenu*>(activePopupWidget())) {
        // No menu item of ours carries a hint.
        setCurrentHint(QString());
        return;
    }
    // widgetAt is asked with the last known position; while outside our windows no control is
    // looked up.
    QWidget* control = m_pointerInside ? widgetAt(m_pointer) : nullptr;
    setCurrentHint(control ? longHint(effectiveHint(control)) : QString());
    // A tip already up follows the hint it was taken from, as the tools rewrite it.
    if (control && showsHint(control) && QToolTip::isVisible()) {
        const QString tip = shortHint(effectiveHint(control));
        if (tip.isEmpty())
            QToolTip::hideText();
        else if (tip != QToolTip::text())
            QToolTip::showText(m_pointer, tip, control);
    }
}

void Application::setCurrentHint(const QString& hint)
{
    // Emits only on a real change, so pointer moves within one control do not signal on every
    // event.
    if (hint == m_hint)
        return;
    m_hint = hint;
    Q_EMIT hintChanged(m_hint);
}

bool Application::showTip(QWidget* control, QEvent* event)
{
    // For a control that shows no hints, returning false leaves a tooltip of its own to Qt's
    // normal delivery.
    if (!showsHint(control)) {
        if (!control->toolTip().isEmpty())
            return false;
        // A control that shows no hints must not pass the request on to its container.
        QToolTip::hideText();
        return true;
    }
    const QString tip = shortHint(effectiveHint(control));
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, control);
    // Returning true ends the event here, so a container's tooltip never replaces this control's.
    return true;
}
