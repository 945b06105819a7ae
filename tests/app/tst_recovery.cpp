/*
 * Tests TRecovery against the whole main window. Each test runs in a fresh temporary folder that
 * is also made current. start() writes a settings file, builds the forms and makes a TRecovery
 * over MainForm, that settings file and the folder state/ordelin. edit() makes unsaved changes
 * through the edit history, the catalogue and the file names. Copies appear in that folder as
 * recovery-N.lev, .lbj and .ini and are checked by listing it. The scripted dialogs answer
 * questions and record every message, so each test can count what the user was told.
 */
#include "Application.h"
#include "EditCommands.h"
#include "EditHistory.h"
#include "LevelFile.h"
#include "LevelFiles.h"
#include "Main.h"
#include "ObjectCatalogue.h"
#include "PaintBox.h"
#include "Recovery.h"
#include "ScriptedDialogs.h"
#include "Startup.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <memory>

namespace {

// A failed check returns from this helper only; the test is already marked failed, but the caller
// goes on.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// An absent file reads as an empty array, so comparing it with expected bytes fails instead of
// erroring.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A catalogue entry of the given type, 16x16, with name as its text field.
TObjectInfo entry(const char* name, int type)
{
    TObjectInfo info;
    info.Type = type;
    info.Width = 16;
    info.Height = 16;
    SetFieldText(info.Name, sizeof info.Name, name);
    return info;
}

// A one-second interval, so the 1.5-second waits below see one timed copy.
const QByteArray OneSecond = "[Recovery]\nIntervalSeconds=1\n";

} // namespace

// The recovery copy with the whole main window: written while something is unsaved, removed
// by a save, New and a normal exit, offered back at the next start. Each TRecovery stands for
// one running editor; destroying one without remove() is how an editor that crashed ends.
class TestRecovery : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Built over *MainForm, so it is reset before the forms are destroyed.
    std::unique_ptr<TRecovery> m_recovery;
    QString m_previousFolder;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    // The recovery folder lies inside the temporary folder, so tests never touch the real state
    // home.
    QString copies() const { return path(QStringLiteral("state/ordelin")); }
    QStringList copyFiles() const
    {
        return QDir(copies()).entryList(
            {QStringLiteral("*.lev"), QStringLiteral("*.lbj"), QStringLiteral("*.ini")},
            QDir::Files, QDir::Name);
    }
    TLevelDocument& level() { return MainForm->level(); }
    const TObjectCatalogue& catalogue() { return MainForm->catalogue(); }
    // Each call makes another TRecovery on the same window, settings file and folder, which is how
    // a test runs two editors at once.
    std::unique_ptr<TRecovery> anotherEditor()
    {
        return std::make_unique<TRecovery>(*MainForm, path(QStringLiteral("ordelin.INI")),
                                           copies());
    }

    // A fresh start of the editor with the given settings file content.
    void start(const QByteArray& settings)
    {
        // The previous TRecovery goes without remove(), so its copy stays, as after a crash, for
        // the new start to find.
        if (MainForm) {
            m_recovery.reset();
            destroyForms();
        }
        writeBytes(path(QStringLiteral("ordelin.INI")), settings);
        createForms(path(QStringLiteral("ordelin.INI")));
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
        m_recovery = anotherEditor();
    }

    // A named level with a tile, an object, metrics 8, 8, 2 and a modified catalogue.
    void edit()
    {
        level().setLevelFileName(path(QStringLiteral("mine.lev")));
        level().setObjectFileName(path(QStringLiteral("mine.lbj")));
        level().setTileBitmapFileName(QStringLiteral(ORDELIN_SOURCE_DIR "/examples/tiles.bmp"));
        // Metrics 8, 8, 2 mean 8-pixel cells, which the click on the paint box in
        // startOffersTheCopy relies on.
        MainForm->level().setTileMetrics({8, 8, 2});
        // As edits of the user's: steps of the history, which marks the level.
        TEditHistory& history = MainForm->editor().history();
        // Pushing through the history marks the level modified, as a user's paint and object
        // placement do.
        history.push(TChangeCellsCommand::paint(level(), {QPoint(7, 3)}, 9,
                                                TChangeCellsCommand::newStroke()));
        history.push(TObjectListCommand::place(level(), {5, 77, 40, 24}));
        QVERIFY(level().Modified());
        // Added directly to the catalogue, which leaves the catalogue modified as well.
        level().addOrReplaceObjectInfo(entry("Door", 5), "Door");
    }

    void click(QWidget* control, QPoint point)
    {
        // Events go to the main window's QWindow, so the point is mapped from the control into
        // window coordinates; the move comes first so the control sees the pointer over it.
        const QPoint at = control->mapTo(control->window(), point);
        QTest::mouseMove(MainForm->windowHandle(), at);
        QTest::mouseClick(MainForm->windowHandle(), Qt::LeftButton, {}, at);
    }

private Q_SLOTS:
    void init()
    {
        m_previousFolder = QDir::currentPath();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Relative names such as "state/ordelin" and "gone.ini" then resolve inside the temporary
        // folder.
        QDir::setCurrent(m_dir->path());
        m_dialogs = std::make_unique<ScriptedDialogs>();
    }

    void cleanup()
    {
        m_recovery.reset();
        destroyForms();
        m_dialogs.reset();
        QDir::setCurrent(m_previousFolder);
        m_dir.reset();
    }

    // An absolute XDG_STATE_HOME gets "/ordelin" appended; a relative value is treated like an
    // unset one and falls back to ~/.local/state/ordelin. isNull tells an unset variable from an
    // empty one, so the original state is restored.
    void folderFollowsTheStateHome()
    {
        const QByteArray saved = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", "/var/state-of-mine");
        QCOMPARE(TRecovery::defaultFolder(), QStringLiteral("/var/state-of-mine/ordelin"));
        qputenv("XDG_STATE_HOME", "relative/state");
        QCOMPARE(TRecovery::defaultFolder(), QDir::homePath() + "/.local/state/ordelin");
        qunsetenv("XDG_STATE_HOME");
        QCOMPARE(TRecovery::defaultFolder(), QDir::homePath() + "/.local/state/ordelin");
        if (!saved.isNull())
            qputenv("XDG_STATE_HOME", saved);
    }

    // Without a settings file the interval is 120 s, so nothing is written in 1.5 s. The
    // lower-case "off" row still gives 0, so section and key names are matched without regard to
    // case.
    void intervalFromTheSettingsFile_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("written");
        QTest::newRow("default") << QByteArray() << 120 << false;
        QTest::newRow("one second") << OneSecond << 1 << true;
        QTest::newRow("off") << QByteArray("[recovery]\nintervalseconds=0\n") << 0 << false;
    }

    void intervalFromTheSettingsFile()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, seconds);
        QFETCH(bool, written);
        start(settings);
        QCOMPARE(m_recovery->intervalSeconds(), seconds);
        edit();
        QTest::qWait(1500);
        QCOMPARE(m_recovery->hasCopy(), written);
        QCOMPARE(m_dialogs->messages.size(), 0);
    }

    // With nothing unsaved, writeCopy writes nothing; after edit() it writes all three files.
    void copyLeavesTheDocumentAlone()
    {
        start(OneSecond);
        m_recovery->writeCopy();
        QVERIFY2(!m_recovery->hasCopy(), "written with nothing unsaved");
        QVERIFY(copyFiles().isEmpty());
        edit();
        const TLevelHeader before = level().Header();
        m_recovery->writeCopy();
        QVERIFY(m_recovery->hasCopy());
        QVERIFY(level().Modified());
        QVERIFY(catalogue().Modified());
        // A bytewise comparison of the header shows that writing the copy changed no field of the
        // level.
        QCOMPARE(std::memcmp(&level().Header(), &before, sizeof before), 0);
        QCOMPARE(level().LevelFileName(), path(QStringLiteral("mine.lev")));
        // The user's own files are not touched.
        QVERIFY(!QFile::exists(level().LevelFileName()));
        QVERIFY(!QFile::exists(level().ObjectFileName()));
        QCOMPARE(copyFiles(), (QStringList{"recovery-1.ini", "recovery-1.lbj", "recovery-1.lev"}));
        QCOMPARE(m_dialogs->messages.size(), 0);
    }

    // A copy's name that leads to one of the user's files is refused, and said once.
    void neverOverTheUsersFiles()
    {
        start(OneSecond);
        edit();
        const QByteArray mine = "the user's own level";
        writeBytes(level().LevelFileName(), mine);
        QVERIFY(QDir().mkpath(copies()));
        QVERIFY(QFile::link(level().LevelFileName(), copies() + "/recovery-1.lev"));
        m_recovery->writeCopy();
        m_recovery->writeCopy();
        QCOMPARE(bytesOf(level().LevelFileName()), mine);
        QVERIFY(!m_recovery->hasCopy());
        QCOMPARE(m_dialogs->messages.size(), 1);
        QVERIFY2(m_dialogs->messages.at(0).text.contains("recovery-1.lev"),
                 qPrintable(m_dialogs->messages.at(0).text));
        QCOMPARE(m_dialogs->messages.at(0).icon, MsgIcon::Error);
    }

    // A link planted in the recovery folder is replaced by the copy, never followed: the file
    // it led to stays as it was.
    void copyNeverFollowsALink()
    {
        start(OneSecond);
        edit();
        QVERIFY(QDir().mkpath(copies()));
        const QByteArray other = "someone else's file";
        // "other.lev".mid(5) is ".lev", so the links are recovery-1.lev and recovery-1.lbj
        // pointing at existing files; the .ini link points at a file that does not exist.
        for (const char* name : {"other.lev", "other.lbj"}) {
            writeBytes(path(name), other);
            QVERIFY(QFile::link(path(name), copies() + "/recovery-1" + QByteArray(name).mid(5)));
        }
        QVERIFY(QFile::link(path("gone.ini"), copies() + "/recovery-1.ini"));

        QTest::qWait(1500);

        QCOMPARE(m_dialogs->messages.size(), 0);
        QVERIFY(m_recovery->hasCopy());
        QCOMPARE(bytesOf(path("other.lev")), other);
        QCOMPARE(bytesOf(path("other.lbj")), other);
        // gone.ini not appearing shows the dangling link was not written through.
        QVERIFY(!QFile::exists(path("gone.ini")));
        for (const char* suffix : {".lev", ".lbj", ".ini"}) {
            const QFileInfo copy(copies() + "/recovery-1" + suffix);
            QVERIFY2(copy.isFile() && !copy.isSymLink(), qPrintable(copy.filePath()));
        }
        QCOMPARE(readLevelFile(copies() + "/recovery-1.lev")->Cell(7, 3), 9);
    }

    // A recovery folder that cannot be made is told with the reason, once.
    void folderThatCannotBeMadeSaysWhy()
    {
        start(OneSecond);
        edit();
        QVERIFY(QDir().mkpath(path("state")));
        // A plain file where the folder should be makes creating it fail; the reason in the
        // message is the system's "Not a directory".
        writeBytes(copies(), "a file where the folder would be");

        // 2.5 s lets the one-second timer try twice, and the message still appears once.
        QTest::qWait(2500);

        QVERIFY(!m_recovery->hasCopy());
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages.at(0).text,
                 "Cannot create the recovery folder " + copies() + ": Not a directory.");
        QCOMPARE(m_dialogs->messages.at(0).icon, MsgIcon::Error);
    }

    void saveAndNewRemoveTheCopy()
    {
        start(OneSecond);
        edit();
        m_recovery->writeCopy();
        QVERIFY(m_recovery->hasCopy());
        MainForm->FileSaveClick();
        QVERIFY(!level().Modified());
        QVERIFY(!m_recovery->hasCopy());
        QVERIFY(QDir(copies()).entryList(QDir::Files).isEmpty());

        edit();
        m_recovery->writeCopy();
        QVERIFY(m_recovery->hasCopy());
        // Two No answers are queued for the questions New asks with edits unsaved; scriptDone
        // confirms both were used.
        m_dialogs->answer(MsgResult::No);
        m_dialogs->answer(MsgResult::No);
        MainForm->FileNewClick();
        QVERIFY(m_dialogs->scriptDone());
        QVERIFY(!m_recovery->hasCopy());
        QVERIFY(copyFiles().isEmpty());
    }

    void startOffersTheCopy_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }

    void startOffersTheCopy()
    {
        QFETCH(bool, accept);
        start(OneSecond);
        edit();
        m_recovery->writeCopy();
        const QByteArray levelCopy = bytesOf(copies() + "/recovery-1.lev");
        QVERIFY(!levelCopy.isEmpty());

        // The editor ended without a word: the next start finds the copy.
        start(OneSecond);
        QVERIFY(!level().Modified());
        m_dialogs->answer(accept ? MsgResult::Yes : MsgResult::No);
        m_recovery->offer();
        QVERIFY(m_dialogs->scriptDone());
        QCOMPARE(m_dialogs->messages.size(), 1);
        const MessageRequest& question = m_dialogs->messages.at(0);
        QCOMPARE(question.caption, QStringLiteral("Recover Level"));
        QVERIFY2(question.text.contains(path(QStringLiteral("mine.lev"))),
                 qPrintable(question.text));
        QCOMPARE(question.buttons, MsgButtons::YesNo);
        // No deletes the copy and leaves the new, empty level unmodified.
        if (!accept) {
            QVERIFY(copyFiles().isEmpty());
            QCOMPARE(level().Cell(7, 3), 0);
            QVERIFY(!level().Modified());
            return;
        }
        // Yes restores cell, object, names, metrics, catalogue and window title, and the level
        // stays modified because nothing of it is in a file yet.
        QCOMPARE(level().Cell(7, 3), 9);
        QCOMPARE(level().ObjectListCount(), 1);
        QCOMPARE(level().ObjectAt(0), (TLevelObject{5, 77, 40, 24}));
        QCOMPARE(level().LevelFileName(), path(QStringLiteral("mine.lev")));
        QCOMPARE(level().ObjectFileName(), path(QStringLiteral("mine.lbj")));
        QVERIFY(level().Modified());
        QCOMPARE(catalogue().Count(), 1);
        QVERIFY(catalogue().Modified());
        QCOMPARE(MainForm->level().tileMetrics(), (TTileMetrics{8, 8, 2}));
        QCOMPARE(MainForm->windowTitle(), path(QStringLiteral("mine.lev")) + " - Ordelin");
        QCOMPARE(MainForm->ObjectBox->count(), 1);
        // Kept until the level is saved, in case this run ends the same way.
        QVERIFY(m_recovery->hasCopy());
        QCOMPARE(bytesOf(copies() + "/recovery-1.lev"), levelCopy);

        // An edit taken back leaves the level as it came back, which its file does not hold.
        click(MainForm->ItemBox, QPoint(10, 10)); // tile 0, over the 9 of cell (7, 3)
        click(MainForm->PaintBox, QPoint(7 * 8 + 4, 3 * 8 + 4));
        QVERIFY(MainForm->EditUndo->isEnabled());
        MainForm->EditUndo->trigger();
        // Undoing the paint returns to the recovered 9, and the level stays modified because
        // mine.lev does not exist yet.
        QCOMPARE(level().Cell(7, 3), 9);
        QVERIFY(level().Modified());

        // Saving writes mine.lev and mine.lbj and removes the copy; reading both back shows the
        // recovered cell, object and entry.
        MainForm->FileSaveClick();
        QVERIFY(!level().Modified());
        QVERIFY(!m_recovery->hasCopy());
        QVERIFY(copyFiles().isEmpty());
        const auto saved = readLevelFile(path(QStringLiteral("mine.lev")));
        QCOMPARE(saved->Cell(7, 3), 9);
        QCOMPARE(saved->ObjectListCount(), 1);
        TObjectCatalogue catalogueBack;
        catalogueBack.Load(path(QStringLiteral("mine.lbj")));
        QCOMPARE(catalogueBack.Count(), 1);
    }

    // Two editors at once: neither offers, replaces or removes the other's copy.
    void eachEditorKeepsItsOwnCopy()
    {
        // The first editor writes recovery-1; a second one on the same folder neither offers that
        // copy nor overwrites it, and writes recovery-2.
        start(OneSecond);
        edit();
        m_recovery->writeCopy();
        std::unique_ptr<TRecovery> second = anotherEditor();
        second->offer();
        QCOMPARE(m_dialogs->messages.size(), 0);
        level().SetCell(1, 1, 4);
        second->writeCopy();
        QCOMPARE(copyFiles(), (QStringList{"recovery-1.ini", "recovery-1.lbj", "recovery-1.lev",
                                           "recovery-2.ini", "recovery-2.lbj", "recovery-2.lev"}));
        // The first ends normally, the second crashes.
        m_recovery->remove();
        QCOMPARE(copyFiles(), (QStringList{"recovery-2.ini", "recovery-2.lbj", "recovery-2.lev"}));
        second.reset();

        // A start after the crash offers what the second editor left, and no other.
        m_dialogs->answer(MsgResult::Yes);
        // The third offers only recovery-2, the sole copy left; Yes brings back its cell (1, 1) =
        // 4, and the copy is kept.
        const std::unique_ptr<TRecovery> third = anotherEditor();
        third->offer();
        QVERIFY(m_dialogs->scriptDone());
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(level().Cell(1, 1), 4);
        QVERIFY(third->hasCopy());
    }
};

int main(int argc, char* argv[])
{
    // The title is what the expected window titles end with.
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Ordelin"));
    TestRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recovery.moc"
