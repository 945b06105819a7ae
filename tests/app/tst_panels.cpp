/*
 * Drives the main window through View > Panels and checks the dock panels. They start hidden on a
 * first start. Showing one widens the window rather than shrinking the central view. History rows
 * move the level between steps. Places persist in the settings file, and floating panels stay on
 * the screen. init opens a fresh session after deleting the settings file and cleanup closes it;
 * tests that restart the editor close and reopen the same session object. The static helpers look
 * panels and menu items up by object name on the global MainForm, so they only work while a
 * session is open.
 */
#include "ExportedLevel.h"
#include "HistoryPanel.h"
#include "IniFile.h"
#include "MainWindowDriver.h"
#include "Overview.h"
#include "PaintBox.h"
#include "Panels.h"
#include "Viewport.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <cmath>

using namespace MainWindowDriver;

// The dock panels of View > Panels, driven through the main window.
class TestPanels : public QObject
{
    Q_OBJECT

    ExampleSession m_session;

    // Looked up on each call rather than kept, since tests reopen the session and then need the
    // new window's panel.
    static QDockWidget* historyPanel()
    {
        return MainForm->findChild<QDockWidget*>(QStringLiteral("HistoryPanel"));
    }
    static QAction* historyItem()
    {
        return MainForm->findChild<QAction*>(QStringLiteral("ViewPanelHistoryPanel"));
    }
    // Clicks the centre of one history row. Row 0 is the level as opened, and row n is the state
    // after the n-th edit step.
    static void clickRow(int row)
    {
        auto* list = MainForm->findChild<THistoryPanel*>(QStringLiteral("HistoryList"));
        QVERIFY(list);
        const QRect place = list->visualRect(list->model()->index(row, 0));
        // An invalid rect means the row is out of range or not laid out, so a click there would
        // miss it.
        QVERIFY(place.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
    }

    static QDockWidget* mapPanel()
    {
        return MainForm->findChild<QDockWidget*>(QStringLiteral("MapPanel"));
    }
    static QAction* mapItem()
    {
        return MainForm->findChild<QAction*>(QStringLiteral("ViewPanelMapPanel"));
    }
    // A tile painted far out, so that the stored extent the Map shows is most of the map.
    static void paintFarOut()
    {
        TMainForm& form = *MainForm;
        // Scrolls 900 cells right and 800 down before painting, so the painted cell lies past
        // those marks and the extent checks below hold.
        form.BottomScrollBar->setValue(900);
        form.RightScrollBar->setValue(800);
        // Items in the palette are 48 pixels apart, so x 106 picks the third one, which paints
        // value 2.
        click(form.ItemBox, QPoint(2 * 48 + 10, 10));
        click(form.PaintBox, QPoint(100, 100));
        QVERIFY(form.overview()->extent().width() > 900);
        QVERIFY(form.overview()->extent().height() > 800);
    }
    static TEditorState& state() { return MainForm->editor().state(); }
    QString iniPath() const { return m_session.folder.filePath(QStringLiteral("test.INI")); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_session.enterFolder()); }
    void cleanupTestCase() { m_session.leaveFolder(); }
    // Each test starts as a first start: no settings file.
    void init()
    {
        QFile::remove(m_session.folder.filePath(QStringLiteral("test.INI")));
        QVERIFY(m_session.open());
    }
    void cleanup()
    {
        if (MainForm)
            m_session.close();
    }

    // On a first start no dock shows. The Panels submenu lists each panel in this order, then a
    // separator, recorded as "-", then Reset Layout, and it must hang off the View menu.
    void noPanelOnAFirstStartAndEachInTheMenu()
    {
        const auto docks = MainForm->findChildren<QDockWidget*>();
        QVERIFY(!docks.isEmpty());
        for (const QDockWidget* dock : docks)
            QVERIFY2(dock->isHidden(), qPrintable(dock->objectName()));
        auto* menu = MainForm->findChild<QMenu*>(QStringLiteral("ViewPanels"));
        QVERIFY(menu);
        QStringList items;
        for (const QAction* action : menu->actions())
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(items,
                 (QStringList{"&History", "&Map", "&Objects", "&Properties", "&Issues", "&Tiles",
                              "R&ules", "Too&ls", "&Changes", "-", "&Reset Layout"}));
        QVERIFY(MainForm->View->actions().contains(menu->menuAction()));
    }

    // Showing a panel must leave the central widget's size unchanged and grow the window by more
    // than 50 pixels. Hiding it, from the menu or with the dock's own close button, must give back
    // the exact earlier size. The screen check comes first because without room the window could
    // not widen at all.
    void showingAPanelWidensTheWindowAndHidingGivesItBack()
    {
        QVERIFY2(MainForm->screen()->availableGeometry().width() >= 1280,
                 "run with a screen of room for the panels (tests/app/wide-screen.json)");
        QWidget* middle = MainForm->centralWidget();
        const QSize view = middle->size();
        const QSize window = MainForm->size();
        historyItem()->trigger();
        QVERIFY(historyPanel()->isVisible());
        QCOMPARE(middle->size(), view);
        QVERIFY(MainForm->width() > window.width() + 50);
        // Shown again from the menu: the same room again.
        const int wide = MainForm->width();
        historyItem()->trigger();
        QCOMPARE(MainForm->size(), window);
        historyItem()->trigger();
        QCOMPARE(MainForm->width(), wide);
        QCOMPARE(middle->size(), view);
        // Its own close button, as the menu item, hides it.
        historyPanel()->close();
        QVERIFY(!historyItem()->isChecked());
        QCOMPARE(MainForm->size(), window);
        QCOMPARE(middle->size(), view);
    }

    // The room is the screen's: a window at its right edge moves over to widen, and one that
    // would pass the screen's width widens only to it.
    void nearTheScreensEdgeTheWindowMovesOverToWiden()
    {
        const QRect area = MainForm->screen()->availableGeometry();
        // QRect::right() is left + width - 1, so the + 1 puts the frame's right edge exactly on
        // the available area's right edge.
        MainForm->move(area.right() + 1 - MainForm->frameGeometry().width(), area.top() + 40);
        QTRY_COMPARE(MainForm->frameGeometry().right(), area.right());
        const QSize view = MainForm->centralWidget()->size();
        historyItem()->trigger();
        QVERIFY(MainForm->width() > MainForm->minimumWidth() + 50);
        QCOMPARE(MainForm->centralWidget()->size(), view);
        // The move reaches the frame geometry only after events are processed, so the check is
        // retried.
        QTRY_VERIFY(area.contains(MainForm->frameGeometry()));
        historyItem()->trigger();

        // The frame is wider than the client by its decoration. Subtracting that makes the frame
        // exactly 40 pixels narrower than the area: a 1280 area gives a 1240 frame. Showing the
        // panel may then add only 40, and the frame must end at the full area width.
        const int frameExtra = MainForm->frameGeometry().width() - MainForm->width();
        MainForm->setMinimumWidth(area.width() - frameExtra - 40);
        MainForm->resize(area.width() - frameExtra - 40, MainForm->height());
        MainForm->move(area.topLeft());
        QTRY_COMPARE(MainForm->frameGeometry().width(), area.width() - 40);
        historyItem()->trigger();
        QTRY_COMPARE(MainForm->frameGeometry().width(), area.width());
        QVERIFY(area.contains(MainForm->frameGeometry()));
    }

    // Three brush clicks at x 8, 24 and 40 paint cells 0, 1 and 2 of the top row, one step each. A
    // click on a history row rewinds or replays to that step. The modified flag follows whether
    // that step is the opened one: at row 0 nothing is modified, and saving rewrites the file byte
    // for byte.
    void aClickInTheHistoryGoesToThatStep()
    {
        TMainForm& form = *MainForm;
        TLevelDocument& level = form.level();
        const QByteArray opened = bytesOf(QStringLiteral("level.lev"));
        historyItem()->trigger();
        click(form.ItemBox, QPoint(2 * 48 + 10, 10));
        click(form.PaintBox, {8, 8});
        click(form.PaintBox, {24, 8});
        click(form.PaintBox, {40, 8});
        QCOMPARE(form.EditUndo->text(), QStringLiteral("&Undo Paint Tiles"));
        QCOMPARE(form.editor().history().count(), 3);

        clickRow(1);
        QCOMPARE(int(level.Cell(0, 0)), 2);
        QCOMPARE(int(level.Cell(1, 0)), 0);
        QVERIFY(level.Modified());
        clickRow(0);
        QCOMPARE(int(level.Cell(0, 0)), 0);
        QVERIFY(!level.Modified());
        save();
        QCOMPARE(bytesOf(QStringLiteral("level.lev")), opened);
        clickRow(3);
        QCOMPARE(int(level.Cell(2, 0)), 2);
        QVERIFY(level.Modified());
        // Undo from the menu moves the list's current row with it.
        key(Qt::Key_Z, Qt::ControlModifier);
        auto* list = form.findChild<THistoryPanel*>(QStringLiteral("HistoryList"));
        // Row 3 was current; one Ctrl+Z must make row 2 current and clear the third cell.
        QCOMPARE(list->currentIndex().row(), 2);
        QCOMPARE(int(level.Cell(2, 0)), 0);
        // Saved at the step a click went back to, the file holds that step's cells.
        clickRow(1);
        save();
        const TExportedLevel saved = exportedLevel(QStringLiteral("level.lev"));
        QVERIFY(saved.valid);
        QCOMPARE(saved.cell(0, 0), 2);
        QCOMPARE(saved.cell(1, 0), 0);
        QCOMPARE(saved.cell(2, 0), 0);
        QCOMPARE(saved.cell(5, 5), 3);
    }

    void placesAndVisibilityLastToTheNextStart()
    {
        historyItem()->trigger();
        const QSize view = MainForm->centralWidget()->size();
        const int panelWidth = historyPanel()->width();
        // Marked unmodified so the close is not held back by unsaved changes; closing is what
        // writes the Panels section read below.
        MainForm->level().setModified(false);
        QVERIFY(MainForm->close());
        const QString ini = m_session.folder.filePath(QStringLiteral("test.INI"));
        const IniFile settings(ini);
        // The defaults, false and an empty string, make a missing key fail rather than pass.
        QVERIFY(settings.readBool(QStringLiteral("Panels"), QStringLiteral("HistoryPanelVisible"),
                                  false));
        QCOMPARE(settings.readString(QStringLiteral("Panels"), QStringLiteral("HistoryPanelArea"),
                                     QString()),
                 QStringLiteral("Right"));
        m_session.close();

        // Reopening reads the settings back, so the panel returns visible, at the same width and
        // with the same view size.
        QVERIFY(m_session.open());
        QVERIFY(historyPanel()->isVisible());
        QVERIFY(historyItem()->isChecked());
        QCOMPARE(historyPanel()->width(), panelWidth);
        // The window starts wider by the panel's room, the view as large as it was.
        QCOMPARE(MainForm->centralWidget()->size(), view);
    }

    // View > Overview on a first start: the Map floats beside the window, captioned as the
    // Overview window was, inside the screen.
    void theOverviewFloatsBesideTheWindowAtFirst()
    {
        TMainForm& form = *MainForm;
        QDockWidget* panel = mapPanel();
        QVERIFY(panel && panel->isHidden());
        QCOMPARE(mapItem()->text(), QStringLiteral("&Map"));
        // View > Overview shows the Map panel itself, floating rather than docked.
        form.ViewOverview->trigger();
        QVERIFY(panel->isVisible());
        QVERIFY(panel->isFloating());
        QVERIFY(mapItem()->isChecked());
        QCOMPARE(panel->windowTitle(), QStringLiteral("Overview"));
        QCOMPARE(mapItem()->text(), QStringLiteral("&Map"));
        const QRect room = panel->screen()->availableGeometry();
        QVERIFY(room.contains(panel->frameGeometry()));
        // right() is the window's last pixel column, so + 1 is the first column outside it; the
        // panel sits 8 pixels beyond that, top edges aligned.
        QCOMPARE(panel->frameGeometry().left(), form.frameGeometry().right() + 8 + 1);
        QCOMPARE(panel->frameGeometry().top(), form.frameGeometry().top());
        // The picture fits the panel and shows the whole stored extent.
        const TOverview* overview = form.overview();
        QVERIFY(overview->rect().contains(overview->pictureRect()));
        // The picture keeps its aspect ratio: it fills one dimension of the widget exactly and
        // fits inside the other.
        QVERIFY(overview->pictureRect().width() == overview->width() ||
                overview->pictureRect().height() == overview->height());

        // Its panel item hides it and unticks View > Overview, and the other way round.
        mapItem()->trigger();
        QVERIFY(panel->isHidden());
        QVERIFY(!form.ViewOverview->isChecked());
        mapItem()->trigger();
        QVERIFY(panel->isVisible());
        QVERIFY(form.ViewOverview->isChecked());
        form.ViewOverview->trigger();
        QVERIFY(panel->isHidden());
        QVERIFY(!mapItem()->isChecked());
    }

    // Docked, the Map is captioned "Map" and widens the window as the other panels do; a click in
    // it centres the view on that cell.
    void dockedTheMapWidensTheWindowAndAClickCentresTheView()
    {
        TMainForm& form = *MainForm;
        // Painting far out first gives the Map a large extent, so cell 700, 300 lies well inside
        // it.
        paintFarOut();
        QWidget* middle = form.centralWidget();
        const QSize view = middle->size();
        const QSize window = form.size();
        form.ViewOverview->trigger();
        QDockWidget* panel = mapPanel();
        // Shown floating, the Map leaves the window's size alone. Docking it is what widens the
        // window, and that settles asynchronously, hence the retried check.
        QCOMPARE(form.size(), window);
        panel->setFloating(false);
        QTRY_COMPARE(middle->size(), view);
        QCOMPARE(panel->windowTitle(), QStringLiteral("Map"));
        QCOMPARE(mapItem()->text(), QStringLiteral("&Map"));
        QCOMPARE(form.dockWidgetArea(panel), Qt::RightDockWidgetArea);
        QVERIFY(form.width() > window.width() + 50);

        TOverview* overview = form.overview();
        QVERIFY(overview->isVisible());
        // Maps a one-cell rectangle to Map pixels and back. One pixel can cover several cells at
        // this scale, so the cell found may be off by up to 5.
        const QPoint pixel = overview->pixelsShowing(QRect(700, 300, 1, 1)).center();
        const QPoint cell = overview->cellAt(pixel);
        QVERIFY(std::abs(cell.x() - 700) <= 5 && std::abs(cell.y() - 300) <= 5);
        click(overview, pixel);
        // The view's scroll position puts that cell in its middle.
        const QRectF shown = form.editor().view().shownCells();
        QCOMPARE(form.BottomScrollBar->value(), state().ScrollX);
        QCOMPARE(form.RightScrollBar->value(), state().ScrollY);
        // The view must centre on the cell's middle, within one cell: scroll position plus half
        // the shown width equals cell.x + 0.5. For cell 700 with 40 cells shown, ScrollX would be
        // about 680.
        QVERIFY2(std::abs(state().ScrollX + shown.width() / 2 - (cell.x() + 0.5)) < 1 &&
                     std::abs(state().ScrollY + shown.height() / 2 - (cell.y() + 0.5)) < 1,
                 qPrintable(QStringLiteral("%1, %2").arg(state().ScrollX).arg(state().ScrollY)));
        // The Map's outline of the view matches the view's shown cells exactly.
        QCOMPARE(overview->visibleArea(), shown);

        // The brush paints where the Map brought the view, and the saved file holds it there.
        const QPoint centre(form.PaintBox->width() / 2, form.PaintBox->height() / 2);
        // Rebuilds the view's mapping from scroll, tile metrics, zoom and offset to find which
        // level cell the paint box's middle pixel covers.
        const TViewport viewport(QPoint(state().ScrollX, state().ScrollY),
                                 form.level().tileMetrics(), state().Zoom,
                                 QPoint(state().OffsetX, state().OffsetY));
        const QPoint painted = viewport.levelCell(centre);
        QVERIFY(std::abs(painted.x() - 700) <= 5 && std::abs(painted.y() - 300) <= 5);
        click(form.PaintBox, centre);
        // The offscreen platform gives the activation back from the Map once floating only when
        // told.
        QApplication::setActiveWindow(MainForm);
        save();
        QVERIFY(!form.level().Modified());
        const TExportedLevel saved = exportedLevel(QStringLiteral("level.lev"));
        QVERIFY(saved.valid);
        QCOMPARE(saved.cell(painted.x(), painted.y()), 2);
        // The brush paints one cell only, so its right neighbour stays 0.
        QCOMPARE(saved.cell(painted.x() + 1, painted.y()), 0);
    }

    void theMapLastsToTheNextStart_data()
    {
        QTest::addColumn<bool>("floating");
        // Runs once with the Map floating and moved, once docked.
        QTest::newRow("floating") << true;
        QTest::newRow("docked") << false;
    }
    void theMapLastsToTheNextStart()
    {
        QFETCH(bool, floating);
        MainForm->ViewOverview->trigger();
        QDockWidget* panel = mapPanel();
        const QPoint place(600, 300);
        if (floating)
            panel->move(place);
        else
            panel->setFloating(false);
        const QSize view = MainForm->centralWidget()->size();
        MainForm->level().setModified(false);
        QVERIFY(MainForm->close());
        {
            const IniFile settings(iniPath());
            QVERIFY(
                settings.readBool(QStringLiteral("Overview"), QStringLiteral("Visible"), false));
            // The default passed is the opposite of the expected value, so a missing key fails the
            // comparison instead of matching by default.
            QCOMPARE(settings.readBool(QStringLiteral("Panels"), QStringLiteral("MapPanelFloating"),
                                       !floating),
                     floating);
            if (floating) {
                // A settings file read by a version with the Overview window places it here.
                QCOMPARE(
                    settings.readInteger(QStringLiteral("Overview"), QStringLiteral("Left"), 0),
                    place.x());
                QCOMPARE(settings.readInteger(QStringLiteral("Overview"), QStringLiteral("Top"), 0),
                         place.y());
            }
        }
        m_session.close();

        QVERIFY(m_session.open());
        // The earlier pointer belonged to the closed window; the reopened one has its own panel.
        panel = mapPanel();
        // Restored visibility takes effect only after events run, so the check is retried.
        QTRY_VERIFY(panel->isVisible());
        QVERIFY(MainForm->ViewOverview->isChecked());
        QVERIFY(mapItem()->isChecked());
        QCOMPARE(panel->isFloating(), floating);
        QCOMPARE(panel->windowTitle(),
                 floating ? QStringLiteral("Overview") : QStringLiteral("Map"));
        if (floating)
            QCOMPARE(panel->pos(), place);
        QCOMPARE(MainForm->centralWidget()->size(), view);
        // Hidden, it stays hidden at the next start.
        MainForm->ViewOverview->trigger();
        QVERIFY(panel->isHidden());
        MainForm->level().setModified(false);
        QVERIFY(MainForm->close());
        m_session.close();
        QVERIFY(m_session.open());
        QVERIFY(mapPanel()->isHidden());
        QVERIFY(!MainForm->ViewOverview->isChecked());
    }

    // The Overview window's section of an older settings file places the floating Map, inside
    // the screen: a title bar once stored above it comes down.
    void anOlderOverviewSectionPlacesTheMap_data()
    {
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("on the screen") << QPoint(500, 400) << QPoint(500, 400);
        // The stored top of -20 lies above the screen, so the panel is expected at top 0 with its
        // left unchanged.
        QTest::newRow("above it") << QPoint(300, -20) << QPoint(300, 0);
    }
    void anOlderOverviewSectionPlacesTheMap()
    {
        QFETCH(QPoint, stored);
        QFETCH(QPoint, place);
        // Closed first: closing writes settings, which would replace the hand-written file the
        // next open must read.
        m_session.close();
        {
            QFile file(iniPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Holds only the Overview section and no Panels section, so the Map's place can only
            // come from its Left and Top.
            file.write(QStringLiteral("[Overview]\r\nVisible=1\r\nLeft=%1\r\nTop=%2\r\n")
                           .arg(stored.x())
                           .arg(stored.y())
                           .toLatin1());
        }
        QVERIFY(m_session.open());
        QDockWidget* panel = mapPanel();
        QTRY_VERIFY(panel->isVisible());
        QVERIFY(panel->isFloating());
        QVERIFY(MainForm->ViewOverview->isChecked());
        QCOMPARE(panel->windowTitle(), QStringLiteral("Overview"));
        QVERIFY(panel->screen()->availableGeometry().contains(panel->frameGeometry()));
        QCOMPARE(panel->frameGeometry().topLeft(), place);
    }

    // Every panel shown docked, at first and after Reset Layout: the Tools bar keeps a column
    // of its own where each of its buttons shows (none pushed into the bar's overflow), History
    // and the Map share tabs, and the window stays within the screen's height.
    void everyPanelDockedLeavesEveryToolButtonShown()
    {
        auto* menu = MainForm->findChild<QMenu*>(QStringLiteral("ViewPanels"));
        // Each unchecked panel item is triggered so every panel shows; the Map is then docked
        // explicitly so it joins the docked layout.
        for (QAction* item : menu->actions())
            if (item->isCheckable() && !item->isChecked())
                item->trigger();
        mapPanel()->setFloating(false);
        auto* reset = MainForm->findChild<QAction*>(QStringLiteral("ViewPanelsResetLayout"));
        // The same checks run on the layout as first shown and again after Reset Layout.
        for (const bool again : {false, true}) {
            if (again)
                reset->trigger();
            // A short wait lets the dock layout settle before any geometry is read.
            QTest::qWait(50);
            const QString when = again ? QStringLiteral("after Reset Layout") : QString();
            auto* tools = MainForm->findChild<QDockWidget*>(QStringLiteral("ToolsPanel"));
            auto* bar = qobject_cast<QToolBar*>(tools->widget());
            QVERIFY(bar);
            QVERIFY(tools->isVisible() && !tools->isFloating());
            const auto buttons = bar->actions();
            QVERIFY(buttons.size() > 5);
            for (QAction* action : buttons) {
                QWidget* button = bar->widgetForAction(action);
                // A hidden button, or one outside the bar's rect, has been pushed into the
                // overflow. The message names the action and the pass.
                QVERIFY2(button && button->isVisible() && bar->rect().contains(button->geometry()),
                         qPrintable(action->objectName() + QLatin1Char(' ') + when));
            }
            // Beside the stack on its side, not in it: no panel above or below it.
            for (QDockWidget* dock : MainForm->findChildren<QDockWidget*>()) {
                // Only docked panels in the right area can crowd the Tools column, and each of
                // them must end left of it.
                if (dock == tools || dock->isFloating() ||
                    MainForm->dockWidgetArea(dock) != Qt::RightDockWidgetArea)
                    continue;
                QVERIFY2(dock->geometry().right() < tools->geometry().left(),
                         qPrintable(dock->objectName() + QLatin1Char(' ') + when));
            }
            QVERIFY(MainForm->tabifiedDockWidgets(historyPanel()).contains(mapPanel()));
            QVERIFY(MainForm->frameGeometry().height() <=
                    MainForm->screen()->availableGeometry().height());
        }
    }

    // keepOnScreen must pull a panel moved far past the screen's bottom right back inside the
    // available area. Reset Layout then docks it in the right area, still shown.
    void aFloatingPanelStaysOnTheScreenAndResetLayoutDocksIt()
    {
        historyItem()->trigger();
        QDockWidget* panel = historyPanel();
        panel->setFloating(true);
        const QRect room = panel->screen()->availableGeometry();
        panel->move(room.right() + 400, room.bottom() + 300);
        TPanels::keepOnScreen(*panel);
        QVERIFY(room.contains(panel->frameGeometry()));

        auto* reset = MainForm->findChild<QAction*>(QStringLiteral("ViewPanelsResetLayout"));
        QVERIFY(reset);
        reset->trigger();
        QVERIFY(!panel->isFloating());
        QVERIFY(panel->isVisible());
        QCOMPARE(MainForm->dockWidgetArea(panel), Qt::RightDockWidgetArea);
    }
};

QTEST_MAIN(TestPanels)
#include "tst_panels.moc"
