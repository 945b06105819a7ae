#include "Application.h"
#include "ExportedLevel.h"
#include "IniFile.h"
#include "MainWindowDriver.h"
#include "PaintBox.h"
#include "Panels.h"
#include "Selection.h"
#include "SpeedButton.h"
#include "Startup.h"
#include "ToolRegistry.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDockWidget>
#include <QFrame>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace MainWindowDriver;

// The Tools panel: the Tools items as buttons with their icons, hidden on a first start, shown
// and hidden by its item in View > Panels, kept in the settings file; and the one way every
// control changes the tool.
class TestToolBar : public QObject
{
    Q_OBJECT

    ExampleSession m_session;

    static TEditMode mode() { return MainForm->editor().state().Mode; }
    static QString iniPath() { return QDir::current().filePath(QStringLiteral("test.INI")); }
    static QDockWidget* panel() { return MainForm->panels().panel(QStringLiteral("ToolsPanel")); }
    static QAction* panelItem() { return MainForm->panels().item(QStringLiteral("ToolsPanel")); }
    static QToolButton* buttonOf(QAction* item)
    {
        return qobject_cast<QToolButton*>(MainForm->toolBar->widgetForAction(item));
    }
    static void showPanel()
    {
        panelItem()->trigger();
        QApplication::processEvents();
    }
    // Closes the window as the user does, so that it writes its settings, and starts it anew.
    bool restart()
    {
        MainForm->level().setModified(false);
        MainForm->level().setCatalogueModified(false);
        if (!MainForm->close())
            return false;
        m_session.close();
        return m_session.open();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_session.enterFolder());
        QVERIFY(!QFile::exists(iniPath()));
    }
    void cleanupTestCase() { m_session.leaveFolder(); }
    void init()
    {
        QFile::remove(iniPath());
        QVERIFY(m_session.open());
        QApplication::setActiveWindow(MainForm);
    }
    void cleanup() { m_session.close(); }

    void shownFromViewPanelsAndKeptInTheSettings()
    {
        // A first start: hidden, its item unticked, in View > Panels as "Too&ls".
        QVERIFY(panel());
        QVERIFY(panel()->isHidden());
        QVERIFY(!panelItem()->isChecked());
        QCOMPARE(panelItem()->text(), QStringLiteral("Too&ls"));
        QCOMPARE(panel()->windowTitle(), QStringLiteral("Tools"));
        QVERIFY(MainForm->findChild<QMenu*>(QStringLiteral("ViewPanels"))
                    ->actions()
                    .contains(panelItem()));

        // Its item shows it docked at the view's right: a column of the Tools items' buttons.
        showPanel();
        QVERIFY(panel()->isVisible());
        QVERIFY(panelItem()->isChecked());
        QCOMPARE(MainForm->dockWidgetArea(panel()), Qt::RightDockWidgetArea);
        QVERIFY(!panel()->isFloating());
        QCOMPARE(MainForm->toolBar->orientation(), Qt::Vertical);
        QCOMPARE(MainForm->toolBar->actions(), MainForm->ToolGroup->actions());
        QTRY_VERIFY(
            panel()->mapTo(MainForm, QPoint()).x() >=
            MainForm->PaintBox->mapTo(MainForm, QPoint(MainForm->PaintBox->width(), 0)).x());
        int below = -1;
        for (QAction* item : MainForm->ToolGroup->actions()) {
            QToolButton* button = buttonOf(item);
            QVERIFY(button);
            QVERIFY(button->isVisible());
            QVERIFY(!item->icon().pixmap(QSize(16, 16)).isNull());
            QVERIFY2(button->y() > below, item->objectName().toLatin1());
            below = button->y();
        }

        // Docked above the view, the buttons stand in a row; back at the side, in a column.
        MainForm->addDockWidget(Qt::TopDockWidgetArea, panel());
        QCOMPARE(MainForm->toolBar->orientation(), Qt::Horizontal);
        QTRY_VERIFY(buttonOf(MainForm->ToolBrush)->x() < buttonOf(MainForm->ToolMoveObjects)->x());
        QCOMPARE(buttonOf(MainForm->ToolBrush)->y(), buttonOf(MainForm->ToolMoveObjects)->y());
        MainForm->addDockWidget(Qt::RightDockWidgetArea, panel());
        QCOMPARE(MainForm->toolBar->orientation(), Qt::Vertical);

        // Kept through a restart, in [Panels] with the other panels; no section of its own.
        QVERIFY(restart());
        QVERIFY(panel()->isVisible());
        QVERIFY(panelItem()->isChecked());
        QCOMPARE(IniFile(iniPath()).readString(QStringLiteral("Panels"),
                                               QStringLiteral("ToolsPanelVisible"), QString()),
                 QStringLiteral("1"));
        QVERIFY(IniFile(iniPath())
                    .readString(QStringLiteral("ToolBars"), QStringLiteral("Tools"), QString())
                    .isEmpty());

        // Hidden again by its item, and so at the next start.
        panelItem()->trigger();
        QVERIFY(panel()->isHidden());
        QVERIFY(restart());
        QVERIFY(panel()->isHidden());
        QVERIFY(!panelItem()->isChecked());
        QCOMPARE(IniFile(iniPath()).readString(QStringLiteral("Panels"),
                                               QStringLiteral("ToolsPanelVisible"), QString()),
                 QStringLiteral("0"));
        // The other sections' values stay readable beside it.
        QCOMPARE(IniFile(iniPath()).readInteger(QStringLiteral("Form"), QStringLiteral("Left"), -1),
                 MainForm->pos().x());
    }

    // A settings file from before the panels: its shown tool bar shows the Tools panel, until
    // [Panels] tells of the panel.
    void anOlderToolBarSection_data()
    {
        QTest::addColumn<QString>("toolBars");
        QTest::addColumn<QString>("panels");
        QTest::addColumn<bool>("shown");
        QTest::newRow("tool bar shown") << "1" << QString() << true;
        QTest::newRow("tool bar hidden") << "0" << QString() << false;
        QTest::newRow("panel hidden since") << "1"
                                            << "0" << false;
        QTest::newRow("panel shown since") << "0"
                                           << "1" << true;
    }
    void anOlderToolBarSection()
    {
        QFETCH(QString, toolBars);
        QFETCH(QString, panels);
        QFETCH(bool, shown);
        m_session.close();
        {
            IniFile ini(iniPath());
            ini.writeString(QStringLiteral("ToolBars"), QStringLiteral("Tools"), toolBars);
            if (!panels.isEmpty())
                ini.writeString(QStringLiteral("Panels"), QStringLiteral("ToolsPanelVisible"),
                                panels);
        }
        QVERIFY(m_session.open());
        QCOMPARE(panel()->isVisible(), shown);
        QCOMPARE(panelItem()->isChecked(), shown);
        if (shown)
            QCOMPARE(MainForm->dockWidgetArea(panel()), Qt::RightDockWidgetArea);
    }

    void buttonsChooseTheToolsAsTheMenuDoes_data()
    {
        QTest::addColumn<int>("toolMode");
        for (const TToolEntry& tool : RegisteredTools())
            if (tool.traits.caption)
                QTest::newRow(tool.traits.name) << int(tool.traits.mode);
    }
    void buttonsChooseTheToolsAsTheMenuDoes()
    {
        QFETCH(int, toolMode);
        TMainForm& form = *MainForm;
        showPanel();
        QVERIFY(panel()->isVisible());
        QAction* item = form.toolItem(toolMode);
        QToolButton* button = buttonOf(item);
        QVERIFY(button);
        QWidget* focus = QApplication::focusWidget();
        click(button, button->rect().center());
        QCOMPARE(int(mode()), toolMode);
        QVERIFY(button->isChecked());
        QCOMPARE(form.ToolGroup->checkedAction(), item);
        // The click leaves the keys where they were.
        QCOMPARE(QApplication::focusWidget(), focus);
        // Esc drops it, and the button shows that at once.
        key(Qt::Key_Escape);
        QCOMPARE(int(mode()), int(emIdle));
        QVERIFY(!button->isChecked());
    }

    // After a click on a button the view still has the keys: the move tool's arrow moves the
    // selected crate, and a tool's letter chooses its tool.
    void aKeyAfterAClickReachesTheView()
    {
        TMainForm& form = *MainForm;
        showPanel();
        key(Qt::Key_M);
        drag(form.PaintBox, QPoint(190, 90), QPoint(240, 140), 4);
        QCOMPARE(form.editor().selection().objects(), std::vector<int>{0});
        QCOMPARE(QApplication::focusWidget(), form.PaintBox);
        QToolButton* move = buttonOf(form.ToolMoveObjects);
        click(move, move->rect().center());
        QCOMPARE(mode(), emMoveObjects);
        QCOMPARE(QApplication::focusWidget(), form.PaintBox);
        key(Qt::Key_Right);
        QCOMPARE(form.level().ObjectAt(0).X, 201);
        QCOMPARE(form.level().ObjectAt(1).X, 300);
        save();
        const TExportedLevel saved = exportedLevel(QStringLiteral("level.lev"));
        QVERIFY(saved.valid);
        QCOMPARE(saved.objects(), (QVector<QVector<int>>{{4, 1, 201, 100}, {4, 2, 300, 100}}));

        QToolButton* fill = buttonOf(form.ToolRectangleFill);
        click(fill, fill->rect().center());
        QCOMPARE(mode(), emRectangleFill);
        key(Qt::Key_B);
        QCOMPARE(mode(), emPutTile);
        QVERIFY(buttonOf(form.ToolBrush)->isChecked());
    }

    void everyWayOfChoosingAToolShowsOnTheBar()
    {
        TMainForm& form = *MainForm;
        showPanel();
        QToolButton* brush = buttonOf(form.ToolBrush);
        QToolButton* fill = buttonOf(form.ToolRectangleFill);
        QToolButton* select = buttonOf(form.ToolRectangleSelect);
        // The key.
        key(Qt::Key_P);
        QCOMPARE(mode(), emRectangleFill);
        QVERIFY(fill->isChecked());
        // The palette's click: the brush.
        click(form.ItemBox, QPoint(2 * 48 + 10, 10));
        QCOMPARE(mode(), emPutTile);
        QVERIFY(brush->isChecked());
        QVERIFY(!fill->isChecked());
        // The menu item.
        form.ToolRectangleSelect->trigger();
        QCOMPARE(mode(), emRectangleSelect);
        QVERIFY(select->isChecked());
        // The delete button: a tool of no item, no button ticked.
        click(form.DeleteObjectButton, QPoint(12, 12));
        QCOMPARE(mode(), emDeleteObject);
        QCOMPARE(form.ToolGroup->checkedAction(), nullptr);
        // A button of the panel.
        click(brush, brush->rect().center());
        QCOMPARE(mode(), emPutTile);
        QVERIFY(brush->isChecked());
    }
};

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Ordelin"));
    TestToolBar test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_toolbar.moc"
