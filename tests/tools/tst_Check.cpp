/*
 * Runs the tool's check command on prepared level fixtures and checks what it reports. In text
 * mode each issue is one line of the form file, kind, place and message, joined by ": ". With
 * --json the tool prints one JSON object per file. A data table maps each fixture to the kinds and
 * places it should report and to the exit status: 0 for a clean level and 1 when issues are found.
 * Usage errors and unreadable levels end with status 2, yet the other levels named are still
 * checked.
 */
#include "ToolRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// ORDELIN_TEST_DATA is a string literal macro, so the fixture folder's path is joined at compile
// time.
QString checkFixtures()
{
    return QStringLiteral(ORDELIN_TEST_DATA "/check");
}

} // namespace

class TestCheck : public QObject
{
    Q_OBJECT

private slots:
    void eachKindItsFixture_data();
    void eachKindItsFixture();
    void jsonOneLinePerFile();
    void unreadableLevelAndUsage_data();
    void unreadableLevelAndUsage();
};

void TestCheck::eachKindItsFixture_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QStringList>("lines"); // kind and place of each line
    QTest::addColumn<int>("status");

    QTest::newRow("clean") << "clean.lev" << QStringList{} << 0;
    // Places name an object by its index, cells as an x,y,w,h rectangle, or the whole level as
    // level.
    QTest::newRow("object-outside-map")
        << "object-outside-map.lev" << QStringList{"object-outside-map: object 0"} << 1;
    QTest::newRow("object-outside-extent")
        << "object-outside-extent.lev" << QStringList{"object-outside-extent: object 0"} << 1;
    QTest::newRow("unknown-type") << "unknown-type.lev" << QStringList{"unknown-type: object 0"}
                                  << 1;
    QTest::newRow("duplicate-object")
        << "duplicate-object.lev" << QStringList{"duplicate-object: object 2"} << 1;
    QTest::newRow("tile-outside-bitmap")
        << "tile-outside-bitmap.lev" << QStringList{"tile-outside-bitmap: cells 1,0,2,2"} << 1;
    // One fixture with two issues of the same kind; the ordered QCOMPARE below requires them in
    // object order.
    QTest::newRow("param-outside-schema")
        << "param-outside-schema.lev"
        << QStringList{"param-outside-schema: object 0", "param-outside-schema: object 1"} << 1;
    QTest::newRow("missing-tile-bitmap")
        << "missing-tile-bitmap.lev" << QStringList{"missing-tile-bitmap: level"} << 1;
    QTest::newRow("missing-catalogue")
        << "missing-catalogue.lev" << QStringList{"missing-catalogue: level"} << 1;
}

void TestCheck::eachKindItsFixture()
{
    QFETCH(QString, level);
    QFETCH(QStringList, lines);
    QFETCH(int, status);
    // Run from elsewhere: the names the level holds are found beside it.
    QTemporaryDir elsewhere;
    const QString path = checkFixtures() + QLatin1Char('/') + level;
    const TToolRun run = runTool({QStringLiteral("check"), path}, elsewhere.path());
    QCOMPARE(run.exitCode, status);
    // A level that can be read writes nothing to standard error, even when it has issues.
    QCOMPARE(run.err, QByteArray());
    QStringList got;
    // Only kind and place are collected, so the wording of messages may change without failing
    // this test; splitting on ": " may give more than three parts when a message holds that
    // separator, hence the >= 3.
    for (const QByteArray& line : run.out.split('\n')) {
        if (line.isEmpty())
            continue;
        const QString text = QString::fromUtf8(line);
        QVERIFY2(text.startsWith(path + QStringLiteral(": ")), qPrintable(text));
        // FILE: KIND: PLACE: MESSAGE
        const QStringList parts = text.mid(path.size() + 2).split(QStringLiteral(": "));
        QVERIFY2(parts.size() >= 3 && !parts[2].isEmpty(), qPrintable(text));
        got.append(parts[0] + QStringLiteral(": ") + parts[1]);
    }
    QCOMPARE(got, lines);
}

void TestCheck::jsonOneLinePerFile()
{
    // Run inside the fixture folder, so the relative names come back unchanged in each object's
    // file field.
    const TToolRun run =
        runTool({QStringLiteral("check"), QStringLiteral("--json"), QStringLiteral("clean.lev"),
                 QStringLiteral("duplicate-object.lev"), QStringLiteral("tile-outside-bitmap.lev")},
                checkFixtures());
    QCOMPARE(run.exitCode, 1);
    // Three lines, one per file in argument order, including the clean file with an empty issues
    // array.
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    QList<QJsonObject> files;
    for (const QByteArray& line : lines) {
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(line, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        files.append(json.object());
    }
    QCOMPARE(files[0].value("file").toString(), QStringLiteral("clean.lev"));
    QCOMPARE(files[0].value("issues").toArray().size(), 0);

    const QJsonArray duplicates = files[1].value("issues").toArray();
    QCOMPARE(duplicates.size(), 1);
    const QJsonObject duplicate = duplicates[0].toObject();
    QCOMPARE(duplicate.value("kind").toString(), QStringLiteral("duplicate-object"));
    // The -1 default makes a missing or non-integer object field fail, rather than read as 0 and
    // pass by chance.
    QCOMPARE(duplicate.value("object").toInt(-1), 2);
    // isNull is true only for a value present as JSON null; a missing key reads as undefined, so
    // the field must be written out as null.
    QVERIFY(duplicate.value("cells").isNull());
    QVERIFY(duplicate.value("message").toString().contains(QStringLiteral("object 0")));

    const QJsonObject tiles = files[2].value("issues").toArray()[0].toObject();
    QCOMPARE(tiles.value("kind").toString(), QStringLiteral("tile-outside-bitmap"));
    QVERIFY(tiles.value("object").isNull());
    QCOMPARE(tiles.value("cells").toArray(), (QJsonArray{1, 0, 2, 2}));
    QCOMPARE(tiles.value("message").toString(),
             QStringLiteral("tiles 2, 3 lie outside the tile bitmap (32 x 16 pixels)"));
}

void TestCheck::unreadableLevelAndUsage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("checked"); // files whose lines are printed

    // The other levels are checked all the same, as grep reads on past a missing file.
    QTest::newRow("a level not there")
        << QStringList{"check", "absent.lev", "unknown-type.lev"} << 1;
    // The file exists but cannot be read, so no issue line is printed for it.
    QTest::newRow("a damaged level")
        << QStringList{"check", ORDELIN_TEST_DATA "/level_short_rows.lev"} << 0;
    QTest::newRow("no file") << QStringList{"check"} << 0;
    QTest::newRow("no file, only --json") << QStringList{"check", "--json"} << 0;
    QTest::newRow("unknown option") << QStringList{"check", "--fix", "clean.lev"} << 0;
}

void TestCheck::unreadableLevelAndUsage()
{
    QFETCH(QStringList, args);
    QFETCH(int, checked);
    // Every row ends with status 2; checked counts the lines on standard output, so the absent
    // level adds nothing while unknown-type.lev still adds its one line.
    const TToolRun run = runTool(args, checkFixtures());
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.err.startsWith("ordelin-tool: "));
    QCOMPARE(int(run.out.count('\n')), checked);
}

QTEST_GUILESS_MAIN(TestCheck)
#include "tst_Check.moc"
