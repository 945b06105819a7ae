/*
 * Tests TZoom, the zoom steps 1/16 to 8 held as a power-of-two exponent, and TLevelRenderer's
 * zoomed drawing. parse, steps and viewAndLevelPixels check parsing of text, stepping, and
 * conversion between level and view pixels. matchesScaledDrawing builds a Scene and draws it with
 * the renderer twice. It compares the result with a reference made in two steps: drawScaleOne
 * paints tiles and object images at scale 1 with QPainter, and expectedDrawing enlarges that by
 * repeating pixels or reduces it to rounded block means. followsChangedTilesAndPictures changes
 * tiles, metrics and a picture between draws and expects each draw to match a fresh reference.
 */
#include "LevelDocument.h"
#include "LevelRenderer.h"
#include "ObjectImage.h"
#include "RenderFixture.h"
#include "TileSet.h"
#include "Zoom.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

// Needed so TZoom can be a data column fetched with QFETCH.
Q_DECLARE_METATYPE(TZoom)

namespace {

// A level, its tiles and its objects: pictures, a number image of a description and one of a
// type the catalogue does not know, at places that fall between view pixels.
struct Scene : RenderScene
{
    Scene(int tileWidth, int tileHeight, QPoint firstCell)
    {
        // 4 tiles per row, matching the metrics and the numbered tile bitmap set below.
        document.Reset(tileWidth, tileHeight, 4);
        for (int y = 0; y < MapRows; ++y)
            for (int x = 0; x < MapColumns; ++x)
                document.SetCell(x, y, std::uint8_t((x * 7 + y * 3) % 256));
        tiles.setMetrics({tileWidth, tileHeight, 4});
        // The last rows of tiles lie past the bitmap's edge, the last column is cut by it.
        tiles.TileBitmap = numberedTiles(tileWidth, tileHeight, 4, 244)
                               .copy(0, 0, 4 * tileWidth - 3, 61 * tileHeight - 2);
        // Colours vary in x and y, so reduced block means differ from place to place. Types 1 and
        // 2 share this picture, type 2's description is larger than it, type 3 has no picture, and
        // type 4 is not in the catalogue.
        QImage picture(13, 11, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(250 - x * 9, 40 + y * 17, (x * y * 5) % 256));
        // Saved by relative name into the current folder, which initTestCase sets to the temporary
        // directory.
        picture.save(QStringLiteral("picture.bmp"), "BMP");
        addObjectInfo(catalogue, objectInfo(1, "picture", 13, 11, "picture.bmp"));
        addObjectInfo(catalogue, objectInfo(2, "larger than its picture", 17, 14, "picture.bmp"));
        addObjectInfo(catalogue, objectInfo(3, "number", 21, 9));
        // Places are offsets from the first cell's corner. (-7, -5) starts above and to the left
        // of it, and odd offsets fall between view pixels when zoomed out.
        const QPoint origin(firstCell.x() * tileWidth, firstCell.y() * tileHeight);
        const QList<QPoint> places = {{-7, -5}, {3, 2},   {22, 9},  {25, 13},
                                      {41, 30}, {60, 17}, {77, 45}, {5, 52}};
        // Type i % 4 + 1 cycles through 1, 2, 3 and 4 over the eight places.
        for (int i = 0; i < places.size(); ++i)
            document.AppendObject(
                {i % 4 + 1, 0, origin.x() + places[i].x(), origin.y() + places[i].y()});
    }
};

// The plain drawing at scale 1: each cell's tile, each object's picture, one painter call
// each; the grid kept apart, as it is ORed in before the objects.
struct ScaleOne
{
    // The rows x columns cells from the first cell, tiles only, with grid and objects kept apart.
    QImage tiles;
    struct Object
    {
        QPoint at; // relative to the drawing's origin
        QImage image;
    };
    QList<Object> objects;
};

// Paints each cell's tile at its place from firstCell. Then it renders each object's picture into
// an image the size of the returned rectangle and records its position relative to the first
// cell's corner.
ScaleOne drawScaleOne(Scene& scene, QPoint firstCell, int columns, int rows)
{
    const TTileMetrics m = scene.tiles.metrics();
    ScaleOne drawn;
    drawn.tiles = QImage(columns * m.TileWidth, rows * m.TileHeight, QImage::Format_RGB32);
    drawn.tiles.fill(Qt::black);
    QPainter p(&drawn.tiles);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            p.drawImage(QPoint(c * m.TileWidth, r * m.TileHeight), scene.tiles.TileBitmap,
                        scene.tiles.TileSourceRect(
                            scene.document.Cell(firstCell.x() + c, firstCell.y() + r)));
    p.end();
    const QPoint origin(firstCell.x() * m.TileWidth, firstCell.y() * m.TileHeight);
    // A new pass, so pictures changed on disk since the last drawing are read again.
    scene.images.beginPass();
    for (int i = 0; i < scene.document.ObjectListCount(); ++i) {
        const TLevelObject& object = scene.document.ObjectAt(i);
        QImage picture;
        const QRect rect = scene.images.RenderObjectImage(object.Type, picture);
        QImage image(rect.size(), QImage::Format_RGB32);
        image.fill(Qt::black); // what a picture smaller than its description leaves
        // Only the returned rectangle of the picture is copied, so a larger picture is cut to its
        // description and a smaller one leaves black.
        QPainter(&image).drawImage(QPoint(0, 0), picture, rect);
        drawn.objects.append({QPoint(object.X, object.Y) - origin, image});
    }
    return drawn;
}

// The mean of the block of image's pixels [x0, x1) x [y0, y1), each channel rounded.
QRgb blockMean(const QImage& image, int x0, int y0, int x1, int y1)
{
    int sums[3] = {0, 0, 0};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const QRgb pixel = image.pixel(x, y);
            sums[0] += qRed(pixel);
            sums[1] += qGreen(pixel);
            sums[2] += qBlue(pixel);
        }
    const int n = (x1 - x0) * (y1 - y0);
    // Adding n / 2 before dividing rounds halves up: a 2 x 2 block with red sum 6 gives (6 + 2) /
    // 4 = 2 for a mean of 1.5.
    return qRgb((sums[0] + n / 2) / n, (sums[1] + n / 2) / n, (sums[2] + n / 2) / n);
}

qint64 floorDiv(qint64 a, qint64 b)
{
    // Rounds toward minus infinity for positive b: floorDiv(-1, 4) is -((1 + 3) / 4) = -1, where
    // -1 / 4 would give 0.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The zoomed drawing the plain way: at 1 and up each view pixel is the scale-1 pixel it
// enlarges; below, the cell (or the last object in list order) whose view pixels hold it shows
// there the mean of its block of divisor x divisor pixels, counted from its top-left corner.
QImage expectedDrawing(const ScaleOne& drawn, QSize size, QSize tile, QPoint origin, int exponent,
                       bool grid)
{
    QImage expected(size, QImage::Format_RGB32);
    if (exponent >= 0) {
        const int f = 1 << exponent;
        QImage scaleOne = drawn.tiles.copy();
        // The grid ORs blue into each cell's first column and first row of scale-1 pixels before
        // the objects are painted over it.
        if (grid)
            for (int y = 0; y < scaleOne.height(); ++y)
                for (int x = 0; x < scaleOne.width(); ++x)
                    if (x % tile.width() == 0 || y % tile.height() == 0)
                        scaleOne.setPixel(x, y, scaleOne.pixel(x, y) | qRgb(0, 0, 255));
        QPainter p(&scaleOne);
        for (const ScaleOne::Object& object : drawn.objects)
            p.drawImage(object.at, object.image);
        p.end();
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                expected.setPixel(x, y, scaleOne.pixel(x / f, y / f));
        return expected;
    }
    // d level pixels per view pixel along each axis.
    const int d = 1 << -exponent;
    // The view pixel of level pixel p, counted from the drawing's top-left corner.
    const auto viewX = [&](qint64 p) {
        // Floors absolute level positions and subtracts the origin's, so boundaries depend on
        // where the drawing lies in the level. With d 4 and origin 6, offset 1 (absolute 7) is
        // view 1 - 1 = 0, and offset 2 (absolute 8) is view 2 - 1 = 1.
        return floorDiv(origin.x() + p, d) - floorDiv(origin.x(), d);
    };
    const auto viewY = [&](qint64 p) {
        return floorDiv(origin.y() + p, d) - floorDiv(origin.y(), d);
    };
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // Finds the cell that holds view pixel x: c counts up while the next cell starts at or
            // before x.
            int c = 0;
            while (viewX(qint64(c + 1) * tile.width()) <= x)
                ++c;
            int r = 0;
            while (viewY(qint64(r + 1) * tile.height()) <= y)
                ++r;
            // The block's offset into the cell in level pixels, counted from the cell's own first
            // view pixel. A cell's blocks therefore start at its top-left corner, even when that
            // corner is not a multiple of d.
            const int bx = int(x - viewX(qint64(c) * tile.width())) * d;
            const int by = int(y - viewY(qint64(r) * tile.height())) * d;
            const int left = c * tile.width();
            const int top = r * tile.height();
            // Blocks are clipped to the cell, so the last block of a cell may be smaller than d x
            // d.
            QRgb pixel =
                blockMean(drawn.tiles, left + bx, top + by, left + std::min(bx + d, tile.width()),
                          top + std::min(by + d, tile.height()));
            // Only at 1/2 does the grid appear, on each cell's first view column and row; at
            // smaller zooms none is expected.
            if (grid && d == 2 &&
                (viewX(qint64(c) * tile.width()) == x || viewY(qint64(r) * tile.height()) == y))
                pixel |= qRgb(0, 0, 255);
            // Objects are taken in list order, so a later object covering the pixel replaces an
            // earlier one's mean.
            for (const ScaleOne::Object& object : drawn.objects) {
                // The object covers view pixels from the one holding its left edge to the one
                // before the view pixel of its right edge.
                const QRect shown(QPoint(int(viewX(object.at.x())), int(viewY(object.at.y()))),
                                  QPoint(int(viewX(object.at.x() + object.image.width())) - 1,
                                         int(viewY(object.at.y() + object.image.height())) - 1));
                if (!shown.contains(x, y))
                    continue;
                // The block inside the object image, counted from the object's first view pixel
                // and clipped to the image's size.
                const int ox = (x - shown.left()) * d;
                const int oy = (y - shown.top()) * d;
                pixel = blockMean(object.image, ox, oy, std::min(ox + d, object.image.width()),
                                  std::min(oy + d, object.image.height()));
            }
            expected.setPixel(x, y, pixel);
        }
    return expected;
}

} // namespace

// Zoom steps, and the zoomed drawing against the scale-1 drawing scaled by plain loops.
class ZoomTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Pictures are saved and read by relative name, so the current folder must be the temporary
    // one.
    void initTestCase() { QVERIFY(QDir::setCurrent(m_dir.path())); }
    void parse_data();
    void parse();
    void steps();
    void viewAndLevelPixels_data();
    void viewAndLevelPixels();
    void matchesScaledDrawing_data();
    void matchesScaledDrawing();
    void followsChangedTilesAndPictures();

private:
    QTemporaryDir m_dir;
};

void ZoomTest::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("exponent"); // 99: refused
    // Each step must parse both as its own text and as its value written as a decimal with 4
    // places.
    for (int e = TZoom::MinExponent; e <= TZoom::MaxExponent; ++e) {
        const QByteArray name = TZoom::fromExponent(e).text().toLatin1();
        QTest::newRow(name) << QString::fromLatin1(name) << e;
        QTest::newRow(name + " as a decimal")
            << QString::number(TZoom::fromExponent(e).value(), 'f', 4) << e;
    }
    QTest::newRow("0.25") << "0.25" << -2;
    // Fractions need not be reduced: 2/8 is 1/4.
    QTest::newRow("2/8") << "2/8" << -2;
    QTest::newRow("8/1") << "8/1" << 3;
    // Refused: zero, numbers that are not powers of two, steps beyond 1/16 to 8, signs, spaces,
    // exponent notation, inexact decimals and malformed fractions.
    for (const char* refused :
         {"",    "0",  "3",  "1/3", "16", "1/32", "0.03125", "-1", "-1/4", "+2",    "0.3",
          "1e0", " 1", "1 ", "1/",  "/2", "0/1",  "1/0",     ".",  "abc",  "0.25x", "1//4"})
        QTest::newRow(qPrintable(QStringLiteral("refused '%1'").arg(refused)))
            << QString::fromLatin1(refused) << 99;
}

void ZoomTest::parse()
{
    QFETCH(QString, text);
    QFETCH(int, exponent);
    const std::optional<TZoom> zoom = TZoom::parse(text);
    QCOMPARE(zoom.has_value(), exponent != 99);
    if (zoom)
        QCOMPARE(zoom->exponent(), exponent);
}

void ZoomTest::steps()
{
    QStringList texts;
    // An exponent below the range is expected to give the smallest step, which cannot zoom out
    // further.
    TZoom zoom = TZoom::fromExponent(-10);
    QVERIFY(!zoom.canZoomOut());
    QCOMPARE(zoom.zoomedOut(), zoom);
    for (;;) {
        texts.append(zoom.text());
        QCOMPARE(TZoom::parse(zoom.text()).value_or(TZoom::fromExponent(99)), zoom);
        if (!zoom.canZoomIn())
            break;
        QCOMPARE(zoom.zoomedIn().zoomedOut(), zoom);
        zoom = zoom.zoomedIn();
    }
    QCOMPARE(texts, QStringList({"1/16", "1/8", "1/4", "1/2", "1", "2", "4", "8"}));
    QCOMPARE(TZoom::stepsText(), texts.join(QStringLiteral(", ")));
    // At the largest step, zoomedIn returns the same zoom.
    QCOMPARE(zoom.zoomedIn(), zoom);
    QCOMPARE(zoom.factor(), 8);
    QCOMPARE(TZoom().value(), 1.0);
    // divisor is 2 to the power of minus the exponent: 16 at -4.
    QCOMPARE(TZoom::fromExponent(-4).divisor(), 16);
}

void ZoomTest::viewAndLevelPixels_data()
{
    QTest::addColumn<int>("exponent");
    QTest::addColumn<qint64>("level");
    QTest::addColumn<qint64>("view");
    QTest::addColumn<qint64>("levelBack"); // the first level pixel of that view pixel
    QTest::newRow("1/4, 0") << -2 << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("1/4, 3") << -2 << qint64(3) << qint64(0) << qint64(0);
    QTest::newRow("1/4, 4") << -2 << qint64(4) << qint64(1) << qint64(4);
    // Zoomed out, toView floors: level -1 at 1/4 is view -1, and view -1 starts at level -4.
    QTest::newRow("1/4, -1") << -2 << qint64(-1) << qint64(-1) << qint64(-4);
    QTest::newRow("1/4, -4") << -2 << qint64(-4) << qint64(-1) << qint64(-4);
    QTest::newRow("1/4, -5") << -2 << qint64(-5) << qint64(-2) << qint64(-8);
    // 16383 / 16 = 1023 with remainder 15, and view 1023 starts at 1023 * 16 = 16368.
    QTest::newRow("1/16, 16383") << -4 << qint64(16383) << qint64(1023) << qint64(16368);
    QTest::newRow("1, -3") << 0 << qint64(-3) << qint64(-3) << qint64(-3);
    QTest::newRow("2, 3") << 1 << qint64(3) << qint64(6) << qint64(3);
    QTest::newRow("8, -1") << 3 << qint64(-1) << qint64(-8) << qint64(-1);
    // 3e9 * 8 = 2.4e10, beyond 32 bits, so both conversions must work in 64 bits.
    QTest::newRow("8, far") << 3 << qint64(3'000'000'000) << qint64(24'000'000'000)
                            << qint64(3'000'000'000);
}

void ZoomTest::viewAndLevelPixels()
{
    QFETCH(int, exponent);
    QFETCH(qint64, level);
    QFETCH(qint64, view);
    QFETCH(qint64, levelBack);
    const TZoom zoom = TZoom::fromExponent(exponent);
    QCOMPARE(zoom.toView(level), view);
    QCOMPARE(zoom.toLevel(view), levelBack);
    // Every view pixel that a level pixel covers when zoomed in maps back to it.
    for (int k = 0; exponent >= 0 && k < zoom.factor(); ++k)
        QCOMPARE(zoom.toLevel(view + k), level);
}

void ZoomTest::matchesScaledDrawing_data()
{
    QTest::addColumn<TZoom>("zoom");
    QTest::addColumn<QSize>("tile");
    QTest::addColumn<QPoint>("firstCell");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<bool>("objects");
    // The number of helper threads handed to TLevelRenderer; the small rows use 0.
    QTest::addColumn<int>("helpers");
    // View pixels into the first cell the target starts at; less where the cell is smaller.
    QTest::addColumn<QPoint>("offset");
    for (int e = TZoom::MinExponent; e <= TZoom::MaxExponent; ++e) {
        const TZoom zoom = TZoom::fromExponent(e);
        const QByteArray at = zoom.text().toLatin1() + ", ";
        QTest::newRow(at + "16 x 16 at the corner")
            << zoom << QSize(16, 16) << QPoint(0, 0) << QSize(101, 67) << true << true << 0
            << QPoint();
        QTest::newRow(at + "16 x 16 inside, no grid")
            << zoom << QSize(16, 16) << QPoint(37, 11) << QSize(90, 80) << false << true << 0
            << QPoint();
        QTest::newRow(at + "12 x 10, between view pixels")
            << zoom << QSize(12, 10) << QPoint(3, 5) << QSize(83, 71) << true << true << 0
            << QPoint();
        QTest::newRow(at + "5 x 7 across the map's edge, no objects")
            << zoom << QSize(5, 7) << QPoint(1017, 1020) << QSize(64, 48) << true << false << 0
            << QPoint();
        QTest::newRow(at + "16 x 16 from inside the first cell")
            << zoom << QSize(16, 16) << QPoint(2, 1) << QSize(77, 61) << true << true << 0
            << QPoint(9, 5) * zoom.factor();
        // + (1, 0) makes the x offset odd.
        QTest::newRow(at + "12 x 10 from inside the first cell, no grid")
            << zoom << QSize(12, 10) << QPoint(0, 2) << QSize(70, 52) << false << true << 0
            << QPoint(4, 7) * zoom.factor() + QPoint(1, 0);
    }
    // Large enough to be spread over helper threads.
    for (int e : {-1, 0, 1})
        QTest::newRow(qPrintable(TZoom::fromExponent(e).text() + ", large, with helpers"))
            << TZoom::fromExponent(e) << QSize(16, 16) << QPoint(5, 3) << QSize(1010, 700) << true
            << true << 2 << QPoint(3, 6);
}

void ZoomTest::matchesScaledDrawing()
{
    QFETCH(TZoom, zoom);
    QFETCH(QSize, tile);
    QFETCH(QPoint, firstCell);
    QFETCH(QSize, size);
    QFETCH(bool, grid);
    QFETCH(bool, objects);
    QFETCH(int, helpers);
    QFETCH(QPoint, offset);
    Scene scene(tile.width(), tile.height(), firstCell);
    const QPoint origin(firstCell.x() * tile.width(), firstCell.y() * tile.height());
    const QPoint firstCellEnd = origin + QPoint(tile.width(), tile.height());
    // Caps an offset to between 0 and the first cell's view span minus 1, so the target still
    // starts inside the first cell. For a 16-pixel cell at x 32 at 1/16, the span is toView(48) -
    // toView(32) = 3 - 2 = 1, so the cap is 0.
    const auto within = [&](int wanted, qint64 start, qint64 end) {
        return int(std::max(std::min(qint64(wanted), zoom.toView(end) - zoom.toView(start) - 1),
                            qint64(0)));
    };
    const QPoint skipped(within(offset.x(), origin.x(), firstCellEnd.x()),
                         within(offset.y(), origin.y(), firstCellEnd.y()));
    // The drawing from the first cell's corner, of which the target shows the part past the
    // offset.
    const QSize whole = size + QSize(skipped.x(), skipped.y());
    // Enough cells to cover it, and one more.
    const int columns =
        int((zoom.toLevel(zoom.toView(origin.x()) + whole.width()) - origin.x()) / tile.width()) +
        2;
    const int rows =
        int((zoom.toLevel(zoom.toView(origin.y()) + whole.height()) - origin.y()) / tile.height()) +
        2;

    TLevelRenderer renderer(helpers);
    QImage drawn(size, QImage::Format_RGB32);
    // Magenta shows any pixel the renderer leaves unpainted.
    drawn.fill(Qt::magenta);
    TRenderOptions options;
    options.zoom = zoom;
    options.objects = objects;
    if (grid)
        options.grid = TGridLines{size.width(), size.height(), tile.width(), tile.height()};
    const TRenderArea area(firstCell, columns, rows, skipped);
    renderer.draw(drawn, scene.source(), area, options);
    // Drawn twice, the second time from what the first one kept.
    drawn.fill(Qt::magenta);
    renderer.draw(drawn, scene.source(), area, options);

    ScaleOne scaleOne = drawScaleOne(scene, firstCell, columns, rows);
    // drawScaleOne always renders the objects; without the objects option, the reference drops
    // them.
    if (!objects)
        scaleOne.objects.clear();
    // The reference covers the whole drawing from the first cell's corner and is cut to the part
    // the target shows past the offset.
    const QImage expected = expectedDrawing(scaleOne, whole, tile, origin, zoom.exponent(), grid)
                                .copy(QRect(skipped, size));
    QCOMPARE(drawn, expected);
}

// Reduced copies are made afresh when the tile bitmap, the metrics or a picture change.
void ZoomTest::followsChangedTilesAndPictures()
{
    const QPoint firstCell(2, 1);
    const QSize size(48, 40);
    Scene scene(16, 16, firstCell);
    TLevelRenderer renderer(0);
    TRenderOptions options;
    options.zoom = TZoom::fromExponent(-1);
    QImage drawn(size, QImage::Format_RGB32);
    // Draws 20 x 20 cells at 1/2 without grid and compares with a fresh reference. tile must match
    // the scene's current metrics.
    const auto check = [&](QSize tile) {
        const QPoint origin(firstCell.x() * tile.width(), firstCell.y() * tile.height());
        renderer.draw(drawn, scene.source(), {firstCell, 20, 20}, options);
        const QImage expected =
            expectedDrawing(drawScaleOne(scene, firstCell, 20, 20), size, tile, origin, -1, false);
        return drawn == expected;
    };
    QVERIFY(check({16, 16}));
    // Same size and metrics but different pixels, so only the pixels tell the change.
    scene.tiles.TileBitmap = numberedTiles(16, 16).mirrored();
    QVERIFY(check({16, 16}));
    // New metrics together with a bitmap cut for them.
    scene.tiles.setMetrics({8, 8, 4});
    scene.tiles.TileBitmap = numberedTiles(8, 8);
    QVERIFY(check({8, 8}));
    // Another picture, of another size, so that the cache sees the change.
    QImage picture(14, 11, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    // Overwrites picture.bmp, which types 1 and 2 both use.
    QVERIFY(picture.save(QStringLiteral("picture.bmp"), "BMP"));
    QVERIFY(check({8, 8}));
}

QTEST_MAIN(ZoomTest)
#include "tst_Zoom.moc"
