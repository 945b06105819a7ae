#include "Application.h"
#include "IniFile.h"
#include "MainWindowDriver.h"
#include "PaintBox.h"
#include "SpeedButton.h"
#include "Startup.h"
#include "ToolRegistry.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace MainWindowDriver;

// The tool bar: the Tools items with their icons, hidden on a first start, shown and hidden by
// its View item, kept in the settings file; and the one way every control changes the tool.
class TestToolBar : public QObject
{
    Q_OBJECT

    ExampleSession m_session;

    static TEditMode mode() { return MainForm->editor().state().Mode; }
    static QString iniPath() { return QDir::current().filePath(QStringLiteral("test.INI")); }
    static QToolButton* buttonOf(QAction* item)
    {
        return qobject_cast<QToolButton*>(MainForm->toolBar->widgetForAction(item));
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
    void init() { QVERIFY(m_session.open()); }
    void cleanup() { m_session.close(); }

    void shownFromTheViewMenuAndKeptInTheSettings()
    {
        // A first start: hidden, its item unticked, the view where it stands without it.
        QVERIFY(MainForm->toolBar->isHidden());
        QVERIFY(!MainForm->ViewToolBar->isChecked());
        QCOMPARE(MainForm->View->actions().last(), MainForm->ViewToolBar);
        const int viewTop = MainForm->PaintBox->mapTo(MainForm, QPoint()).y();

        // Its View item shows it, above the panel, with the Tools items as its buttons.
        MainForm->ViewToolBar->trigger();
        QVERIFY(MainForm->toolBar->isVisible());
        QVERIFY(MainForm->ViewToolBar->isChecked());
        QCOMPARE(MainForm->toolBar->actions(), MainForm->ToolGroup->actions());
        for (QAction* item : MainForm->ToolGroup->actions()) {
            QVERIFY(buttonOf(item));
            QVERIFY(!item->icon().pixmap(QSize(16, 16)).isNull());
        }
        QTRY_VERIFY(MainForm->toolBar->geometry().bottom() <
                    MainForm->Panel->mapTo(MainForm, QPoint()).y());
        QTRY_VERIFY(MainForm->PaintBox->mapTo(MainForm, QPoint()).y() > viewTop);

        // Kept through a restart, in a section of its own in plain text.
        QVERIFY(restart());
        QVERIFY(MainForm->toolBar->isVisible());
        QVERIFY(MainForm->ViewToolBar->isChecked());
        QCOMPARE(IniFile(iniPath()).readString(QStringLiteral("ToolBars"), QStringLiteral("Tools"),
                                               QString()),
                 QStringLiteral("1"));

        // Hidden again by its item, and so at the next start.
        MainForm->ViewToolBar->trigger();
        QVERIFY(MainForm->toolBar->isHidden());
        QVERIFY(restart());
        QVERIFY(MainForm->toolBar->isHidden());
        QVERIFY(!MainForm->ViewToolBar->isChecked());
        QCOMPARE(IniFile(iniPath()).readString(QStringLiteral("ToolBars"), QStringLiteral("Tools"),
                                               QString()),
                 QStringLiteral("0"));
        // The other sections' values stay readable beside it.
        QCOMPARE(IniFile(iniPath()).readInteger(QStringLiteral("Form"), QStringLiteral("Left"), -1),
                 MainForm->pos().x());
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
        form.ViewToolBar->trigger();
        QVERIFY(form.toolBar->isVisible());
        QAction* item = form.toolItem(toolMode);
        QToolButton* button = buttonOf(item);
        QVERIFY(button);
        click(button, button->rect().center());
        QCOMPARE(int(mode()), toolMode);
        QVERIFY(button->isChecked());
        QCOMPARE(form.ToolGroup->checkedAction(), item);
        // Esc drops it, and the button shows that at once.
        key(Qt::Key_Escape);
        QCOMPARE(int(mode()), int(emIdle));
        QVERIFY(!button->isChecked());
        form.ViewToolBar->trigger();
    }

    void everyWayOfChoosingAToolShowsOnTheBar()
    {
        TMainForm& form = *MainForm;
        form.ViewToolBar->trigger();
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
        // A tool bar button.
        click(brush, brush->rect().center());
        QCOMPARE(mode(), emPutTile);
        QVERIFY(brush->isChecked());
        form.ViewToolBar->trigger();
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
