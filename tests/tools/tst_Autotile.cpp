// autotile, run as a user runs it: the engine's pass written into the level, the rules found
// beside the tile bitmap, the same bytes from every run, and nothing written on a failure.
#include "AutoTile.h"
#include "LevelDocument.h"
#include "LevelFormat.h"
#include "ToolRun.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The source root comes from a build definition; the example level and the rules file beside its
// bitmap are read where they are checked in, not copied.
const QString sourceDir = QStringLiteral(ORDELIN_SOURCE_DIR);
const QString exampleLevel = sourceDir + QStringLiteral("/examples/level.lev");
const QString exampleRules = sourceDir + QStringLiteral("/examples/tiles.bmp.rules.json");

// Reads a level with the native format into doc, passing sourceDir and a null second member as the
// read context.
void readLevel(const QString& name, TLevelDocument& doc)
{
    NativeLevelFormat().read(TFileName::fromText(name), {sourceDir, nullptr}, doc);
}

} // namespace

// Each test runs the tool as its own process and compares its status, output and written files
// with what the library or the source file gives; m_dir is one temporary folder for all tests, and
// out.lev in it is written more than once.
class TestAutotile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The example level with its rules: the cells are the library's pass, the rest of the file
    // as it was, and a second process writes the same bytes.
    void examplePassAsTheLibrary()
    {
        // Two separate processes write two different outputs; equal bytes show the result does not
        // depend on the run.
        const TToolRun first = runTool({"autotile", exampleLevel, path("a.lev")}, sourceDir);
        QCOMPARE(first.exitCode, 0);
        const TToolRun second = runTool({"autotile", exampleLevel, path("b.lev")}, sourceDir);
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(fileBytes(path("a.lev")), fileBytes(path("b.lev")));

        TLevelDocument before;
        readLevel(exampleLevel, before);
        // Builds the expected pass inside this process from the same rules file, over the 1024 x
        // 1024 rectangle, into a buffer of TTileMap::ByteCount bytes.
        const TAutoTiler tiler(LoadAutoTileRules(exampleRules), exampleRules);
        std::vector<std::uint8_t> cells(TTileMap::ByteCount);
        const TAutoTiler::TCounts counts =
            tiler.run(before.Map().data(), QRect(0, 0, 1024, 1024), cells.data());
        // Both counts must be above zero, so the printed line checks two numbers that actually
        // vary.
        QVERIFY(counts.changed > 0 && counts.unmatched > 0);
        QCOMPARE(first.out, QStringLiteral("%1 cells changed, %2 unmatched\n")
                                .arg(counts.changed)
                                .arg(counts.unmatched)
                                .toUtf8());
        TLevelDocument after;
        readLevel(path("a.lev"), after);
        // The written map must match the expected cells over the buffer's whole length; the object
        // list count and the tile bitmap name show that the rest of the level is kept.
        QVERIFY(std::equal(cells.begin(), cells.end(), after.Map().data()));
        QCOMPARE(after.ObjectListCount(), before.ObjectListCount());
        QCOMPARE(QByteArray(after.Header().TileBitmapFile),
                 QByteArray(before.Header().TileBitmapFile));
    }

    // Only the region's cells change; the rules are read beside the bitmap where the level
    // finds it (its own folder here), or from --rules.
    void regionAndRulesFile()
    {
        // The level's bitmap lies in an examples folder beside the copy, with a rule whose pattern
        // "*" maps every cell to tile 7. The tool runs from an unrelated folder, so the rules can
        // only be found through the level's location.
        QDir().mkpath(path("beside/examples"));
        QFile::copy(exampleLevel, path("beside/level.lev"));
        QFile::copy(sourceDir + "/examples/tiles.bmp", path("beside/examples/tiles.bmp"));
        QVERIFY(writeFileBytes(path("beside/examples/tiles.bmp.rules.json"),
                               "{\"rules\": [{\"pattern\": [\"*\"], \"tiles\": 7}]}"));
        QDir().mkpath(path("elsewhere"));
        const TToolRun run =
            runTool({"autotile", "--region", "2,3,4,5", path("beside/level.lev"), path("out.lev")},
                    path("elsewhere"));
        QCOMPARE(run.exitCode, 0);
        // The region 2,3,4,5 covers x 2..5 and y 3..7, so 4 x 5 = 20 cells are changed, and the
        // catch-all pattern matches all of them.
        QCOMPARE(run.out, QByteArray("20 cells changed, 0 unmatched\n"));
        TLevelDocument before;
        readLevel(exampleLevel, before);
        TLevelDocument after;
        readLevel(path("out.lev"), after);
        // Only the top-left 40 x 20 cells are compared: inside the rectangle each must be 7,
        // outside it each must equal the source level.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                QCOMPARE(after.Cell(x, y),
                         QRect(2, 3, 4, 5).contains(x, y) ? 7 : before.Cell(x, y));

        // A second rules file given with the --rules= form takes the place of the rules beside the
        // bitmap; the 1 x 1 region at 0,0 allows at most one changed cell.
        QVERIFY(writeFileBytes(path("other.json"),
                               "{\"rules\": [{\"pattern\": [\"*\"], \"tiles\": 9}]}"));
        QCOMPARE(runTool({"autotile", "--rules=" + path("other.json"), "--region=0,0,1,1",
                          exampleLevel, path("out.lev")})
                     .out,
                 QByteArray("1 cells changed, 0 unmatched\n"));
    }

    // A rules file or level that cannot be read: status 1, the file and place named, nothing
    // written. Wrong usage: status 2.
    void failures_data()
    {
        QTest::addColumn<QByteArray>("rules"); // empty: no rules file given
        QTest::addColumn<QStringList>("args"); // before IN and OUT, or instead of them with "-"
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // The text is 11 characters long, so the parse error is placed at column 12, just past its
        // end.
        QTest::newRow("rules file does not parse")
            << QByteArray("{\"rules\": [") << QStringList() << 1 << "rules.json: line 1, column 12";
        QTest::newRow("unknown class")
            << QByteArray("{\"rules\": [{\"name\": \"a\", \"pattern\": [\"lava\"], \"tiles\": 1}]}")
            << QStringList() << 1
            << "rules.json: rule 1 (\"a\"), pattern row 1, column 1: unknown class";
        QTest::newRow("pattern of the wrong shape")
            << QByteArray("{\"rules\": [{\"pattern\": [\"* *\", \"* *\"], \"tiles\": 1}]}")
            << QStringList() << 1 << "rules.json: rule 1, pattern: ";
        // No rules text, so failures() adds no --rules of its own; this row's own --rules names a
        // file that is not in the temporary folder.
        QTest::newRow("no rules file")
            << QByteArray() << QStringList{"--rules", "missing.json"} << 1 << "Cannot open file";
        // The leading "-" makes failures() use the rest as the whole argument list; short.lev is
        // the five-byte file "LEVEL" written in every row's folder.
        QTest::newRow("level unreadable")
            << QByteArray("{\"rules\": []}") << QStringList{"-", "short.lev", "out.lev"} << 1
            << "short.lev";
        QTest::newRow("one file") << QByteArray() << QStringList{"-", "a.lev"} << 2
                                  << "2 file names";
        QTest::newRow("unknown option") << QByteArray() << QStringList{"--all"} << 2 << "--all";
        QTest::newRow("region without value")
            << QByteArray() << QStringList{"-", "--region"} << 2 << "takes a value";
        // The map is 1024 cells wide, as the full pass above shows, so a region starting at x 1024
        // lies wholly outside it.
        QTest::newRow("region outside the map")
            << QByteArray() << QStringList{"--region", "1024,0,5,5"} << 2 << "outside the map";
        QTest::newRow("not a level")
            << QByteArray() << QStringList{"-", "a.tmx", "b.lev"} << 2 << ".lev files";
    }
    // Each row gets a fresh temporary folder holding short.lev, plus rules.json when the row has
    // rules text. Unless args begins with "-", the example level and out.lev follow the args.
    // Every failure must leave standard output empty and no out.lev behind.
    void failures()
    {
        QFETCH(QByteArray, rules);
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(writeFileBytes(dir.filePath("short.lev"), "LEVEL"));
        QStringList command{"autotile"};
        if (!rules.isEmpty()) {
            QVERIFY(writeFileBytes(dir.filePath("rules.json"), rules));
            command << "--rules"
                    << "rules.json";
        }
        if (args.value(0) == "-")
            command += args.mid(1);
        else
            command << args << exampleLevel << "out.lev";
        const TToolRun run = runTool(command, dir.path());
        QCOMPARE(run.exitCode, status);
        QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
        QVERIFY(run.out.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath("out.lev")));
    }

    void helpNamesAutotile()
    {
        // The usage line is checked with its two leading spaces and its newline, so a change to
        // the help layout fails here.
        const TToolRun run = runTool({"--help"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains("  autotile [--rules FILE] [--region X,Y,W,H] IN.lev OUT.lev\n"));
    }

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
};

QTEST_GUILESS_MAIN(TestAutotile)
#include "tst_Autotile.moc"
