#include "Application.h"
#include "EraserTool.h"
#include "MainWindowDriver.h"
#include "ToolRegistry.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <optional>

using namespace MainWindowDriver;

// The Tools menu as the tool registry makes it: an item for each tool with a caption, in the
// registry's order, whose key and item choose the tool and whose tick follows it.
class TestToolsMenu : public QObject
{
    Q_OBJECT

    ExampleSession m_session;

    static TEditMode mode() { return MainForm->editor().state().Mode; }

    // The item the Tools menu ticks when it opens (nullptr for none); nothing when it did not
    // open.
    static std::optional<QAction*> tickedToolItem()
    {
        TMainForm& form = *MainForm;
        form.Tools->popup(form.mapToGlobal(QPoint(80, 0)));
        if (!QTest::qWaitFor([&] { return form.Tools->isVisible(); }))
            return std::nullopt;
        QAction* ticked = form.ToolGroup->checkedAction();
        form.Tools->hide();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            return std::nullopt;
        return ticked;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_session.enterFolder()); }
    void cleanupTestCase() { m_session.leaveFolder(); }
    void init() { QVERIFY(m_session.open()); }
    void cleanup() { m_session.close(); }

    void toolsMenuFollowsTheRegistry()
    {
        TMainForm& form = *MainForm;
        QList<QAction*> items = form.Tools->actions();
        for (const TToolEntry& tool : RegisteredTools()) {
            const TToolTraits& traits = tool.traits;
            if (!traits.caption)
                continue;
            QVERIFY(!items.isEmpty());
            QAction* item = items.takeFirst();
            QCOMPARE(item->objectName(), QString::fromLatin1(traits.name));
            QCOMPARE(item->text(), QString::fromLatin1(traits.caption));
            QCOMPARE(item->shortcut(), QKeySequence(traits.key));
            QCOMPARE(form.toolItem(traits.mode), item);
            QVERIFY(item->isCheckable());

            // Its key chooses the tool, and the menu ticks its item alone.
            key(traits.key);
            QCOMPARE(int(mode()), int(traits.mode));
            QCOMPARE(tickedToolItem(), std::optional<QAction*>(item));
            // So does the item itself, after Esc dropped the tool and the menu ticks none.
            key(Qt::Key_Escape);
            QCOMPARE(tickedToolItem(), std::optional<QAction*>(nullptr));
            item->trigger();
            QCOMPARE(int(mode()), int(traits.mode));
            QCOMPARE(tickedToolItem(), std::optional<QAction*>(item));
            key(Qt::Key_Escape);
        }
        // Below the tools, past a separator, the level's own commands.
        QVERIFY2(items.size() == 2 && items[0]->isSeparator() &&
                     items[1]->objectName() == QLatin1String("ToolsCheckLevel"),
                 "an item of no registered tool");
        // The eraser is listed, with E; the tools without a caption are not.
        QAction* eraser = form.toolItem(TEraserTool::traits.mode);
        QVERIFY(eraser);
        QCOMPARE(eraser->text(), QStringLiteral("Er&aser"));
        QCOMPARE(eraser->shortcut(), QKeySequence(QStringLiteral("E")));
        QCOMPARE(form.toolItem(emPaste), nullptr);
        QCOMPARE(form.toolItem(emPutObject), nullptr);
        QVERIFY(!form.level().Modified());
    }
};

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Ordelin"));
    TestToolsMenu test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_toolsmenu.moc"
