/*
 * Keeps each control's hint text and its show-tips flag as dynamic properties on the widget.
 * setHint also asks the Application to refresh its status line, shortHint and longHint split a
 * hint at its first bar, and effectiveHint climbs the parent chain to find the hint that applies.
 */
#include "Hints.h"

#include "Application.h"

#include <QVariant>
#include <QWidget>

namespace {
const char* const hintProperty = "ordelinHint";
const char* const showHintProperty = "ordelinShowHint";
} // namespace

void setHint(QWidget* control, const QString& hint)
{
    // Setting the same hint again returns here, without a status-line update.
    if (control->property(hintProperty).toString() == hint)
        return;
    control->setProperty(hintProperty, hint);
    // The tools rewrite the main window's hint on every pointer move; the status line must
    // follow at once, not at the next pointer event.
    if (Application* app = Application::instance())
        app->updateHint();
}

QString hint(const QWidget* control)
{
    return control->property(hintProperty).toString();
}

QString shortHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    // Only the first bar splits: "Open|Opens a file" gives "Open" and "Opens a file", while
    // "a|b|c" gives the long part "b|c".
    return bar < 0 ? hint : hint.left(bar);
}

QString longHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void setShowHint(QWidget* control, bool show)
{
    control->setProperty(showHintProperty, show);
}

bool showsHint(const QWidget* control)
{
    // An unset property converts to false.
    return control->property(showHintProperty).toBool();
}

QString effectiveHint(const QWidget* control)
{
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        const QString text = hint(w);
        // The climb stops at the window: a window's own hint is returned even when empty, so
        // parents beyond it are never read.
        if (!text.isEmpty() || w->isWindow())
            return text;
    }
    return QString();
}
