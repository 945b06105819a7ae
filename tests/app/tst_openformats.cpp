#include "../tools/ToolRun.h"
#include "Application.h"
#include "CommandLine.h"
#include "FileNames.h"
#include "MainWindowDriver.h"
#include "PaintBox.h"

#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>

using namespace MainWindowDriver;

// Levels in the other registered formats, Tiled maps and JSON, opened through the main window's
// Open, drop and Recent Levels, saved as level files, and File › Export Level As.
class TestOpenFormats : public QObject
{
    Q_OBJECT

    std::unique_ptr<ExampleSession> m_session;

    QString path(const QString& name) const { return m_session->folder.filePath(name); }
    ScriptedDialogs& script() { return *m_session->dialogs; }

    // The tool, run in the session's folder as the editor runs there: the same names resolve.
    bool tool(const QStringList& args)
    {
        const TToolRun run = runTool(args, m_session->folder.path());
        if (run.exitCode != 0)
            qWarning("ordelin-tool %s: %s", qPrintable(args.join(QLatin1Char(' '))),
                     run.err.constData());
        return run.exitCode == 0;
    }

    void activate()
    {
        // The offscreen platform gives the activation back from a closed menu only when told.
        if (QApplication::activeWindow() != MainForm)
            QApplication::setActiveWindow(MainForm);
    }
    // Alt+F, then the item's mnemonic.
    void chooseFromFileMenu(int mnemonic)
    {
        activate();
        QTest::keyClick(MainForm, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(MainForm->File->isVisible());
        QTest::keyClick(MainForm->File, Qt::Key(mnemonic));
        QTRY_VERIFY(!MainForm->File->isVisible());
        QCoreApplication::processEvents();
    }
    void openThroughTheDialog(const QString& fileName)
    {
        activate();
        script().chooseFile(fileName);
        key(Qt::Key_O, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }

    // The example level as it shows after an open: its cells, objects, catalogue and tiles.
    void verifyExampleLevelShown(const QString& opened)
    {
        TLevelDocument& level = MainForm->level();
        QCOMPARE(level.Cell(5, 5), 3);
        QCOMPARE(level.ObjectListCount(), 2);
        QCOMPARE(level.ObjectAt(1).X, 300);
        QCOMPARE(level.ObjectAt(1).Param, 2);
        QCOMPARE(level.TileBitmapFileName(), QStringLiteral("tiles.bmp"));
        QCOMPARE(level.ObjectFileName(), QStringLiteral("objects.lbj"));
        QVERIFY(!level.Modified());
        QCOMPARE(MainForm->catalogue().Count(), 1);
        QCOMPARE(MainForm->ObjectBox->count(), 1);
        QCOMPARE(MainForm->editor().tileSet().TileBitmap.pixel(16 * 3 + 1, 1), qRgb(3, 40, 90));
        QCOMPARE(MainForm->windowTitle(), ShownName(opened) + QStringLiteral(" - Ordelin"));
        QCOMPARE(MainForm->recentLevels().value(0), opened);
    }

private Q_SLOTS:
    void init()
    {
        m_session = std::make_unique<ExampleSession>();
        QVERIFY(m_session->folder.isValid());
        QVERIFY(m_session->enterFolder());
        QVERIFY(m_session->open());
        // The map lies in a folder of its own, naming the tiles and the catalogue from there.
        QVERIFY(QDir(m_session->folder.path()).mkdir(QStringLiteral("maps")));
        QVERIFY(tool({"export-tmx", "level.lev", "maps/map.tmx"}));
        QVERIFY(tool({"export", "level.lev", "maps/level.json"}));
    }
    void cleanup()
    {
        m_session->close();
        m_session->leaveFolder();
        m_session.reset();
    }

    // Open shows a map as a level read from it, unnamed, so that Save asks for a name; the level
    // file it writes is the one import-tmx makes of the map.
    void openedMapSavedAsLevel()
    {
        const QString map = path(QStringLiteral("maps/map.tmx"));
        openThroughTheDialog(map);
        QVERIFY(!script().unexpected());
        QCOMPARE(script().fileDialogs.last().filter,
                 QStringLiteral("Level Files(*.lev)|*.lev|Ordelin level (*.lev)|*.lev|"
                                "Tiled map (*.tmx)|*.tmx|JSON level (*.json)|*.json"));
        verifyExampleLevelShown(map);
        QVERIFY(MainForm->level().LevelFileName().isEmpty());

        const qsizetype asked = script().fileDialogs.size();
        script().chooseFile(path(QStringLiteral("saved.lev")));
        save();
        QVERIFY(script().scriptDone() && !script().unexpected());
        QCOMPARE(script().fileDialogs.size(), asked + 1);
        QCOMPARE(script().fileDialogs.last().title, QStringLiteral("Save As"));
        QCOMPARE(script().fileDialogs.last().fileName, QString());
        QCOMPARE(MainForm->level().LevelFileName(), path(QStringLiteral("saved.lev")));
        QCOMPARE(MainForm->windowTitle(),
                 ShownName(path(QStringLiteral("saved.lev"))) + QStringLiteral(" - Ordelin"));

        QVERIFY(tool({"import-tmx", "maps/map.tmx", "imported.lev"}));
        const QByteArray imported = bytesOf(path(QStringLiteral("imported.lev")));
        QVERIFY(!imported.isEmpty());
        QCOMPARE(bytesOf(path(QStringLiteral("saved.lev"))), imported);
    }

    void openedJsonLevel()
    {
        const QString json = path(QStringLiteral("maps/level.json"));
        openThroughTheDialog(json);
        QVERIFY(script().scriptDone() && !script().unexpected());
        // The names are the level's own; looked up beside the JSON file where the current
        // folder has none of them, here in the current folder.
        verifyExampleLevelShown(json);
        QVERIFY(MainForm->level().LevelFileName().isEmpty());
    }

    // A file that makes no level is reported as the other failures of Open are, and leaves the
    // level New made: not what the reader had filled in before it found the fault.
    void brokenFileLeavesNewLevel_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("map cut short")
            << "broken.tmx"
            << QByteArray("<?xml version=\"1.0\"?><map orientation=\"orthogonal\" width=");
        QTest::newRow("JSON row that is no row")
            << "broken.json"
            << QByteArray(R"({"header": {"tileWidth": 8, "width": 3, "height": 2},)"
                          R"( "rows": [[0, 5, 7], "bad"]})");
    }
    void brokenFileLeavesNewLevel()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QVERIFY(writeFileBytes(path(name), content));
        openThroughTheDialog(path(name));
        QCOMPARE(script().messages.size(), 1);
        QCOMPARE(script().messages.first().icon, MsgIcon::Error);
        QCOMPARE(script().messages.first().caption, QStringLiteral("Ordelin"));
        QVERIFY(script().messages.first().text.contains(name));
        TLevelDocument& level = MainForm->level();
        QCOMPARE(level.Cell(5, 5), 0);
        QCOMPARE(level.Cell(1, 0), 0);
        QCOMPARE(level.ObjectListCount(), 0);
        QCOMPARE(level.Header().TileWidth, 16);
        QVERIFY(level.LevelFileName().isEmpty());
        QVERIFY(!level.Modified());
    }

    void droppedMap()
    {
        const QString map = path(QStringLiteral("maps/map.tmx"));
        QMimeData data;
        data.setUrls({QUrl::fromEncoded("file://" + FileNameBytes(map).toPercentEncoding("/"))});
        const QPoint at = MainForm->PaintBox->mapTo(MainForm, QPoint(60, 40));
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window(), &dropped);
        QVERIFY(dropped.isAccepted());
        QCoreApplication::processEvents();
        QVERIFY(script().scriptDone() && !script().unexpected());
        verifyExampleLevelShown(map);
        QVERIFY(MainForm->level().LevelFileName().isEmpty());
    }

    void commandLineMap()
    {
        // Named relative to the current folder, as a shell gives it.
        openAfterStartup(*MainForm, readCommandLine({"ordelin", "maps/map.tmx"}));
        QCoreApplication::processEvents();
        QVERIFY(script().scriptDone() && !script().unexpected());
        verifyExampleLevelShown(path(QStringLiteral("maps/map.tmx")));
        QVERIFY(MainForm->level().LevelFileName().isEmpty());
    }

    void recentMap()
    {
        const QString map = path(QStringLiteral("maps/map.tmx"));
        openThroughTheDialog(map);
        openThroughTheDialog(path(QStringLiteral("level.lev")));
        QCOMPARE(MainForm->recentLevels().value(1), map);
        // Alt+F, R for the submenu, 2 for the map.
        activate();
        QTest::keyClick(MainForm, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(MainForm->File->isVisible());
        QTest::keyClick(MainForm->File, Qt::Key_R);
        QTRY_VERIFY(MainForm->RecentLevels->isVisible());
        QTest::keyClick(MainForm->RecentLevels, Qt::Key_2);
        QTRY_VERIFY(!MainForm->File->isVisible());
        QCoreApplication::processEvents();
        QVERIFY(script().scriptDone() && !script().unexpected());
        verifyExampleLevelShown(map);
        QVERIFY(MainForm->level().LevelFileName().isEmpty());
    }

    // Export Level As writes what the tool writes of the saved level, and leaves the level's
    // name and its Modified flag as they were.
    void exportedLevel_data()
    {
        QTest::addColumn<QString>("exported");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("modified");
        QTest::newRow("Tiled map") << "out/copy.tmx"
                                   << "export-tmx" << true;
        QTest::newRow("Tiled map, unmodified") << "out/copy.tmx"
                                               << "export-tmx" << false;
        QTest::newRow("JSON level") << "out/copy.json"
                                    << "export" << true;
        QTest::newRow("level file") << "out/copy.lev"
                                    << "resave" << false;
    }
    void exportedLevel()
    {
        QFETCH(QString, exported);
        QFETCH(QString, command);
        QFETCH(bool, modified);
        QVERIFY(QDir(m_session->folder.path()).mkdir(QStringLiteral("out")));
        TLevelDocument& level = MainForm->level();
        const QString named = level.LevelFileName();
        const QString title = MainForm->windowTitle();
        QVERIFY(!named.isEmpty());
        // A change not yet saved is exported as well.
        level.SetCell(7, 2, 9);
        level.setModified(modified);

        script().chooseFile(path(exported));
        chooseFromFileMenu(Qt::Key_L);
        QVERIFY(script().scriptDone() && !script().unexpected());
        const FileDialogRequest& asked = script().fileDialogs.last();
        QCOMPARE(asked.kind, FileDialogKind::Save);
        QCOMPARE(asked.title, QStringLiteral("Export Level As"));
        // The extension chooses the format: none is added behind the filter's back.
        QVERIFY(asked.defaultExt.isEmpty());
        QCOMPARE(asked.filter, QStringLiteral("Ordelin level (*.lev)|*.lev|Tiled map (*.tmx)|*.tmx|"
                                              "JSON level (*.json)|*.json"));
        QCOMPARE(level.LevelFileName(), named);
        QCOMPARE(level.Modified(), modified);
        QCOMPARE(MainForm->windowTitle(), title);

        activate();
        save();
        QVERIFY(!level.Modified());
        // Beside the copy, where the map names the tiles from.
        const QString expectedName = QStringLiteral("out/expected.") + QFileInfo(exported).suffix();
        QVERIFY(tool({command, "level.lev", expectedName}));
        const QByteArray expected = bytesOf(path(expectedName));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(bytesOf(path(exported)), expected);
    }

    void exportToUnknownExtension()
    {
        script().chooseFile(path(QStringLiteral("copy.txt")));
        chooseFromFileMenu(Qt::Key_L);
        QCOMPARE(script().messages.size(), 1);
        QCOMPARE(script().messages.first().icon, MsgIcon::Error);
        QCOMPARE(script().messages.first().text,
                 QStringLiteral("Cannot export the level to %1: the name ends in none of .lev, "
                                ".tmx, .json.")
                     .arg(path(QStringLiteral("copy.txt"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("copy.txt"))));
    }
};

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Ordelin"));
    TestOpenFormats test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_openformats.moc"
