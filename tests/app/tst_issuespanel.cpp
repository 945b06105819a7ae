/*
 * Drives the main window's Issues panel with the menu, mouse and keys on copied level fixtures. It
 * checks the panel's rows against the command-line checker's output, and it tests the Fix button
 * with undo, double-click selection, and how rows follow edits. initTestCase copies every fixture
 * into a temporary folder and makes it the current directory, so each level finds the files it
 * names beside it. Each test calls start on one level, opens Tools > Check Level, and reads the
 * panel's tree as "kind: place" strings. cleanup closes the window and drops the scripted dialogs
 * after every test, so a test must call start before using MainForm.
 */
#include "EditCommands.h"
#include "EditHistory.h"
#include "IssuesPanel.h"
#include "LevelEditor.h"
#include "MainWindowDriver.h"
#include "Panels.h"
#include "Selection.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace MainWindowDriver;

// The Issues panel in the main window, on the level check's fixtures (one level per kind of
// finding, beside the tile bitmap, catalogue and schema they name), driven through the window.
class TestIssuesPanel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    QString m_previous;
    // Dialog answers for the running window. start replaces them for each window, and cleanup
    // releases them only after the window has closed.
    std::unique_ptr<ScriptedDialogs> m_dialogs;

    static TIssuesPanel* panel()
    {
        // Looks up the entry registered as "IssuesPanel" and searches its children for the
        // TIssuesPanel widget itself.
        return MainForm->panels().panel(QStringLiteral("IssuesPanel"))->findChild<TIssuesPanel*>();
    }

    // Tools > Check Level, through the menu as a user opens it.
    static void checkLevel()
    {
        // Alt+T is sent so the Tools menu opens as it does from the keyboard; the menu is then
        // awaited with QTRY_VERIFY before anything is clicked in it.
        key(Qt::Key_T, Qt::AltModifier);
        QMenu* tools = MainForm->Tools;
        QTRY_VERIFY(tools->isVisible());
        // The action is found by object name and verified first, so a missing item fails here
        // instead of producing a click at a meaningless point.
        QAction* item = MainForm->findChild<QAction*>(QStringLiteral("ToolsCheckLevel"));
        QVERIFY(item);
        // The click lands at the centre of the item's rectangle inside the open menu, so the menu
        // itself triggers the action rather than a direct trigger().
        QTest::mouseClick(tools, Qt::LeftButton, {}, tools->actionGeometry(item).center());
        // Checking the level must show the panel; waiting for it makes the rows readable
        // afterwards.
        QTRY_VERIFY(panel()->isVisible());
    }

    // Each row as "kind: place".
    static QStringList rows()
    {
        QStringList list;
        // Only top-level items are read; column 0 gives the kind and column 1 the place.
        QTreeWidget* tree = panel()->list();
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            list.append(tree->topLevelItem(i)->text(0) + QStringLiteral(": ") +
                        tree->topLevelItem(i)->text(1));
        return list;
    }

    // Runs the command-line checker on the level in the current folder and turns each non-empty
    // output line into the same "kind: place" form as rows(), so the two lists compare directly.
    // mid() skips the level name plus two characters, and only the first two parts of the rest,
    // split at ": ", are kept. For example, "duplicate-object.lev: duplicate-object: object 2:
    // text" gives "duplicate-object: object 2". A missing part reads as empty through value(). A
    // run past 60 seconds yields one line that matches no panel row.
    static QStringList toolLines(const QString& level)
    {
        QProcess tool;
        tool.start(QStringLiteral(ORDELIN_TOOL), {QStringLiteral("check"), level});
        if (!tool.waitForFinished(60000))
            return {QStringLiteral("the tool did not finish")};
        QStringList list;
        for (const QByteArray& line : tool.readAllStandardOutput().split('\n'))
            if (!line.isEmpty()) {
                const QStringList parts =
                    QString::fromUtf8(line).mid(level.size() + 2).split(QStringLiteral(": "));
                list.append(parts.value(0) + QStringLiteral(": ") + parts.value(1));
            }
        return list;
    }

    void start(const QString& level)
    {
        // The old dialogs are released before the new ones are made, so two ScriptedDialogs never
        // exist at the same time.
        m_dialogs.reset();
        m_dialogs = std::make_unique<ScriptedDialogs>();
        // The window's INI file is a path inside the temporary folder, beside the copied fixtures.
        startWithLevel(*m_dialogs, m_folder.filePath(QStringLiteral("test.INI")), level);
        // Made the active window so that key events sent by the driver reach it.
        QApplication::setActiveWindow(MainForm);
    }

    static void doubleClickRow(int row)
    {
        QTreeWidget* tree = panel()->list();
        // The pointer is first moved over the row's centre in the viewport, and the double-click
        // is then sent to the window at that point rather than to the viewport directly.
        const QPoint point = tree->visualItemRect(tree->topLevelItem(row)).center();
        move(tree->viewport(), point);
        QTest::mouseDClick(window(), Qt::LeftButton, {}, at(tree->viewport(), point));
    }

    static void clickRow(int row)
    {
        QTreeWidget* tree = panel()->list();
        click(tree->viewport(), tree->visualItemRect(tree->topLevelItem(row)).center());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Saved so that cleanupTestCase can restore the working directory changed below.
        m_previous = QDir::currentPath();
        const QDir fixtures(QStringLiteral(ORDELIN_TEST_DATA "/check"));
        // Every check fixture is copied, so each level finds its tile bitmap, catalogue and schema
        // in the new current folder. QFile::copy refuses to overwrite, so any failed copy stops
        // the whole test case.
        for (const QString& name : fixtures.entryList(QDir::Files))
            QVERIFY(QFile::copy(fixtures.filePath(name), m_folder.filePath(name)));
        QVERIFY(QDir::setCurrent(m_folder.path()));
    }
    void cleanupTestCase() { QDir::setCurrent(m_previous); }
    void cleanup()
    {
        // MainForm is null when a test failed before starting a window.
        if (MainForm)
            closeWithoutQuestions();
        m_dialogs.reset();
    }

    void agreesWithTheTool_data()
    {
        QTest::addColumn<QString>("level");
        // One row per fixture, named after its file. Without ".lev", each name is the kind of
        // finding it should produce, which agreesWithTheTool relies on.
        for (const char* name :
             {"clean.lev", "object-outside-map.lev", "object-outside-extent.lev",
              "unknown-type.lev", "duplicate-object.lev", "tile-outside-bitmap.lev",
              "param-outside-schema.lev", "missing-tile-bitmap.lev", "missing-catalogue.lev"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void agreesWithTheTool()
    {
        QFETCH(QString, level);
        // chopped(4) removes ".lev": "duplicate-object.lev" gives the kind "duplicate-object", and
        // "clean.lev" gives "clean".
        const QString kind = level.chopped(4);
        // A level whose files are missing asks for them: the user cancels.
        start(level);
        checkLevel();
        const QStringList expected = toolLines(level);
        // Panel and tool must list the same findings in the same order.
        QCOMPARE(rows(), expected);
        // Every fixture but the clean one must report at least one finding, all of its own kind,
        // so two empty or wrong lists cannot pass merely by agreeing.
        if (kind != QLatin1String("clean")) {
            QVERIFY(!expected.isEmpty());
            for (const QString& row : expected)
                QVERIFY2(row.startsWith(kind + QStringLiteral(": ")), qPrintable(row));
        }
    }

    // The duplicate's row follows the list: after the first object goes, it names the same
    // object by its new index, and Fix deletes that one. Undone, the saved file is as before.
    void fixFollowsTheListAndUndoes()
    {
        // The fixture's bytes before any edit, compared with the file saved after both undos.
        const QByteArray original = bytesOf(QStringLiteral("duplicate-object.lev"));
        start(QStringLiteral("duplicate-object.lev"));
        checkLevel();
        // The level starts with three objects, and the duplicate is the one at index 2.
        QCOMPARE(rows(), QStringList{"duplicate-object: object 2"});
        TLevelDocument& level = MainForm->level();
        TEditHistory& history = MainForm->editor().history();

        // The coin at index 1 goes first, a step of its own.
        history.push(TObjectListCommand::remove(level, 1));
        QCOMPARE(level.ObjectListCount(), 2);
        QTRY_COMPARE(rows(), QStringList{"duplicate-object: object 1"});

        clickRow(0);
        QVERIFY(panel()->fixButton()->isEnabled());
        // Fix must add exactly one history step, so that a single Ctrl+Z takes it back.
        const int steps = history.count();
        click(panel()->fixButton(), panel()->fixButton()->rect().center());
        QCOMPARE(history.count(), steps + 1);
        QCOMPARE(level.ObjectListCount(), 1);
        QCOMPARE(level.ObjectAt(0), (TLevelObject{20, 1, 0, 0}));
        // With the duplicate gone, the panel lists nothing, without waiting, right after the
        // click.
        QCOMPARE(rows(), QStringList{});

        // The first Ctrl+Z undoes the fix and the second undoes the removal, bringing back three
        // objects and the row naming index 2.
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(level.ObjectListCount(), 2);
        QTRY_COMPARE(rows(), QStringList{"duplicate-object: object 1"});
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(level.ObjectListCount(), 3);
        QTRY_COMPARE(rows(), QStringList{"duplicate-object: object 2"});
        // Saving after both undos must write the fixture's bytes exactly.
        save();
        QCOMPARE(bytesOf(QStringLiteral("duplicate-object.lev")), original);
    }

    void fixMovesInsideTheMap()
    {
        start(QStringLiteral("object-outside-map.lev"));
        checkLevel();
        clickRow(0);
        click(panel()->fixButton(), panel()->fixButton()->rect().center());
        // Fix changes only the third field, from -16 to 0, and the finding disappears; undo
        // restores -16 and the row.
        QCOMPARE(MainForm->level().ObjectAt(0), (TLevelObject{20, 0, 0, 0}));
        QCOMPARE(rows(), QStringList{});
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(MainForm->level().ObjectAt(0), (TLevelObject{20, 0, -16, 0}));
        QTRY_COMPARE(rows(), QStringList{"object-outside-map: object 0"});
    }

    // A finding with no plain mend offers no Fix.
    void noFixWithoutAPlainMend()
    {
        start(QStringLiteral("unknown-type.lev"));
        checkLevel();
        clickRow(0);
        QVERIFY(!panel()->fixButton()->isEnabled());
    }

    void doubleClickSelectsAndCentres()
    {
        start(QStringLiteral("tile-outside-bitmap.lev"));
        checkLevel();
        doubleClickRow(0);
        // For a cells finding, the double-click selects its rectangle: the place "cells 1,0,2,2"
        // becomes QRect(1, 0, 2, 2), that is x, y, width and height.
        QCOMPARE(MainForm->editor().selection().cells(), QRegion(QRect(1, 0, 2, 2)));

        // The first window is closed before the second level starts, as cleanup does between
        // tests.
        closeWithoutQuestions();
        start(QStringLiteral("duplicate-object.lev"));
        checkLevel();
        doubleClickRow(0);
        // For an object finding, the selection holds that object's index, here 2.
        QCOMPARE(MainForm->editor().selection().objects(), std::vector<int>{2});
    }

    // The cells follow the change reports: painting the bad cells over clears the row.
    void cellsFollowTheirChanges()
    {
        start(QStringLiteral("tile-outside-bitmap.lev"));
        checkLevel();
        QCOMPARE(rows(), QStringList{"tile-outside-bitmap: cells 1,0,2,2"});
        TLevelDocument& level = MainForm->level();
        // The cell is changed through the document, not the panel, and the rows must still update.
        // Clearing (1,0) splits the 2x2 block into the rest of the top row, 2,0,1,1, and the whole
        // bottom row, 1,1,2,1.
        level.SetCell(1, 0, 0);
        QTRY_COMPARE(rows(), (QStringList{"tile-outside-bitmap: cells 2,0,1,1",
                                          "tile-outside-bitmap: cells 1,1,2,1"}));
    }

    // A refused schema is told once, as a warning naming the file and the place.
    void refusedSchemaToldOnce()
    {
        const QString schema = QStringLiteral("objects.lbj.params.json");
        // The fixture schema's bytes are kept so the original can be written back at the end for
        // later tests in the shared folder.
        const QByteArray sound = bytesOf(schema);
        QFile::remove(schema);
        QVERIFY(QFile::copy(QStringLiteral(ORDELIN_TEST_DATA "/params/refused_overlap.params.json"),
                            schema));
        start(QStringLiteral("clean.lev"));
        // Loading the refused schema must produce exactly one message. It is waited for because it
        // may arrive after start returns.
        QTRY_COMPARE(m_dialogs->messages.size(), 1);
        QVERIFY(m_dialogs->messages.at(0).text.contains(
            m_folder.filePath(schema).section(QLatin1Char('/'), -1)));
        QVERIFY(m_dialogs->messages.at(0).text.contains(QStringLiteral("types.\"20\".fields[1]")));
        // The refused schema is not kept: the level's parameter schema stays empty.
        QVERIFY(MainForm->level().paramSchema().isEmpty());
        // The refused copy is removed and the original bytes are written back under the same name.
        QFile::remove(schema);
        QFile out(schema);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(sound);
    }
};

QTEST_MAIN(TestIssuesPanel)
#include "tst_issuespanel.moc"
