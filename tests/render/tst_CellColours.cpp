/*
 * Checks TCellColours, which keeps an RGB32 image of MapColumns x MapRows with one pixel per map
 * cell, coloured with the rounded mean of that cell's tile. Each colour is checked against a
 * direct pixel sum, against reducedImage and against TReducedTiles at 1/16. update must redraw
 * only when the tile bitmap or metrics change. cellsChanged and levelReset must keep the image
 * equal to a fresh one, and calls made before the first update must leave it black. QSignalBlocker
 * lets cells change unreported, so only the reports the test makes reach the object.
 */
#include "CellColours.h"
#include "LevelDocument.h"
#include "ReducedTiles.h"
#include "RenderFixture.h"
#include "TileSet.h"

#include <QRandomGenerator>
#include <QSignalBlocker>
#include <QTest>
#include <algorithm>

namespace {

// The mean of tile n's pixels, counting those past the bitmap's edge as black.
QRgb tileMean(const TTileSet& tiles, int n)
{
    const QRect rect = tiles.TileSourceRect(n);
    const QRect inside = rect.intersected(tiles.TileBitmap.rect());
    quint64 sum[3] = {0, 0, 0};
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = tiles.TileBitmap.pixel(x, y);
            sum[0] += quint64(qRed(p));
            sum[1] += quint64(qGreen(p));
            sum[2] += quint64(qBlue(p));
        }
    const quint64 count = quint64(rect.width()) * quint64(rect.height());
    // Rounds to nearest by adding half the count before dividing. For a 16 x 16 tile whose red sum
    // is 1000, the mean is (1000 + 128) / 256 = 4, where plain division would give 3.
    const auto mean = [count](quint64 s) { return int((s + count / 2) / count); };
    return qRgb(mean(sum[0]), mean(sum[1]), mean(sum[2]));
}

// Every tile number along each row, shifted from row to row.
void fillPattern(TLevelDocument& document, int shift = 0)
{
    // Writes whole rows through raw row pointers, then reports the whole map once. The uint8_t
    // cast wraps values past 255, so every tile number shows up. Cell (2, 1) with shift 0 gets
    // tile 5.
    TCellEdit edit(document);
    for (int y = 0; y < MapRows; ++y) {
        std::uint8_t* row = edit.row(y);
        for (int x = 0; x < MapColumns; ++x)
            row[x] = std::uint8_t(x + 3 * y + shift);
    }
    edit.touch(QRect(0, 0, MapColumns, MapRows));
}

// A picture built from scratch by a new object: the reference every incremental update is compared
// with.
QImage freshPicture(const TLevelDocument& document, const TTileSet& tiles)
{
    TCellColours colours;
    colours.update(document, tiles);
    return colours.image();
}

} // namespace

class CellColoursTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void eachCellShowsItsTilesMean_data();
    void eachCellShowsItsTilesMean();
    void agreesWithReducedTilesAtOneSixteenth_data();
    void agreesWithReducedTilesAtOneSixteenth();
    void updateRedrawsOnlyForOtherTiles_data();
    void updateRedrawsOnlyForOtherTiles();
    void changedCellsMatchAFreshPicture_data();
    void changedCellsMatchAFreshPicture();
    void changedCellsWriteOnlyTheirPixels();
    void levelResetRedrawsEveryCell();
    void changesBeforeTheFirstUpdateAreHarmless();
};

void CellColoursTest::eachCellShowsItsTilesMean_data()
{
    QTest::addColumn<int>("tileWidth");
    QTest::addColumn<int>("tileHeight");
    QTest::addColumn<int>("tilesPerRow");
    QTest::addColumn<QSize>("bitmapSize"); // empty: no bitmap loaded
    QTest::newRow("16 x 16") << 16 << 16 << 4 << QSize(64, 1024);
    // 256 tiles at 3 per row need 86 rows of 8 pixels, which gives the 96 x 688 bitmap.
    QTest::newRow("32 x 8, wider than high") << 32 << 8 << 3 << QSize(96, 688);
    QTest::newRow("8 x 24, higher than wide") << 8 << 24 << 5 << QSize(40, 1248);
    QTest::newRow("12 x 12, not a power of two") << 12 << 12 << 4 << QSize(48, 768);
    // Tile 3 and tiles 248..251 lose part of themselves, 252..255 lie wholly past the bitmap.
    QTest::newRow("cut by the right and bottom edges") << 16 << 16 << 4 << QSize(56, 1000);
    QTest::newRow("no bitmap") << 16 << 16 << 4 << QSize();
    // With zeros acting as 1, each tile is one pixel in a one-pixel column. The 200-row bitmap
    // then leaves tiles 200 to 255 outside it, so those come out black.
    QTest::newRow("metrics of 0 act as 1") << 0 << 0 << 0 << QSize(1, 200);
}

void CellColoursTest::eachCellShowsItsTilesMean()
{
    QFETCH(int, tileWidth);
    QFETCH(int, tileHeight);
    QFETCH(int, tilesPerRow);
    QFETCH(QSize, bitmapSize);
    TTileSet tiles;
    tiles.setMetrics({tileWidth, tileHeight, tilesPerRow});
    if (!bitmapSize.isEmpty())
        tiles.TileBitmap = randomPixels(bitmapSize, 7);
    TLevelDocument document;
    fillPattern(document);
    TCellColours colours;
    // Not valid until the first update, and that first update must report a redraw by returning
    // true.
    QVERIFY(!colours.isValid());
    QVERIFY(colours.update(document, tiles));
    QVERIFY(colours.isValid());

    const TTileMetrics m = tiles.metrics();
    QRgb means[256];
    for (int n = 0; n < 256; ++n) {
        // Reducing by the larger side of the tile must yield a single pixel. That pixel and the
        // direct mean from tileMean must both equal colourOf(n).
        const QImage reduced = reducedImage(tiles.TileBitmap, tiles.TileSourceRect(n),
                                            std::max(m.TileWidth, m.TileHeight));
        QCOMPARE(reduced.size(), QSize(1, 1));
        QCOMPARE(colours.colourOf(n), reduced.pixel(0, 0));
        means[n] = tileMean(tiles, n);
        QCOMPARE(colours.colourOf(n), means[n]);
    }
    // Built cell by cell from the means, so any cell written with the wrong tile shows up as a
    // differing pixel.
    QImage expected(MapColumns, MapRows, QImage::Format_RGB32);
    for (int y = 0; y < MapRows; ++y)
        for (int x = 0; x < MapColumns; ++x)
            expected.setPixel(x, y, means[document.Cell(x, y)]);
    QCOMPARE(colours.image().format(), QImage::Format_RGB32);
    const QString diff = imageDifference(colours.image(), expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void CellColoursTest::agreesWithReducedTilesAtOneSixteenth_data()
{
    QTest::addColumn<QSize>("bitmapSize");
    QTest::newRow("whole bitmap") << QSize(64, 1024);
    QTest::newRow("cut bitmap") << QSize(56, 1000);
}

void CellColoursTest::agreesWithReducedTilesAtOneSixteenth()
{
    // Where one view pixel shows one cell, the view copies these pixels in place of the
    // renderer's reduced tiles; the two must not differ by a unit.
    QFETCH(QSize, bitmapSize);
    TTileSet tiles;
    tiles.TileBitmap = randomPixels(bitmapSize, 11);
    TReducedTiles reduced;
    reduced.update(tiles);
    const TZoom zoom = TZoom::fromExponent(-4);
    QCOMPARE(reduced.tileSize(zoom), QSize(1, 1));
    TLevelDocument document;
    TCellColours colours;
    colours.update(document, tiles);
    for (int n = 0; n < 256; ++n)
        QCOMPARE(colours.colourOf(n), QRgb(reduced.tilePixels(n, zoom)[0]));
}

// "redraws" is what update must return after the change is made.
void CellColoursTest::updateRedrawsOnlyForOtherTiles_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("redraws");
    QTest::newRow("nothing") << "nothing" << false;
    QTest::newRow("the same metrics set again") << "same metrics" << false;
    QTest::newRow("a copy of the same bitmap") << "shared copy" << false;
    QTest::newRow("another bitmap") << "other bitmap" << true;
    QTest::newRow("a pixel painted into the bitmap") << "painted" << true;
    QTest::newRow("tile width") << "tile width" << true;
    QTest::newRow("tiles per row") << "tiles per row" << true;
}

void CellColoursTest::updateRedrawsOnlyForOtherTiles()
{
    QFETCH(QString, change);
    QFETCH(bool, redraws);
    TTileSet tiles;
    tiles.TileBitmap = randomPixels(QSize(64, 1024), 3);
    TLevelDocument document;
    fillPattern(document);
    TCellColours colours;
    QVERIFY(colours.update(document, tiles));
    // The colour of cell (5, 5) before an unreported edit, used to tell a redraw from no redraw.
    const QRgb before = colours.image().pixel(5, 5);
    {
        // A change nobody reports: a redraw shows it, doing nothing leaves the old colour.
        const QSignalBlocker blocker(document);
        // Under the blocker the document changes without reporting it. If update redraws, the
        // image must match a fresh one; if it does not, cell (5, 5) keeps its old colour.
        document.SetCell(5, 5, std::uint8_t(document.Cell(5, 5) + 1));
    }
    if (change == "same metrics")
        tiles.setMetrics({16, 16, 4});
    else if (change == "shared copy")
        tiles.TileBitmap = QImage(tiles.TileBitmap);
    else if (change == "other bitmap")
        tiles.TileBitmap = randomPixels(QSize(64, 1024), 4);
    else if (change == "painted")
        tiles.TileBitmap.setPixel(0, 0, qRgb(1, 2, 3));
    else if (change == "tile width")
        tiles.setMetrics({8, 16, 4});
    else if (change == "tiles per row")
        tiles.setMetrics({16, 16, 2});

    QCOMPARE(colours.update(document, tiles), redraws);
    if (redraws) {
        const QString diff = imageDifference(colours.image(), freshPicture(document, tiles));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    } else {
        QCOMPARE(colours.image().pixel(5, 5), before);
    }
    // Once redrawn, a further update with nothing changed returns false.
    QVERIFY(!colours.update(document, tiles));
}

// "edited" is the rectangle of cells actually written; "reported" is what cellsChanged is told.
// Reports reaching past the map must be clipped, and an edited rectangle that is empty changes
// nothing.
void CellColoursTest::changedCellsMatchAFreshPicture_data()
{
    QTest::addColumn<QRect>("edited");
    QTest::addColumn<QRect>("reported");
    QTest::newRow("one cell") << QRect(501, 301, 1, 1) << QRect(501, 301, 1, 1);
    QTest::newRow("the last cell") << QRect(1023, 1023, 1, 1) << QRect(1023, 1023, 1, 1);
    QTest::newRow("a block") << QRect(10, 20, 300, 7) << QRect(10, 20, 300, 7);
    QTest::newRow("a whole row") << QRect(0, 512, 1024, 1) << QRect(0, 512, 1024, 1);
    QTest::newRow("the whole map") << QRect(0, 0, 1024, 1024) << QRect(0, 0, 1024, 1024);
    // The edited cells 1000..1023 x 990..1023 lie inside the reported 990..1089 x 980..1079, which
    // runs past the map's right and bottom edges.
    QTest::newRow("reported past the right and bottom edges")
        << QRect(1000, 990, 24, 34) << QRect(990, 980, 100, 100);
    QTest::newRow("reported past the left and top edges")
        << QRect(0, 0, 5, 6) << QRect(-50, -40, 55, 46);
    QTest::newRow("reported wholly past the map") << QRect() << QRect(1024, 0, 10, 10);
}

void CellColoursTest::changedCellsMatchAFreshPicture()
{
    QFETCH(QRect, edited);
    QFETCH(QRect, reported);
    TTileSet tiles;
    tiles.TileBitmap = randomPixels(QSize(64, 1024), 5);
    TLevelDocument document;
    fillPattern(document);
    TCellColours colours;
    colours.update(document, tiles);
    // From here on, cell reports from the document itself reach cellsChanged.
    QObject::connect(&document, &TLevelDocument::changed, [&](const TDocumentChange& change) {
        if (change.kind == TDocumentChange::Kind::Cells)
            colours.cellsChanged(document, change.cells);
    });
    {
        const QSignalBlocker blocker(document); // reported below, as given
        TCellEdit edit(document);
        for (int y = edited.top(); y <= edited.bottom(); ++y)
            for (int x = edited.left(); x <= edited.right(); ++x)
                edit.set(x, y, std::uint8_t(x * 7 + y * 5 + 1));
    }
    // Sent by hand, exactly as given by the data row.
    colours.cellsChanged(document, reported);
    QString diff = imageDifference(colours.image(), freshPicture(document, tiles));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    // The document's own reports, one cell and a block, keep it as current.
    document.SetCell(edited.left() + 1, 700, 77);
    // The temporary TCellEdit lasts until the end of this statement; the edit it makes must reach
    // the colours through the document's own report.
    TCellEdit(document).set(3, 4, 200);
    diff = imageDifference(colours.image(), freshPicture(document, tiles));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// Cell (101, 100) changes but is not reported, so it keeps the colour of tile 0, which every cell
// of a new document shows. This proves only the reported rectangle is rewritten.
void CellColoursTest::changedCellsWriteOnlyTheirPixels()
{
    TTileSet tiles;
    tiles.TileBitmap = randomPixels(QSize(64, 1024), 6);
    TLevelDocument document;
    TCellColours colours;
    colours.update(document, tiles);
    // Taken before the change, to confirm that cellsChanged writes into the same buffer.
    const uchar* bits = colours.image().constBits();
    document.SetCell(100, 100, 9);
    document.SetCell(101, 100, 9);
    colours.cellsChanged(document, QRect(100, 100, 1, 1));
    QCOMPARE(colours.image().pixel(100, 100), colours.colourOf(9));
    QCOMPARE(colours.image().pixel(101, 100), colours.colourOf(0));
    // Written in place, never copied or allocated anew; its cost is measured by the surface
    // benchmark.
    QCOMPARE(colours.image().constBits(), bits);
}

// levelReset must redraw every cell, whether it is called directly or through a Reset report.
void CellColoursTest::levelResetRedrawsEveryCell()
{
    TTileSet tiles;
    tiles.TileBitmap = randomPixels(QSize(64, 1024), 8);
    TLevelDocument document;
    TCellColours colours;
    colours.update(document, tiles);
    QObject::connect(&document, &TLevelDocument::changed, [&](const TDocumentChange& change) {
        if (change.kind == TDocumentChange::Kind::Reset)
            colours.levelReset(document);
    });
    // A level read: the cells change without reports, then the reset.
    {
        const QSignalBlocker blocker(document);
        // All cells change under the blocker, so only the explicit levelReset can bring the
        // picture up to date.
        fillPattern(document, 17);
    }
    colours.levelReset(document);
    QString diff = imageDifference(colours.image(), freshPicture(document, tiles));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    // Goes through the connected Reset report. Afterwards every cell must show tile 0's colour.
    document.Reset(16, 16, 4); // New
    QImage empty(MapColumns, MapRows, QImage::Format_RGB32);
    empty.fill(colours.colourOf(0));
    diff = imageDifference(colours.image(), empty);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// Before any tile set is given, change reports of any extent, even ones off the map, must leave a
// black, map-sized, invalid image. The first update then draws everything.
void CellColoursTest::changesBeforeTheFirstUpdateAreHarmless()
{
    TLevelDocument document;
    fillPattern(document);
    TCellColours colours;
    colours.cellsChanged(document, QRect(0, 0, 1024, 1024));
    colours.cellsChanged(document, QRect(-5, -5, 2000, 3));
    colours.levelReset(document);
    QVERIFY(!colours.isValid());
    QCOMPARE(colours.image().size(), QSize(MapColumns, MapRows));
    QImage black(MapColumns, MapRows, QImage::Format_RGB32);
    black.fill(Qt::black);
    QCOMPARE(colours.image(), black);

    TTileSet tiles;
    tiles.TileBitmap = randomPixels(QSize(64, 1024), 9);
    QVERIFY(colours.update(document, tiles));
    const QString diff = imageDifference(colours.image(), freshPicture(document, tiles));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

QTEST_GUILESS_MAIN(CellColoursTest)
#include "tst_CellColours.moc"
