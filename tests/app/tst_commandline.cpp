/*
 * Tests the editor's command line in two ways. In process, it parses arguments with the same
 * description the entry point uses and hands the resulting level to openAfterStartup on a freshly
 * made main window. Out of process, it runs the built editor with the display variables removed
 * and checks its exit code and output. Each slot runs with the "work" subfolder of a new temporary
 * folder as the current folder; the settings file lies one level above it. ScriptedDialogs answers
 * and records every box. init shows the forms, and cleanup tears down in reverse, leaving the
 * folder before it is removed.
 */
#include "Application.h"
#include "CommandLine.h"
#include "FileNames.h"
#include "LevelFile.h"
#include "Main.h"
#include "ObjectCatalogue.h"
#include "PaintBox.h"
#include "RecentLevels.h"
#include "RegularFile.h"
#include "ScriptedDialogs.h"
#include "Startup.h"

#include <QAction>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// A level of metrics 8, 8, 4 with cell (1, 1) = 6, naming the bitmap and the catalogue.
void writeLevelFile(const QString& fileName, const QString& bitmap, const QString& catalogue)
{
    TLevelDocument doc;
    doc.Reset(8, 8, 4);
    doc.SetCell(1, 1, 6);
    doc.setTileBitmapFileName(bitmap);
    doc.setObjectFileName(catalogue);
    doc.setLevelFileName(fileName);
    // No path is passed here, so the level is written under the name set on the document just
    // above; the bitmap and catalogue names are stored as given, relative or not.
    WriteLevel(doc, {8, 8, 4});
}

// One 16 by 16 object of type 5 named "Door"; tests that load this catalogue expect ObjectBox to
// list exactly one entry.
void writeCatalogue(const QString& fileName)
{
    TObjectCatalogue catalogue;
    TObjectInfo door;
    door.Type = 5;
    door.Width = door.Height = 16;
    // Name is a fixed-size field, so its size goes with the text.
    SetFieldText(door.Name, sizeof door.Name, "Door");
    catalogue.AddOrReplace(door, "Door");
    catalogue.Save(fileName);
}

// The outcome of one editor run; exitCode stays -1 when the run timed out or did not end normally,
// and both outputs are empty after a timeout.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The editor itself, without a display: no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM.
Run runEditor(const QStringList& arguments, bool withDisplay = false)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // The offscreen platform lets a run start its window without any display; without it, only
    // what needs no display can succeed.
    if (withDisplay)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ORDELIN_EXECUTABLE), arguments);
    // After 30 seconds the process is killed and waited for, so that the QProcess is never
    // destroyed while its child still runs; the default Run then reports exit code -1.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // A crash maps to -1, so it can never pass for the 0 or 1 the tests expect.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

// ordelin [FILE.lev]: the level named is opened after start-up as File › Open opens a chosen
// file; --help and --version answer without a display.
class TestCommandLine : public QObject
{
    Q_OBJECT

    QString m_previousFolder;
    // Held by pointer so that each init makes a new folder, and cleanup can delete it after the
    // current folder has moved out of it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Made anew for every test, so no queued answer or recorded message carries over from one row
    // to the next.
    std::unique_ptr<ScriptedDialogs> m_dialogs;

    // The level named on a command line run in the folder "work", as the entry point reads it.
    static QString levelNamedBy(const QStringList& arguments)
    {
        // The program name is prepended because the parser treats the first element as the
        // program. A parse failure ends the whole run, since none of the rows expect one.
        QCommandLineParser parser;
        describeCommandLine(parser);
        if (!parser.parse(QStringList{QStringLiteral("ordelin")} + arguments))
            qFatal("the arguments do not parse");
        return commandLineLevel(parser);
    }

private Q_SLOTS:
    // Kept before any test changes folder, so that cleanup can always return there.
    void initTestCase() { m_previousFolder = QDir::currentPath(); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The levels subfolder lets relative names such as levels/a.lev and ../b.lev resolve
        // inside the temporary folder.
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("work/levels")));
        QVERIFY(QDir::setCurrent(m_dir->filePath(QStringLiteral("work"))));
        m_dialogs = std::make_unique<ScriptedDialogs>();
        // The settings file lies beside "work", not in it, so the recent-levels check reads it
        // from the temporary folder.
        createForms(m_dir->filePath(QStringLiteral("ordelin.INI")));
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    }

    void cleanup()
    {
        // Forms go first, while the dialogs script and the folder they may touch still exist.
        destroyForms();
        m_dialogs.reset();
        QDir::setCurrent(m_previousFolder);
        m_dir.reset();
    }

    // Expected names are relative to the temporary folder. Run from work,
    // "./levels/../levels/a.lev" collapses to work/levels/a.lev, and "../b.lev" climbs to the
    // temporary folder itself.
    void levelNameIsMadeAbsolute_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("level"); // below the temporary folder; empty for none
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("relative") << QStringList{"levels/a.lev"} << "work/levels/a.lev";
        QTest::newRow("with dots")
            << QStringList{"./levels/../levels/a.lev"} << "work/levels/a.lev";
        QTest::newRow("parent") << QStringList{"../b.lev"} << "b.lev";
    }
    void levelNameIsMadeAbsolute()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, level);
        // With no argument the result is a null string, not a name.
        QCOMPARE(levelNamedBy(arguments), level.isEmpty() ? QString() : m_dir->filePath(level));
        // Every row also checks that an absolute name comes back unchanged.
        const QString absolute = m_dir->filePath(QStringLiteral("c.lev"));
        QCOMPARE(levelNamedBy({absolute}), absolute);
    }

    // Fixture "" writes a good level naming tiles.bmp and objects.lbj, "missing bitmap" names
    // gone.bmp instead, "-" leaves no file, and any other value is copied from the test data. An
    // answer "Ok" accepts a box, while "-" cancels a file chooser. Messages are "caption|text". In
    // the error text, %1 stands for the temporary folder.
    void opensAfterStartUp_data()
    {
        QTest::addColumn<QString>("fixture"); // empty: a good level; "-": no file
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("messages"); // besides the error box
        QTest::addColumn<QString>("error");        // what the error box says; empty: none
        QTest::addColumn<bool>("opened");
        QTest::newRow("good file") << "" << QStringList{} << QStringList{} << "" << true;
        // The warning is accepted and the offered search for the bitmap is cancelled, yet the
        // level still counts as opened.
        QTest::newRow("bitmap missing")
            << "missing bitmap" << QStringList{"Ok", "-"}
            << QStringList{QStringLiteral("Ошибка загрузки рисунка|Не найден файл рисунка "
                                          "\ngone.bmp.\nПопробуйте найти его сами.")}
            << "" << true;
        // The reader's message names the fault; the box names the file.
        QTest::newRow("malformed file") << "level_short_rows.lev" << QStringList{"Ok"}
                                        << QStringList{} << "%1/work/levels/level.lev" << false;
        QTest::newRow("missing file") << "-" << QStringList{"Ok"} << QStringList{}
                                      << "Cannot open file %1/work/levels/level.lev." << false;
    }
    void opensAfterStartUp()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, messages);
        QFETCH(QString, error);
        QFETCH(bool, opened);
        // The bitmap is all blue and lies in the working folder, where the level names it
        // relatively.
        QImage image(32, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(QStringLiteral("tiles.bmp"), "BMP"));
        writeCatalogue(QStringLiteral("objects.lbj"));
        const QString file = QStringLiteral("levels/level.lev");
        if (fixture.isEmpty())
            writeLevelFile(file, QStringLiteral("tiles.bmp"), QStringLiteral("objects.lbj"));
        else if (fixture == QLatin1String("missing bitmap"))
            writeLevelFile(file, QStringLiteral("gone.bmp"), QStringLiteral("objects.lbj"));
        else if (fixture != QLatin1String("-"))
            QVERIFY(QFile::copy(QStringLiteral(ORDELIN_TEST_DATA "/") + fixture, file));
        // Answers are queued before anything opens, in the order the boxes are expected to appear.
        for (const QString& answer : std::as_const(answers)) {
            if (answer == QLatin1String("-"))
                m_dialogs->cancelFile();
            else
                m_dialogs->answer(MsgResult::Ok);
        }
        // The absolute name the entry point would pass on.
        const QString path = levelNamedBy({file});

        // openAfterStartup only schedules the open, so the title is still the start-up one until
        // events are processed.
        openAfterStartup(*MainForm, path);
        // Nothing happens before the event loop runs.
        QCOMPARE(MainForm->windowTitle(), QStringLiteral("Ordelin v1.0"));
        QCoreApplication::processEvents();

        // Every scripted answer must have been used, and no box may have come up without one.
        QVERIFY2(m_dialogs->scriptDone() && !m_dialogs->unexpected(), "other questions asked");
        QStringList shown;
        QString errorShown;
        // A box with the Error icon and the caption "Ordelin" is the error box, and the last such
        // box is kept. Every other box is collected as "caption|text" to compare with the row.
        for (const MessageRequest& m : std::as_const(m_dialogs->messages)) {
            if (m.icon == MsgIcon::Error && m.caption == QLatin1String("Ordelin"))
                errorShown = m.text;
            else
                shown << m.caption + QLatin1Char('|') + m.text;
        }
        QCOMPARE(shown, messages);
        if (error.isEmpty())
            QVERIFY2(errorShown.isEmpty(), qPrintable(errorShown));
        else
            QVERIFY2(errorShown.contains(error.arg(m_dir->path())), qPrintable(errorShown));
        TLevelDocument& level = MainForm->level();
        // A level that opened shows its absolute name in the title, keeps it as its file name,
        // holds cell (1, 1) = 6 as written, lists the catalogue's one object and offers the same
        // name to Save. A level that failed to open leaves the start-up window.
        if (opened) {
            QCOMPARE(MainForm->windowTitle(), path + QStringLiteral(" - Ordelin"));
            QCOMPARE(level.LevelFileName(), path);
            QCOMPARE(level.Cell(1, 1), 6);
            QCOMPARE(MainForm->ObjectBox->count(), 1);
            QCOMPARE(MainForm->SaveDialog().fileName, path);
        } else {
            QCOMPARE(MainForm->windowTitle(), QStringLiteral("Ordelin v1.0"));
            QVERIFY(level.LevelFileName().isEmpty());
            QCOMPARE(MainForm->ObjectBox->count(), 0);
        }
    }

    // ordelin levels/level.lev: the tile bitmap and catalogue the level names relatively lie
    // beside it, not in the folder the editor was started in.
    void findsTheFilesBesideTheLevel()
    {
        // The bitmap and catalogue exist only in levels/, so they can be found only beside the
        // level.
        QImage image(32, 16, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(QStringLiteral("levels/tiles.bmp"), "BMP"));
        writeCatalogue(QStringLiteral("levels/objects.lbj"));
        const QString file = QStringLiteral("levels/level.lev");
        writeLevelFile(file, QStringLiteral("tiles.bmp"), QStringLiteral("objects.lbj"));
        // The file's bytes before opening, to compare with what Save writes.
        const QByteArray original = [&file] {
            QFile level(file);
            return level.open(QIODevice::ReadOnly) ? level.readAll() : QByteArray();
        }();
        const QString path = levelNamedBy({file});
        openAfterStartup(*MainForm, path);
        QCoreApplication::processEvents();
        // value(0) yields an empty message when none was shown, so the failure text is empty in
        // that case.
        QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.value(0).text));
        QCOMPARE(MainForm->level().LevelFileName(), path);
        QCOMPARE(MainForm->ObjectBox->count(), 1);
        QCoreApplication::processEvents();
        // With 8-pixel cells, (1 * 8 + 4, 1 * 8 + 4) is the centre of cell (1, 1), which holds
        // tile 6. Since the whole bitmap is blue, blue there shows that the bitmap beside the
        // level was loaded.
        QCOMPARE(QColor(MainForm->PaintBox->surface().pixel(1 * 8 + 4, 1 * 8 + 4)),
                 QColor(Qt::blue));
        // The names stay as the level holds them.
        MainForm->level().setModified(true);
        // Marked modified so that Save really writes. Identical bytes mean the relative names were
        // not rewritten as absolute ones.
        MainForm->FileSaveClick();
        QFile level(file);
        QVERIFY(level.open(QIODevice::ReadOnly));
        QCOMPARE(level.readAll(), original);
    }

    // ordelin $'caf\xe9.lev': the name's bytes name the file, through opening, saving and the
    // recent list, whose settings file keeps them.
    void aNameThatIsNoUtf8()
    {
        QImage image(32, 16, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(QStringLiteral("tiles.bmp"), "BMP"));
        writeCatalogue(QStringLiteral("objects.lbj"));
        // Byte 0xE9 on its own is not valid UTF-8, so the name has no exact QString spelling.
        QByteArray raw("caf\xe9.lev");
        writeLevelFile(FileNameText(raw), QStringLiteral("tiles.bmp"),
                       QStringLiteral("objects.lbj"));
        // The expected absolute name is built from bytes, never from a decoded string.
        const QByteArray absolute = QFile::encodeName(QDir::currentPath()) + '/' + raw;
        QVERIFY(QFile::exists(QFile::decodeName(raw)) == false); // Qt's reading names no file

        // As main() reads it: the bytes kept first, then the application object's arguments.
        QByteArray program("ordelin");
        // argv as main() receives it. keepArgumentBytes records the raw bytes before
        // readCommandLine sees the decoded argument, which need not keep the 0xE9 byte.
        char* argv[] = {program.data(), raw.data(), nullptr};
        keepArgumentBytes(2, argv);
        const QString path = readCommandLine({"ordelin", QString::fromLocal8Bit(raw)});
        QCOMPARE(FileNameBytes(path), absolute);
        openAfterStartup(*MainForm, path);
        QCoreApplication::processEvents();
        QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.value(0).text));
        QCOMPARE(MainForm->level().Cell(1, 1), 6);
        // The title decodes the bytes as UTF-8, so the byte that is not UTF-8 shows as a
        // replacement character.
        QCOMPARE(MainForm->windowTitle(), QString::fromUtf8(absolute) + " - Ordelin");

        // Saved under the same bytes.
        MainForm->level().SetCell(2, 2, 7);
        // Sent as a key press on the window, so the Save shortcut itself is exercised.
        QTest::keyClick(MainForm->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        // The saved file is read back through its bytes; the decoded name would not reach it.
        const auto saved = [&absolute] {
            TLevelDocument doc;
            QFile file;
            OpenRegularFile(file, absolute);
            ReadLevel(file, doc);
            return doc.Cell(2, 2);
        };
        QCOMPARE(saved(), 7);
        // Nothing was written under Qt's reading of the name.
        QVERIFY(!FileNameExists(QString::fromUtf8(absolute)));

        // The settings file holds the bytes, and File › Recent Levels opens the level again.
        QFile ini(m_dir->filePath(QStringLiteral("ordelin.INI")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // The recent entry is written as the raw bytes, ending at the newline.
        QVERIFY(ini.readAll().contains("File1=" + absolute + '\n'));
        QCOMPARE(TRecentLevels(m_dir->filePath(QStringLiteral("ordelin.INI"))).files().value(0),
                 path);
        // New clears the level's name, so only the recent action can bring the file back.
        MainForm->FileNewClick();
        QVERIFY(MainForm->level().LevelFileName().isEmpty());
        MainForm->RecentLevels->actions().at(0)->trigger();
        QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.value(0).text));
        QCOMPARE(MainForm->level().LevelFileName(), path);
        QCOMPARE(MainForm->level().Cell(2, 2), 7);
        // The menu shows the replacement character, while triggering the action opened the bytes.
        QVERIFY(MainForm->RecentLevels->actions().at(0)->text().contains(
            QStringLiteral("caf\uFFFD.lev")));
    }

    // Each row must exit with 0 while no display variable is set.
    void informationWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("output");
        QTest::newRow("--version") << QStringList{"--version"} << "ordelin " ORDELIN_VERSION "\n";
        QTest::newRow("-v") << QStringList{"-v"} << "ordelin " ORDELIN_VERSION "\n";
        // Without a display the platform named would end the program at once.
        QTest::newRow("a platform named")
            << QStringList{"-platform", "xcb", "--version"} << "ordelin " ORDELIN_VERSION "\n";
        // Only the start of the help text is given, because the first line holds the program's
        // full path.
        QTest::newRow("--help") << QStringList{"--help"} << "Usage: ";
        // Help is answered, and the level named with -h is not opened.
        QTest::newRow("-h with a level") << QStringList{"-h", "level.lev"} << "Usage: ";
    }
    void informationWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, output);
        const Run run = runEditor(arguments);
        QCOMPARE(run.exitCode, 0);
        const QString out = QString::fromLocal8Bit(run.out);
        if (output.startsWith(QLatin1String("Usage: "))) {
            // Qt names the program as it was started, here with its whole path.
            QVERIFY2(out.startsWith(QStringLiteral("Usage: ")) &&
                         out.section(QLatin1Char('\n'), 0, 0)
                             .endsWith(QStringLiteral("/ordelin [options] [FILE.lev]")),
                     qPrintable(out));
            QVERIFY(out.contains(QStringLiteral("--version")));
        } else {
            QCOMPARE(out, output);
        }
    }

    void wrongUseIsRefused_data()
    {
        // Each row must exit with code 1 and print the expected words on standard error.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown option") << QStringList{"--bogus"} << "Unknown option 'bogus'.";
        QTest::newRow("two levels") << QStringList{"a.lev", "b.lev"} << "one level";
        // Qt's own options are Qt's; read as letters "-reverse" would hold -v.
        QTest::newRow("Qt's option and two levels")
            << QStringList{"-reverse", "a.lev", "b.lev"} << "one level";
    }
    void wrongUseIsRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        // These runs get the offscreen platform, unlike the information runs.
        const Run run = runEditor(arguments, true);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(QString::fromLocal8Bit(run.err).contains(error), run.err.constData());
    }
};

// The application object must exist before the test creates any window. Its title "Ordelin" is the
// caption that opensAfterStartUp expects on the error box.
int main(int argc, char* argv[])
{
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Ordelin"));
    TestCommandLine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_commandline.moc"
