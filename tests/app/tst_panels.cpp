#include "HistoryPanel.h"
#include "IniFile.h"
#include "MainWindowDriver.h"
#include "PaintBox.h"
#include "Panels.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QScreen>
#include <QTest>

using namespace MainWindowDriver;

// The dock panels of View > Panels, driven through the main window.
class TestPanels : public QObject
{
    Q_OBJECT

    ExampleSession m_session;

    static QDockWidget* historyPanel()
    {
        return MainForm->findChild<QDockWidget*>(QStringLiteral("HistoryPanel"));
    }
    static QAction* historyItem()
    {
        return MainForm->findChild<QAction*>(QStringLiteral("ViewPanelHistoryPanel"));
    }
    static void clickRow(int row)
    {
        auto* list = MainForm->findChild<THistoryPanel*>(QStringLiteral("HistoryList"));
        QVERIFY(list);
        const QRect place = list->visualRect(list->model()->index(row, 0));
        QVERIFY(place.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
    }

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
        QCOMPARE(items, (QStringList{"&History", "-", "&Reset Layout"}));
        QCOMPARE(menu->menuAction(), MainForm->View->actions().last());
    }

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
        QCOMPARE(list->currentIndex().row(), 2);
        QCOMPARE(int(level.Cell(2, 0)), 0);
    }

    void placesAndVisibilityLastToTheNextStart()
    {
        historyItem()->trigger();
        const QSize view = MainForm->centralWidget()->size();
        const int panelWidth = historyPanel()->width();
        MainForm->level().setModified(false);
        QVERIFY(MainForm->close());
        const QString ini = m_session.folder.filePath(QStringLiteral("test.INI"));
        const IniFile settings(ini);
        QVERIFY(settings.readBool(QStringLiteral("Panels"), QStringLiteral("HistoryPanelVisible"),
                                  false));
        QCOMPARE(settings.readString(QStringLiteral("Panels"), QStringLiteral("HistoryPanelArea"),
                                     QString()),
                 QStringLiteral("Right"));
        m_session.close();

        QVERIFY(m_session.open());
        QVERIFY(historyPanel()->isVisible());
        QVERIFY(historyItem()->isChecked());
        QCOMPARE(historyPanel()->width(), panelWidth);
        // The window starts wider by the panel's room, the view as large as it was.
        QCOMPARE(MainForm->centralWidget()->size(), view);
    }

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
