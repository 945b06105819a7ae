// Tiled as the oracle for export-tmx: its rasterizer draws the exported tile layer, its editor
// saves the map again. Runs where Tiled is installed (scripts/install-deps --peer).
#include "ToolRun.h"

#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The source folder given by the build; the example-level rows pass it as the tools' current
// folder, while the other rows pass the temporary folder.
const QString sourceDir = QStringLiteral(ORDELIN_SOURCE_DIR);

// A level of 8 x 12 tiles, 9 to a bitmap row, that shows every tile once and some twice.
QByteArray everyTileLevel()
{
    // The header names tiles9.bmp, which both tests write into the temporary folder before the
    // level is imported or exported there.
    QByteArray json = R"({"header": {"tileWidth": 8, "tileHeight": 12, "tilesPerRow": 9,
                                     "tileBitmapFile": "tiles9.bmp"}, "rows": [)";
    // This gives 17 rows of 16 tile numbers, 272 cells in all. Each number is (y * 16 + x * 7) %
    // 256; for example, row 1, column 3 gives 16 + 21 = 37.
    for (int y = 0; y < 17; ++y) {
        // Only the first row opens with a bare bracket, so the rows array stays valid JSON.
        json += y ? ",[" : "[";
        for (int x = 0; x < 16; ++x)
            json += QByteArray::number((y * 16 + x * 7) % 256) + (x < 15 ? "," : "]");
    }
    // Closes the rows array and the outer object.
    return json + "]}";
}

// A tile bitmap of 9 x 29 tiles of 8 x 12 pixels, every pixel its own colour.
QImage tiles9Bitmap()
{
    // The image is 72 x 348 pixels. Pixel (10, 20), for example, is qRgb(30, 20, 200), since 10 *
    // 20 = 200 is below 251.
    QImage image(9 * 8, 29 * 12, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 3, y % 256, (x * y) % 251));
    return image;
}

// The tile layer as the editor's view draws it: the level rendered without its objects.
QImage renderedTiles(const QString& level, const QString& current, const QString& png)
{
    // Rendering with --no-objects matches the rasterizer run with --hide-layer Objects. A failed
    // render yields a null image, which the caller checks.
    const TToolRun run = runTool({"render", "--no-objects", level, png}, current);
    return run.exitCode == 0 ? QImage(png) : QImage();
}

} // namespace

// All rows of both tests write into one temporary folder that lives as long as the test object.
// Each row therefore rewrites the files it depends on instead of trusting earlier rows.
class TestTmxPeer : public QObject
{
    Q_OBJECT

private slots:
    void rasterizerDrawsTheLevelsTiles_data();
    void rasterizerDrawsTheLevelsTiles();
    void roundTripThroughTiled_data();
    void roundTripThroughTiled();

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Makes the level of a row: a file as it stands, or JSON imported into the temporary folder.
    QString levelOf(const QString& level, const QByteArray& json);
};

QString TestTmxPeer::levelOf(const QString& level, const QByteArray& json)
{
    // A row that names a level file uses it as it stands and ignores its JSON.
    if (!level.isEmpty())
        return level;
    // Spaces in the row's tag become hyphens, so the row "every tile" writes every-tile.json and
    // imports it to every-tile.lev. A failed write or import returns an empty name.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
    const QString made = path(tag + ".lev");
    if (!writeFileBytes(path(tag + ".json"), json) ||
        runTool({"import", path(tag + ".json"), made}).exitCode != 0)
        return {};
    return made;
}

void TestTmxPeer::rasterizerDrawsTheLevelsTiles_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("current");
    QTest::newRow("example level")
        << sourceDir + "/examples/level.lev" << QByteArray() << sourceDir;
    QTest::newRow("every tile, 8 x 12 pixels, 9 a row")
        << QString() << everyTileLevel() << m_dir.path();
}

void TestTmxPeer::rasterizerDrawsTheLevelsTiles()
{
    // The test only runs where tmxrasterizer is found on the PATH, and is skipped otherwise.
    const QString rasterizer = QStandardPaths::findExecutable(QStringLiteral("tmxrasterizer"));
    if (rasterizer.isEmpty())
        QSKIP("tmxrasterizer is not installed (scripts/install-deps --peer installs it)");
    QFETCH(QString, level);
    QFETCH(QByteArray, json);
    QFETCH(QString, current);
    QVERIFY(tiles9Bitmap().save(path("tiles9.bmp"), "BMP"));
    level = levelOf(level, json);
    QVERIFY(!level.isEmpty());

    const QString tmx = path("peer/level.tmx");
    const QString png = path("peer/level.png");
    // The export and the rasterizer write into peer/, which has to exist first.
    QDir().mkpath(path("peer"));
    TToolRun run = runTool({"export-tmx", level, tmx}, current);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    run = runProgram(rasterizer, {"--hide-layer", "Objects", tmx, png});
    QVERIFY2(run.exitCode == 0, run.err.constData());

    const QImage expected = renderedTiles(level, current, path("peer/ours.png"));
    QVERIFY(!expected.isNull());
    const QImage drawn(png);
    // Sizes are compared before pixels, so a mismatch is reported plainly instead of as a pixel
    // difference.
    QCOMPARE(drawn.size(), expected.size());
    // Every pixel covered, none see-through.
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            QCOMPARE(qAlpha(drawn.pixel(x, y)), 255);
    // Converting both images to RGB32 compares colours only, whatever format each PNG was loaded
    // in.
    QCOMPARE(drawn.convertToFormat(QImage::Format_RGB32),
             expected.convertToFormat(QImage::Format_RGB32));
}

void TestTmxPeer::roundTripThroughTiled_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("catalogue");
    QTest::newRow("example level")
        << sourceDir + "/examples/level.lev" << QByteArray() << sourceDir << QString();
    QTest::newRow("carried bytes, a missing tile bitmap")
        << fixture("level_carried_bytes.lev") << QByteArray() << m_dir.path()
        << "catalogue_two.lbj";
    QTest::newRow("non-UTF-8 names, fixed sizes")
        << fixture("level_tmx_names.lev") << QByteArray() << m_dir.path() << QString();
    QTest::newRow("every tile") << QString() << everyTileLevel() << m_dir.path() << QString();
}

void TestTmxPeer::roundTripThroughTiled()
{
    const QString tiled = QStandardPaths::findExecutable(QStringLiteral("tiled"));
    if (tiled.isEmpty())
        QSKIP("Tiled is not installed (scripts/install-deps --peer installs it)");
    QFETCH(QString, level);
    QFETCH(QByteArray, json);
    QFETCH(QString, current);
    QFETCH(QString, catalogue);
    QVERIFY(tiles9Bitmap().save(path("tiles9.bmp"), "BMP"));
    // Removing the catalogue means a row without one cannot see the catalogue copied by an earlier
    // row.
    QFile::remove(path("objects.lbj"));
    if (!catalogue.isEmpty())
        QVERIFY(QFile::copy(fixture(catalogue), path("objects.lbj")));
    level = levelOf(level, json);
    QVERIFY(!level.isEmpty());

    const QString exported = path("tiled/exported.tmx");
    const QString saved = path("tiled/saved-by-tiled.tmx");
    const QString back = path("tiled/back.lev");
    const QString resaved = path("tiled/resaved.lev");
    QDir().mkpath(path("tiled"));
    TToolRun run = runTool({"export-tmx", level, exported}, current);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // The old output is removed so the existence check below proves that this run of Tiled wrote
    // it.
    QFile::remove(saved);
    run = runProgram(tiled, {"--export-map", "tmx", exported, saved});
    QVERIFY2(run.exitCode == 0 && QFile::exists(saved), run.err.constData());
    // The file Tiled saved must differ from the export, so the import reads Tiled's own writing
    // rather than a copy of the exported file.
    QVERIFY(fileBytes(saved) != fileBytes(exported));
    run = runTool({"import-tmx", saved, back}, current);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // The round trip is compared with the tool's own resave of the level, not with the level
    // file's original bytes.
    QCOMPARE(runTool({"resave", level, resaved}, current).exitCode, 0);
    QCOMPARE(fileBytes(back), fileBytes(resaved));
}

QTEST_MAIN(TestTmxPeer)
#include "tst_TmxPeer.moc"
