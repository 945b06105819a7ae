// ordelin-tool replace, run as a user would: levels built with import, replaced, read back
// with export.
#include "ToolRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// Each test runs ordelin-tool as a separate process through runTool and judges it only by its exit
// code, its output and the files it leaves in the temporary folder.
class TestReplace : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before every test function and again before every data row, so each row
    // builds its levels in a folder of its own.
    void init();
    void replacesOnSeveralLevels_data();
    void replacesOnSeveralLevels();
    void refusesADamagedTable_data();
    void refusesADamagedTable();
    void refusesWrongUsage_data();
    void refusesWrongUsage();

private:
    // All names handed to the tool are built here, so they are absolute and do not depend on the
    // tool's working folder.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // A level of these rows (tile numbers, space-separated) and objects (type, x, y).
    void makeLevel(const QString& name, const QStringList& rows, const QList<QList<int>>& objects);
    // The level's rows and object types, as export writes them.
    QStringList rowsOf(const QString& name, QList<int>* types = nullptr);
    // Held by pointer so that init can swap in a new folder; the old one is destroyed with it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestReplace::init()
{
    // Assigning destroys the previous QTemporaryDir, which by default removes its folder and
    // contents. A row therefore never finds another row's in.lev, out.lev or table files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Writes name.json and has the tool's own import turn it into the level file. The header gives 16
// × 16 pixel tiles, 4 per row. Every object gets param 5, which rowsOf checks afterwards to prove
// that replace changed nothing but the type.
void TestReplace::makeLevel(const QString& name, const QStringList& rows,
                            const QList<QList<int>>& objects)
{
    QJsonArray rowArray;
    for (const QString& row : rows) {
        QJsonArray cells;
        // Cells are split on single spaces, and toInt turns anything that is not a number into 0.
        // For example, "1 2 3" becomes [1, 2, 3].
        for (const QString& cell : row.split(' '))
            cells.append(cell.toInt());
        rowArray.append(cells);
    }
    QJsonArray objectArray;
    for (const QList<int>& o : objects)
        objectArray.append(QJsonObject{{"type", o[0]}, {"param", 5}, {"x", o[1]}, {"y", o[2]}});
    const QJsonObject level{
        {"header", QJsonObject{{"tileWidth", 16}, {"tileHeight", 16}, {"tilesPerRow", 4}}},
        {"rows", rowArray},
        {"objects", objectArray}};
    // A failed QVERIFY here returns only from this helper. The test is already marked failed, but
    // the caller goes on.
    QVERIFY(writeFileBytes(path(name + ".json"), QJsonDocument(level).toJson()));
    const TToolRun run = runTool({"import", path(name + ".json"), path(name)});
    QVERIFY2(run.exitCode == 0, run.err.constData());
}

// Reads the level back through the tool's export rather than by its bytes, so the check does not
// depend on the level file's layout.
QStringList TestReplace::rowsOf(const QString& name, QList<int>* types)
{
    const TToolRun run = runTool({"export", path(name), path(name + ".out.json")});
    // On a failed export the only "row" is the tool's error text, so the caller's QCOMPARE fails
    // and shows that message.
    if (run.exitCode != 0)
        return {QString::fromUtf8(run.err)};
    // A const QJsonObject's operator[] returns a value; a missing "rows" or "objects" key gives an
    // empty array, not an error.
    const QJsonObject level = QJsonDocument::fromJson(fileBytes(path(name + ".out.json"))).object();
    QStringList rows;
    for (const QJsonValue& row : level["rows"].toArray()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells.append(QString::number(cell.toInt()));
        rows.append(cells.join(' '));
    }
    if (types)
        for (const QJsonValue& object : level["objects"].toArray()) {
            types->append(object["type"].toInt());
            // Only the type changes.
            if (object["param"].toInt() != 5)
                types->append(-999);
        }
    return rows;
}

// Empty tiles or types bytes mean that option is not passed at all, and an empty region means none
// is given. inPlace names the input level as the output too. printed is the exact text expected on
// standard output.
void TestReplace::replacesOnSeveralLevels_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<QList<int>>>("objects");
    QTest::addColumn<QByteArray>("tiles");
    QTest::addColumn<QByteArray>("types");
    QTest::addColumn<QString>("region");
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<QStringList>("expectedRows");
    QTest::addColumn<QList<int>>("expectedTypes");
    QTest::addColumn<QByteArray>("printed");

    // The table maps 1 to 2 and 2 to 1. It is applied once per cell, not chained, so the four
    // cells holding 1 or 2 swap, and 3 and 0 stay. That gives the count of 4.
    QTest::newRow("tiles swapped") << QStringList{"1 2 3", "2 1 0"} << QList<QList<int>>{{7, 0, 0}}
                                   << QByteArray("1\t2\n2\t1\n") << QByteArray() << QString()
                                   << false << QStringList{"2 1 3", "1 2 0"} << QList<int>{7}
                                   << QByteArray("4 cells and 0 objects changed\n");
    // Type 3 has no entry and stays; the two 1s and the 2 change, giving 3 objects. The output
    // path is the input path.
    QTest::newRow("types swapped, in place")
        << QStringList{"5"} << QList<QList<int>>{{1, 0, 0}, {2, 16, 0}, {3, 32, 0}, {1, 48, 0}}
        << QByteArray() << QByteArray("1\t2\n2\t1\n") << QString() << true << QStringList{"5"}
        << QList<int>{2, 1, 3, 2} << QByteArray("0 cells and 3 objects changed\n");
    // Region 1,1,3,5 covers columns 1 to 3 and rows from 1 on, cut to the level's three rows: 2 ×
    // 3 = 6 cells. Objects count as inside by pixel position at 16 pixels a tile. So (16,16) and
    // (63,40) change, while (0,0) and (64,16) lie just outside. A negative type is accepted as a
    // replacement.
    QTest::newRow("both, within a region")
        << QStringList{"1 1 1 1", "1 1 1 1", "1 1 1 1"}
        << QList<QList<int>>{{4, 0, 0}, {4, 16, 16}, {4, 63, 40}, {4, 64, 16}}
        << QByteArray("1\t9\n") << QByteArray("4\t-4\n") << QStringLiteral("1,1,3,5") << false
        << QStringList{"1 1 1 1", "1 9 9 9", "1 9 9 9"} << QList<int>{4, -4, -4, 4}
        << QByteArray("6 cells and 2 objects changed\n");
    // Checks the singular wording "1 cell" and "1 object" when exactly one of each changes.
    QTest::newRow("one cell, one object, in place")
        << QStringList{"0 0", "0 3"} << QList<QList<int>>{{8, 0, 0}} << QByteArray("3\t0\n")
        << QByteArray("8\t9\n") << QString() << true << QStringList{"0 0", "0 0"} << QList<int>{9}
        << QByteArray("1 cell and 1 object changed\n");
    // A table whose tile 7 never occurs still succeeds and reports zero changes.
    QTest::newRow("nothing to change")
        << QStringList{"1 2"} << QList<QList<int>>{} << QByteArray("7\t8\n") << QByteArray()
        << QString() << false << QStringList{"1 2"} << QList<int>{}
        << QByteArray("0 cells and 0 objects changed\n");
}

void TestReplace::replacesOnSeveralLevels()
{
    QFETCH(QStringList, rows);
    QFETCH(QList<QList<int>>, objects);
    QFETCH(QByteArray, tiles);
    QFETCH(QByteArray, types);
    QFETCH(QString, region);
    QFETCH(bool, inPlace);
    QFETCH(QStringList, expectedRows);
    QFETCH(QList<int>, expectedTypes);
    QFETCH(QByteArray, printed);

    makeLevel("in.lev", rows, objects);
    QStringList args{"replace"};
    if (!tiles.isEmpty()) {
        QVERIFY(writeFileBytes(path("tiles.tsv"), tiles));
        args << "--tiles" << path("tiles.tsv");
    }
    if (!types.isEmpty()) {
        QVERIFY(writeFileBytes(path("types.tsv"), types));
        // Tiles use the separate-value form and types the "--types=" form, so both option
        // spellings are exercised.
        args << "--types=" + path("types.tsv");
    }
    if (!region.isEmpty())
        args << "--region" << region;
    const QString out = inPlace ? "in.lev" : "out.lev";
    args << path("in.lev") << path(out);
    // Taken before the run, so that a run writing elsewhere can be shown to leave the input byte
    // for byte unchanged.
    const QByteArray original = fileBytes(path("in.lev"));
    const TToolRun run = runTool(args);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.out, printed);
    QList<int> typesAfter;
    // The rows as far as the expected ones reach; a save stores at least 2 x 2 cells.
    QStringList rowsAfter = rowsOf(out, &typesAfter);
    // expectedRows is never empty in the data. Its first row gives how many leading cells of each
    // exported row are compared; for the "5" row, only one cell is compared.
    const qsizetype width = expectedRows.first().split(' ').size();
    for (QString& row : rowsAfter)
        row = row.split(' ').mid(0, width).join(' ');
    QCOMPARE(rowsAfter.mid(0, expectedRows.size()), expectedRows);
    QCOMPARE(typesAfter, expectedTypes);
    if (!inPlace)
        QCOMPARE(fileBytes(path("in.lev")), original);
    // A safe save leaves no temporary file beside the level.
    for (const QString& name : QDir(m_dir->path()).entryList(QDir::Files))
        QVERIFY2(!name.startsWith(".ordelin-save"), qPrintable(name));
}

void TestReplace::refusesADamagedTable_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QByteArray>("named");

    // 300 does not fit the byte a tile number takes.
    QTest::newRow("tile past 255")
        << "--tiles" << QByteArray("1\t2\n3\t300\n") << QByteArray("line 2");
    QTest::newRow("tile given twice")
        << "--tiles" << QByteArray("1\t2\n\n1\t3\n") << QByteArray("line 3: 1 is replaced twice");
    QTest::newRow("type not a number") << "--types" << QByteArray("x\t2\n") << QByteArray("line 1");
    // The second line separates its two numbers with a space instead of a tab.
    QTest::newRow("no tab") << "--types" << QByteArray("1\t2\n4 5\n") << QByteArray("line 2");
}

void TestReplace::refusesADamagedTable()
{
    QFETCH(QString, option);
    QFETCH(QByteArray, table);
    QFETCH(QByteArray, named);
    makeLevel("in.lev", {"1 2"}, {{1, 0, 0}});
    const QByteArray original = fileBytes(path("in.lev"));
    QVERIFY(writeFileBytes(path("table.tsv"), table));
    // The same damaged table is tried once with a separate output and once in place. Either way
    // the exit code is 1, nothing is printed, no out.lev appears and in.lev keeps its bytes.
    for (const QString& out : {QStringLiteral("out.lev"), QStringLiteral("in.lev")}) {
        const TToolRun run =
            runTool({"replace", option, path("table.tsv"), path("in.lev"), path(out)});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("table.tsv: " + named), run.err.constData());
        QVERIFY(run.out.isEmpty());
        QVERIFY(!QFile::exists(path("out.lev")));
        QCOMPARE(fileBytes(path("in.lev")), original);
    }
    // A table that cannot be read is a file error too; so is a level that cannot.
    QCOMPARE(
        runTool({"replace", option, path("none.tsv"), path("in.lev"), path("out.lev")}).exitCode,
        1);
    // A readable table again, so that the next failure can only come from the missing level.
    QVERIFY(writeFileBytes(path("table.tsv"), "1\t2\n"));
    QCOMPARE(
        runTool({"replace", option, path("table.tsv"), path("none.lev"), path("out.lev")}).exitCode,
        1);
    QVERIFY(!QFile::exists(path("out.lev")));
}

// Every row must end with exit code 2 and the help hint, which is kept apart from the file errors'
// code 1. The names are relative and resolve in the temporary folder.
void TestReplace::refusesWrongUsage_data()
{
    QTest::addColumn<QStringList>("args");

    // Neither --tiles nor --types is given.
    QTest::newRow("no table") << QStringList{"in.lev", "out.lev"};
    QTest::newRow("one file") << QStringList{"--tiles", "t.tsv", "in.lev"};
    QTest::newRow("three files") << QStringList{"--tiles", "t.tsv", "in.lev", "a.lev", "b.lev"};
    // The output name does not end in .lev.
    QTest::newRow("not a level") << QStringList{"--tiles", "t.tsv", "in.lev", "out.json"};
    // "--tile" is one letter short of a known option.
    QTest::newRow("unknown option") << QStringList{"--tile", "t.tsv", "in.lev", "out.lev"};
    QTest::newRow("table given twice")
        << QStringList{"--tiles", "t.tsv", "--tiles=t.tsv", "in.lev", "out.lev"};
    // --tiles comes last with no value after it.
    QTest::newRow("no value") << QStringList{"in.lev", "out.lev", "--tiles"};
    QTest::newRow("region of three numbers")
        << QStringList{"--tiles", "t.tsv", "--region", "1,2,3", "in.lev", "out.lev"};
    QTest::newRow("empty region") << QStringList{"--tiles", "t.tsv",  "--region",
                                                 "0,0,0,4", "in.lev", "out.lev"};
    // The level built for these rows is one row of two cells, so a region starting at 1024 lies
    // wholly outside it.
    QTest::newRow("region off the map")
        << QStringList{"--tiles", "t.tsv", "--region", "1024,0,5,5", "in.lev", "out.lev"};
}

void TestReplace::refusesWrongUsage()
{
    QFETCH(QStringList, args);
    makeLevel("in.lev", {"1 2"}, {});
    QVERIFY(writeFileBytes(path("t.tsv"), "1\t2\n"));
    // The working folder is the temporary one, so the relative names in the rows find in.lev and
    // t.tsv there.
    const TToolRun run = runTool(QStringList{"replace"} + args, m_dir->path());
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains("Try 'ordelin-tool --help'"), run.err.constData());
    QVERIFY(!QFile::exists(path("out.lev")));
}

QTEST_GUILESS_MAIN(TestReplace)
#include "tst_Replace.moc"
