// convert, run as a user runs it: between any two level formats, the same files and the same
// failures as the command made for that pair.
#include "ToolRun.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The root of the source tree, taken from a build definition; rows that run from there find the
// examples' own files.
const QString sourceDir = QStringLiteral(ORDELIN_SOURCE_DIR);

} // namespace

class TestConvert : public QObject
{
    Q_OBJECT

private slots:
    void convertIsTheCommandForItsPair_data();
    void convertIsTheCommandForItsPair();
    void conversionsChainAsTheLevelFile_data();
    void conversionsChainAsTheLevelFile();
    void wrongUsage_data();
    void wrongUsage();
    void helpNamesConvert();

private:
    // One temporary folder for all tests; folder() creates a subfolder, parents included, and
    // returns its path, and rows name their subfolders after the data tag so they do not collide.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString folder(const QString& name) const
    {
        const QString made = path(name);
        QDir().mkpath(made);
        return made;
    }
};

void TestConvert::convertIsTheCommandForItsPair_data()
{
    // command is the single-pair command that convert must match; fromSourceDir runs both in the
    // source tree, where the level's names resolve, otherwise in a fresh folder of this row.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("inputText");
    QTest::addColumn<QString>("convertOutput");
    QTest::addColumn<QString>("commandOutput");
    QTest::addColumn<bool>("fromSourceDir");

    const QString example = sourceDir + "/examples/level.lev";
    QTest::newRow("level to map") << "export-tmx" << example << QByteArray() << "level.tmx"
                                  << "level.tmx" << true;
    QTest::newRow("level to map, upper case")
        << "export-tmx" << example << QByteArray() << "LEVEL.TMX"
        << "level.tmx" << true;
    // Run from a fresh folder, so the catalogue the level names is not found; convert must fail or
    // succeed just as export-tmx does.
    QTest::newRow("level to map, its catalogue missing")
        << "export-tmx" << example << QByteArray() << "level.tmx"
        << "level.tmx" << false;
    QTest::newRow("map to level") << "import-tmx" << fixture("tmx_csv.tmx") << QByteArray()
                                  << "level.lev"
                                  << "level.lev" << true;
    QTest::newRow("map with a tileset file to level")
        << "import-tmx" << fixture("tmx_external.tmx") << QByteArray() << "level.lev"
        << "level.lev" << true;
    // inputText is written into the work folder under the name in the input column before both
    // runs.
    QTest::newRow("map that does not fit")
        << "import-tmx"
        << "infinite.tmx"
        << QByteArray(R"(<map orientation="orthogonal" infinite="1" width="2" height="2"/>)")
        << "level.lev"
        << "level.lev" << false;
    QTest::newRow("level to JSON")
        << "export" << fixture("level_carried_bytes.lev") << QByteArray() << "level.json"
        << "level.json" << false;
    QTest::newRow("JSON to level")
        << "import" << sourceDir + "/examples/level.json" << QByteArray() << "level.lev"
        << "level.lev" << true;
    QTest::newRow("JSON off the schema")
        << "import"
        << "wide.json" << QByteArray(R"({"header": {"width": "wide"}})") << "level.lev"
        << "level.lev" << false;
    QTest::newRow("level to level")
        << "resave" << fixture("level_tmx_names.lev") << QByteArray() << "level.lev"
        << "level.lev" << false;
    // A missing input: both commands must fail, with the same messages; exit code 1 is among the
    // statuses the slot accepts.
    QTest::newRow("missing level") << "export-tmx"
                                   << "missing.lev" << QByteArray() << "level.tmx"
                                   << "level.tmx" << false;
}

void TestConvert::convertIsTheCommandForItsPair()
{
    QFETCH(QString, command);
    QFETCH(QString, input);
    QFETCH(QByteArray, inputText);
    QFETCH(QString, convertOutput);
    QFETCH(QString, commandOutput);
    QFETCH(bool, fromSourceDir);
    // Spaces in the data tag become dashes, so the tag can name folders.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
    const QString work = fromSourceDir ? sourceDir : folder(tag + "-work");
    // Rows with text write their input into the work folder; other relative names are taken from
    // it, and absolute paths (fixtures, examples) are used as they are.
    if (!inputText.isEmpty()) {
        input = work + "/" + input;
        QVERIFY(writeFileBytes(input, inputText));
    } else if (!input.startsWith('/')) {
        input = work + "/" + input;
    }
    // Two folders at the same depth, so that names relative to them read alike.
    const QString byConvert = folder(tag + "/convert") + "/" + convertOutput;
    const QString byCommand = folder(tag + "/command") + "/" + commandOutput;

    // Both runs use the same working folder and input, so their standard error and output are
    // compared byte for byte.
    const TToolRun converted = runTool({"convert", input, byConvert}, work);
    const TToolRun expected = runTool({command, input, byCommand}, work);
    // Only statuses 0 and 1 are accepted from the single command, so a usage error in a row fails
    // the test instead of passing as a match.
    QVERIFY(expected.exitCode == 0 || expected.exitCode == 1);
    QCOMPARE(converted.exitCode, expected.exitCode);
    QCOMPARE(converted.err, expected.err);
    QCOMPARE(converted.out, expected.out);
    // convert writes a file exactly when the command succeeds; the byte comparison that follows
    // then covers both outcomes.
    QCOMPARE(QFile::exists(byConvert), expected.exitCode == 0);
    QCOMPARE(fileBytes(byConvert), fileBytes(byCommand));
    // A successful run must write something, so two empty outputs cannot pass as equal.
    if (expected.exitCode == 0)
        QVERIFY(!fileBytes(byConvert).isEmpty());
}

void TestConvert::conversionsChainAsTheLevelFile_data()
{
    QTest::addColumn<QString>("input");
    // Extensions of the intermediate files, converted through in this order.
    QTest::addColumn<QStringList>("through");
    QTest::addColumn<QString>("command");
    QTest::newRow("JSON through a map")
        << sourceDir + "/examples/level.json" << QStringList{"tmx"} << "import";
    QTest::newRow("map through JSON")
        << fixture("tmx_zlib.tmx") << QStringList{"json"} << "import-tmx";
    QTest::newRow("level through JSON and a map")
        << sourceDir + "/examples/level.lev" << QStringList{"json", "tmx"} << "resave";
    // JSON keeps the names but not the bytes behind them, which this level holds.
    QTest::newRow("level with name fields through two maps")
        << fixture("level_tmx_names.lev") << QStringList{"tmx", "tmx"} << "resave";
    // A relative input, so the slot writes it as a minimal JSON level: two rows of different
    // lengths and nothing else.
    QTest::newRow("a JSON level without sides or metrics")
        << "bare.json" << QStringList{"tmx", "json"} << "import";
}

void TestConvert::conversionsChainAsTheLevelFile()
{
    QFETCH(QString, input);
    QFETCH(QStringList, through);
    QFETCH(QString, command);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
    // Each row works in its own folder named after its tag, and relative input names are resolved
    // inside it.
    const QString work = folder(tag);
    if (!input.startsWith('/')) {
        input = work + "/" + input;
        QVERIFY(writeFileBytes(input, R"({"rows": [[0, 0, 5], [0, 7]]})"));
    }
    // A copy of the examples' files where the levels name them, for the maps' images.
    QVERIFY(QDir().mkpath(work + "/examples"));
    QVERIFY(QFile::copy(sourceDir + "/examples/tiles.bmp", work + "/examples/tiles.bmp"));
    QVERIFY(QFile::copy(sourceDir + "/examples/objects.lbj", work + "/examples/objects.lbj"));

    // Each step converts the last file into stepN with the next extension; for "level through JSON
    // and a map" that is level.lev, step0.json, step1.tmx, then chained.lev, whose bytes must
    // equal what resave makes from level.lev.
    QString last = input;
    for (qsizetype i = 0; i < through.size(); ++i) {
        const QString next = work + QStringLiteral("/step%1.").arg(i) + through[i];
        const TToolRun run = runTool({"convert", last, next}, work);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        last = next;
    }
    const TToolRun chained = runTool({"convert", last, work + "/chained.lev"}, work);
    QVERIFY2(chained.exitCode == 0, chained.err.constData());
    const TToolRun direct = runTool({command, input, work + "/direct.lev"}, work);
    QVERIFY2(direct.exitCode == 0, direct.err.constData());
    QCOMPARE(fileBytes(work + "/chained.lev"), fileBytes(work + "/direct.lev"));
}

void TestConvert::wrongUsage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("err");
    // An existing level, so the only fault left in each row is the one it tests.
    const QString level = fixture("level_zero_metrics.lev");
    QTest::newRow("unknown input format")
        << QStringList{"convert", "level.txt", "out.lev"}
        << QByteArray("level.txt is not a level file of a known format (.lev, .tmx, .json)");
    QTest::newRow("a catalogue")
        << QStringList{"convert", level, "objects.lbj"}
        << QByteArray("objects.lbj is not a level file of a known format (.lev, .tmx, .json)");
    QTest::newRow("no extension") << QStringList{"convert", level, "json"}
                                  << QByteArray("json is not a level file of a known format");
    QTest::newRow("one name") << QStringList{"convert", level}
                              << QByteArray("convert takes 2 file names");
    QTest::newRow("an option of render") << QStringList{"convert", "--grid", level, "out.tmx"}
                                         << QByteArray("--grid is an option of render");
}

void TestConvert::wrongUsage()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, err);
    // A fresh, empty folder per row is both the working folder and the place checked for stray
    // files.
    const QString work = folder(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
    const TToolRun run = runTool(args, work);
    QCOMPARE(run.exitCode, 2);
    // The message starts with the program prefix and the fault, and its last line is the help
    // hint.
    QVERIFY2(run.err.startsWith("ordelin-tool: " + err), run.err.constData());
    QVERIFY(run.err.endsWith("\nTry 'ordelin-tool --help'.\n"));
    QVERIFY(run.out.isEmpty());
    // The folder must stay empty: a usage error creates no file at all.
    QCOMPARE(QDir(work).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestConvert::helpNamesConvert()
{
    // Help must list convert and the three extensions it accepts.
    const TToolRun help = runTool({"--help"});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.contains("\n  convert IN OUT "));
    QVERIFY(help.out.contains(".lev, .tmx, .json\n"));
}

QTEST_GUILESS_MAIN(TestConvert)
#include "tst_Convert.moc"
