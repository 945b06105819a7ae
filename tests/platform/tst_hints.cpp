/*
 * Tests hints. A hint is split at its first '|' into a short part for the tooltip and a long part
 * for the status text. Application keeps the long part of the hint under the pointer as
 * currentHint and emits hintChanged when it changes. A control without a hint uses the nearest
 * ancestor's hint within its own window. initTestCase builds one window that all tests share, so
 * each test first moves the pointer or hides the tooltip to set its own starting state.
 */
#include "Application.h"
#include "Hints.h"
#include "PaintBox.h"
#include "SpeedButton.h"

#include <QHelpEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>

class TestHints : public QObject
{
    Q_OBJECT

    // A small main window: a palette and a button with hints of their own, a view without
    // one inside a panel without one.
    QWidget m_window;
    QWidget* m_panel = nullptr;
    PaintBox* m_palette = nullptr;
    SpeedButton* m_button = nullptr;
    // The view has no hint of its own, so it shows the window's hint; tooltips for it are enabled
    // with setShowHint.
    PaintBox* m_view = nullptr;

    QString hintOver(QWidget* control)
    {
        // Point (5, 5) lies inside every control of the window. The hint is read right after the
        // move, so it must be updated while the move event is handled.
        QTest::mouseMove(control, QPoint(5, 5));
        return Application::instance()->currentHint();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_window.setGeometry(0, 0, 300, 200);
        m_panel = new QWidget(&m_window);
        m_panel->setGeometry(0, 0, 300, 50);
        m_palette = new PaintBox(m_panel);
        m_palette->setGeometry(10, 10, 100, 30);
        // The parts keep their spaces: the short part is "Select tile " and the long part is "
        // Click here for select tile".
        setHint(m_palette, QStringLiteral("Select tile | Click here for select tile"));
        m_button = new SpeedButton(m_panel);
        m_button->setGeometry(150, 10, 25, 25);
        setHint(m_button, QStringLiteral("Show Grid"));
        m_view = new PaintBox(&m_window);
        m_view->setGeometry(0, 60, 300, 140);
        // Only the view gets setShowHint; the palette does not, which is what
        // noTipWhereHintsAreNotShown relies on.
        setShowHint(m_view, true);
        setHint(&m_window, QStringLiteral("Search target for delete"));
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    }

    void parts_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("shortPart");
        QTest::addColumn<QString>("longPart");
        QTest::newRow("both parts") << "Select tile | Click here for select tile"
                                    << "Select tile "
                                    << " Click here for select tile";
        // Without a bar, both parts are the whole string.
        QTest::newRow("no bar") << "Show Grid"
                                << "Show Grid"
                                << "Show Grid";
        // A leading bar leaves the short part empty, so such a hint gives status text but no
        // tooltip.
        QTest::newRow("leading bar") << "|Put tile     x=1"
                                     << ""
                                     << "Put tile     x=1";
        // Only the first bar splits; the later ones stay in the long part.
        QTest::newRow("first bar splits") << "a|b|c"
                                          << "a"
                                          << "b|c";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void parts()
    {
        QFETCH(QString, hint);
        QFETCH(QString, shortPart);
        QFETCH(QString, longPart);
        QCOMPARE(shortHint(hint), shortPart);
        QCOMPARE(longHint(hint), longPart);
    }

    void effectiveHintStopsAtWindow()
    {
        QWidget outer;
        setHint(&outer, QStringLiteral("outer"));
        QWidget* dialog = new QWidget(&outer, Qt::Dialog);
        QWidget* inDialog = new QWidget(dialog);
        // The dialog is its own window, so the lookup stops at it and never reaches outer's hint.
        QCOMPARE(effectiveHint(inDialog), QString());
        setHint(dialog, QStringLiteral("dialog"));
        QCOMPARE(effectiveHint(inDialog), QStringLiteral("dialog"));
        QCOMPARE(effectiveHint(m_view), QStringLiteral("Search target for delete"));
        QCOMPARE(effectiveHint(m_palette),
                 QStringLiteral("Select tile | Click here for select tile"));
    }

    void statusTextUnderPointer_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("expected");
        // The status text is the long part, with its leading space.
        QTest::newRow("palette") << "palette"
                                 << " Click here for select tile";
        QTest::newRow("button") << "button"
                                << "Show Grid";
        QTest::newRow("view") << "view"
                              << "Search target for delete";
        // The panel has no hint either, so it too falls back to the window's.
        QTest::newRow("panel") << "panel"
                               << "Search target for delete";
    }
    void statusTextUnderPointer()
    {
        QFETCH(QString, control);
        QFETCH(QString, expected);
        QWidget* target = control == QLatin1String("palette")  ? static_cast<QWidget*>(m_palette)
                          : control == QLatin1String("button") ? m_button
                          : control == QLatin1String("view")   ? m_view
                                                               : m_panel;
        // Start from elsewhere, so that the text must change to pass.
        hintOver(target == m_button ? static_cast<QWidget*>(m_view) : m_button);
        QSignalSpy changed(Application::instance(), &Application::hintChanged);
        QCOMPARE(hintOver(target), expected);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), expected);
    }

    void windowHintReachesStatusAtOnce()
    {
        hintOver(m_view);
        QSignalSpy changed(Application::instance(), &Application::hintChanged);
        // The pointer is still over the view, so changing the window's hint updates the status at
        // once, with one signal carrying the part after the bar.
        setHint(&m_window, QStringLiteral("|Put tile     x=3     y=4     tyle=0"));
        QCOMPARE(Application::instance()->currentHint(),
                 QStringLiteral("Put tile     x=3     y=4     tyle=0"));
        QCOMPARE(changed.size(), 1);
        setHint(&m_window, QString());
        QCOMPARE(Application::instance()->currentHint(), QString());
    }

    void openMenuEmptiesStatus()
    {
        hintOver(m_palette);
        QMenu menu(&m_window);
        menu.addAction(QStringLiteral("&New"));
        menu.popup(m_window.mapToGlobal(QPoint(150, 100)));
        // QTRY is used because the popup appears through the event loop; while it is open, the
        // status is empty.
        QTRY_VERIFY(Application::instance()->currentHint().isEmpty());
        menu.close();
        // After closing, the status again shows the hint under the pointer, which was last moved
        // over the palette.
        QTRY_COMPARE(Application::instance()->currentHint(),
                     QStringLiteral(" Click here for select tile"));
    }

    void popupTipShowsShortPart_data()
    {
        QTest::addColumn<QString>("windowHint");
        QTest::addColumn<bool>("shows");
        QTest::addColumn<QString>("tip");
        QTest::newRow("no bar") << "Search target for delete" << true << "Search target for delete";
        QTest::newRow("leading bar") << "|Put tile     x=3" << false << "";
    }
    void popupTipShowsShortPart()
    {
        QFETCH(QString, windowHint);
        QFETCH(bool, shows);
        QFETCH(QString, tip);
        // Waiting until the tip is hidden ensures that any visible tip afterwards comes from this
        // event.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        setHint(&m_window, windowHint);
        // The tooltip event is sent directly instead of waiting for the hover delay.
        QHelpEvent request(QEvent::ToolTip, QPoint(5, 5), m_view->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(m_view, &request);
        QCOMPARE(QToolTip::isVisible(), shows);
        if (shows)
            QCOMPARE(QToolTip::text(), tip);
    }

    void shownTipFollowsTheWindowHint()
    {
        hintOver(m_view);
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        setHint(&m_window, QStringLiteral("Search target for delete"));
        QHelpEvent request(QEvent::ToolTip, QPoint(5, 5), m_view->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(m_view, &request);
        QVERIFY(QToolTip::isVisible());
        // The delete tool finds an object: its text has no short part, so the tip goes.
        setHint(&m_window, QStringLiteral("|Delete object     x=1     y=2     type=3   param=4"));
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void noTipWhereHintsAreNotShown()
    {
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        QHelpEvent request(QEvent::ToolTip, QPoint(5, 5), m_palette->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(m_palette, &request);
        // The palette has a hint but hints are not enabled for it, so no tip appears.
        QVERIFY(!QToolTip::isVisible());
    }
};

int main(int argc, char** argv)
{
    Application app(argc, argv);
    TestHints test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_hints.moc"
