/*
 * Tests the recent-levels list through the whole main window. Before each test, init gives it a
 * fresh temporary folder, a settings file path and scripted dialogs. start() then builds the forms
 * from that settings file. Levels are opened and saved as the user does, with file choices and
 * answers queued in the dialogs beforehand. Each check compares up to three views of the list:
 * recentLevels(), the submenu's item texts and the lines of the settings file's [Recent] section.
 * cleanup puts back the working folder and destroys the forms before the dialogs and the folder
 * go.
 */
#include "Application.h"
#include "LevelFile.h"
#include "Main.h"
#include "ScriptedDialogs.h"
#include "Startup.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// An unreadable or absent file gives an empty array, so section() then finds no lines.
QByteArray bytesOf(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of one section of a settings file, its header left out.
QStringList section(const QString& iniFile, const QString& name)
{
    QStringList lines;
    bool inside = false;
    // Only a header equal to the bracketed name turns collecting on, and any later header turns it
    // off, so lines after the section are never gathered.
    for (const QByteArray& line : bytesOf(iniFile).split('\n')) {
        if (line.startsWith('['))
            inside = line == '[' + name.toLatin1() + ']';
        else if (inside && !line.isEmpty())
            lines << QString::fromLocal8Bit(line);
    }
    return lines;
}

} // namespace

// File › Recent Levels: the last eight levels opened or saved, newest first, kept in the
// settings file's section [Recent].
class TestRecentLevels : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Holds the file choices and answers queued ahead of each dialog; messages records every
    // message shown, and scriptDone/unexpected tell whether the script was used up and nothing
    // unscripted appeared.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    QString m_ini;
    // Taken when the object is built and restored in cleanup, because savedLevelsComeFirst makes
    // the temporary folder current.
    QString m_previousFolder = QDir::currentPath();

    QString path(const QString& name) const { return m_dir->filePath(name); }

    // A level with cell (0, 0) = tile whose tile bitmap lies beside it.
    QString writeLevel(const QString& name, int tile = 1)
    {
        // writeLevel("level3.lev") writes m_dir/level3.lev, 16x16 tiles with 4 per row and cell
        // (0, 0) = 1, and returns that absolute path, the form in which the list holds it.
        TLevelDocument doc;
        doc.Reset(16, 16, 4);
        doc.SetCell(0, 0, std::uint8_t(tile));
        doc.setTileBitmapFileName(path(QStringLiteral("tiles.bmp")));
        doc.setLevelFileName(path(name));
        WriteLevel(doc, {16, 16, 4});
        return doc.LevelFileName();
    }

    void start()
    {
        // The window must be exposed and active before choose() sends keys, or Alt+F would reach
        // no menu.
        createForms(m_ini);
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
    }

    // Opened through File › Open, as the user does.
    void open(const QString& fileName)
    {
        // The choice is queued before the click, since the Open dialog takes the next scripted
        // file.
        m_dialogs->chooseFile(fileName);
        MainForm->FileOpenClick();
    }

    // The menu items' texts.
    static QStringList menu()
    {
        QStringList texts;
        for (QAction* action : MainForm->RecentLevels->actions())
            texts << action->text();
        return texts;
    }

    // For {x, y} gives {"&1 x", "&2 y"}: the ampersand makes the digit the item's shortcut, which
    // choose() presses.
    static QStringList numbered(const QStringList& files)
    {
        QStringList texts;
        for (int i = 0; i < files.size(); ++i)
            texts << QStringLiteral("&%1 %2").arg(i + 1).arg(files.at(i));
        return texts;
    }

    QStringList stored() const { return section(m_ini, QStringLiteral("Recent")); }

    // The settings lines expected for a list, numbered from File1 in list order.
    static QStringList keys(const QStringList& files)
    {
        QStringList lines;
        for (int i = 0; i < files.size(); ++i)
            lines << QStringLiteral("File%1=%2").arg(i + 1).arg(files.at(i));
        return lines;
    }

    // Alt+F, R for the submenu, then the item's number, with real keys on the open menus.
    void choose(int number)
    {
        QTest::keyClick(MainForm, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(MainForm->File->isVisible());
        QTest::keyClick(MainForm->File, Qt::Key_R);
        QTRY_VERIFY(MainForm->RecentLevels->isVisible());
        // The choice runs its command from the event loop, as the menu's own does.
        QTest::keyClick(MainForm->RecentLevels, Qt::Key(Qt::Key_0 + number));
        // Waiting for the File menu to close, then processing events, lets the command queued by
        // the choice run before the test checks its effects.
        QTRY_VERIFY(!MainForm->File->isVisible());
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    // A new folder per test keeps one test's settings file and list from reaching the next.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_ini = path(QStringLiteral("ordelin.INI"));
        QImage tiles(64, 16, QImage::Format_RGB32);
        tiles.fill(Qt::darkCyan);
        QVERIFY(tiles.save(path(QStringLiteral("tiles.bmp")), "BMP"));
        m_dialogs = std::make_unique<ScriptedDialogs>();
    }

    // The forms are destroyed before the dialogs and the folder they may still use.
    void cleanup()
    {
        QDir::setCurrent(m_previousFolder);
        destroyForms();
        m_dialogs.reset();
        m_dir.reset();
    }

    // Ten levels opened in turn (indexes 0..9) leave the eight newest, indexes 9 down to 2, that
    // is level10 first and level3 last.
    void newestFirstUpToEight()
    {
        start();
        // With no settings file the list starts empty and the submenu disabled.
        QVERIFY(menu().isEmpty());
        QVERIFY(!MainForm->RecentLevels->isEnabled());
        QStringList files;
        for (int i = 1; i <= 10; ++i)
            files << writeLevel(QStringLiteral("level%1.lev").arg(i));
        for (const QString& file : std::as_const(files))
            open(file);
        QStringList expected;
        for (int i = 9; i >= 2; --i)
            expected << files.at(i);
        QCOMPARE(MainForm->recentLevels(), expected);
        QCOMPARE(menu(), numbered(expected));
        QCOMPARE(stored(), keys(expected));

        // Opened again, a listed level moves to the top; nothing falls off.
        open(files.at(4));
        expected.removeAll(files.at(4));
        expected.prepend(files.at(4));
        QCOMPARE(menu(), numbered(expected));
        QCOMPARE(stored(), keys(expected));
        QVERIFY(m_dialogs->scriptDone() && !m_dialogs->unexpected());

        // The next run starts with the same list.
        destroyForms();
        start();
        QCOMPARE(menu(), numbered(expected));
    }

    // Trace: Save As b.lev lists {b, a}; Save As "c.lev" relative to the temporary folder lists
    // path("c.lev") first; saving under a again moves a to the top, giving {a, c, b}.
    void savedLevelsComeFirst()
    {
        start();
        const QString a = writeLevel(QStringLiteral("a.lev"));
        open(a);
        m_dialogs->chooseFile(path(QStringLiteral("b.lev")));
        MainForm->FileSaveAsClick();
        QCOMPARE(MainForm->recentLevels(), (QStringList{path("b.lev"), a}));
        // A relative name is listed as the absolute path it stands for.
        QDir::setCurrent(m_dir->path());
        m_dialogs->chooseFile(QStringLiteral("c.lev"));
        MainForm->FileSaveAsClick();
        // The name is set directly, so this Save needs no dialog and none is queued.
        MainForm->level().setLevelFileName(a);
        MainForm->FileSaveClick();
        QCOMPARE(MainForm->recentLevels(), (QStringList{a, path("c.lev"), path("b.lev")}));
        QVERIFY(m_dialogs->scriptDone() && !m_dialogs->unexpected());
    }

    void choosingOneOpensItAsOpenWould()
    {
        start();
        const QString a = writeLevel(QStringLiteral("a.lev"), 3);
        // The ampersand in "b&c.lev" must appear doubled in the item text, so it is shown and not
        // taken as a shortcut.
        const QString b = writeLevel(QStringLiteral("b&c.lev"), 4);
        open(a);
        open(b);
        QCOMPARE(menu(), (QStringList{"&1 " + path("b&&c.lev"), "&2 " + a}));
        // A modified level makes the choice ask about saving first; No lets a open without saving.
        MainForm->level().setModified(true);
        m_dialogs->answer(MsgResult::No);

        choose(2);

        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages.at(0).text,
                 QStringLiteral("The current level has changed. Save changes?"));
        QVERIFY(m_dialogs->scriptDone() && !m_dialogs->unexpected());
        QCOMPARE(MainForm->level().LevelFileName(), a);
        QCOMPARE(MainForm->level().Cell(0, 0), 3);
        QCOMPARE(MainForm->windowTitle(), a + QStringLiteral(" - Ordelin"));
        QCOMPARE(MainForm->recentLevels(), (QStringList{a, b}));
    }

    // After the opens the list is {c, gone, a}; item 2 is the removed file.
    void missingLevelIsTakenOff()
    {
        start();
        const QString a = writeLevel(QStringLiteral("a.lev"));
        const QString gone = writeLevel(QStringLiteral("gone.lev"));
        const QString c = writeLevel(QStringLiteral("c.lev"));
        open(a);
        open(gone);
        open(c);
        QVERIFY(QFile::remove(gone));
        MainForm->level().SetCell(7, 7, 2);
        MainForm->level().setModified(true);
        // The queued Ok answers the notice that the level is missing.
        m_dialogs->answer(MsgResult::Ok);

        choose(2);

        // Told, before any question about the level, which stays as it was.
        QCOMPARE(m_dialogs->messages.size(), 1);
        const MessageRequest& told = m_dialogs->messages.at(0);
        QCOMPARE(told.text,
                 "Cannot find the level " + gone + ".\nIt is taken off the list of recent levels.");
        QCOMPARE(told.caption, QStringLiteral("Ordelin"));
        QCOMPARE(told.buttons, MsgButtons::Ok);
        QVERIFY(m_dialogs->scriptDone() && !m_dialogs->unexpected());
        QCOMPARE(MainForm->level().Cell(7, 7), 2);
        QCOMPARE(MainForm->level().LevelFileName(), c);
        QCOMPARE(menu(), numbered({c, a}));
        // The list shrank from three to two, and the third key stays behind with an empty value.
        QCOMPARE(stored(), keys({c, a}) + QStringList{"File3="});
    }

    // The existing bytes stay as they were; [Recent] is appended after a blank line with CRLF line
    // ends.
    void otherSectionsAreLeftAlone()
    {
        const QByteArray before = "[Form]\r\nTop=120\r\nLeft=33\r\nInitMax=0\r\n\r\n"
                                  "[TestLevelForm]\r\nGameExe=/opt/game/run\r\n";
        {
            QFile file(m_ini);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        start();
        open(writeLevel(QStringLiteral("a.lev")));
        const QByteArray after = bytesOf(m_ini);
        QVERIFY2(after.startsWith(before), after.constData());
        QCOMPARE(after.mid(before.size()),
                 "\r\n[Recent]\r\nFile1=" + path("a.lev").toLocal8Bit() + "\r\n");
    }

    void unwritableSettingsAreReportedAfterTheOpen()
    {
        {
            QFile file(m_ini);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Form]\nTop=5\n");
        }
        // A read-only settings file makes writing the list fail while the open itself succeeds.
        QVERIFY(QFile::setPermissions(m_ini, QFile::ReadOwner | QFile::ReadGroup));
        start();
        const QString a = writeLevel(QStringLiteral("a.lev"), 6);

        open(a);
        // The Ok is queued after open() returns because the error is shown only later, from the
        // event loop.
        m_dialogs->answer(MsgResult::Ok);
        // The level is open before anything is said.
        QCOMPARE(MainForm->level().Cell(0, 0), 6);
        QCOMPARE(MainForm->windowTitle(), a + QStringLiteral(" - Ordelin"));
        QVERIFY(m_dialogs->messages.isEmpty());
        QCoreApplication::processEvents();

        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages.at(0).text,
                 QStringLiteral("Unable to write to %1.").arg(m_ini));
        QCOMPARE(m_dialogs->messages.at(0).icon, MsgIcon::Error);
        // The list still shows the level for this run.
        QCOMPARE(menu(), numbered({a}));
        // Write permission is given back to the owner before the test ends.
        QFile::setPermissions(m_ini, QFile::ReadOwner | QFile::WriteOwner);
    }
};

// The title set here is the one the tests expect in window titles and message captions.
int main(int argc, char* argv[])
{
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Ordelin"));
    TestRecentLevels test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recent.moc"
