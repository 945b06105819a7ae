/*
 * Checks TLevelRenderer against a reference drawn plainly. Tiles are copied from their source
 * rectangles, grid pixels on every multiple of 8 in x or y are OR-ed with blue, and objects are
 * drawn last at their places relative to the first cell's corner. The drawing covers a whole
 * number of cells that may pass the view's size or the map's edge.
 */
#include "LevelDocument.h"
#include "LevelRenderer.h"
#include "ObjectImage.h"
#include "RenderFixture.h"
#include "TileSet.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

// The renderer on its own, without a window: an image of a rectangle of the level, against a
// drawing made the plain way, one painter call per tile, grid line and object.
class LevelRendererTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(QDir::setCurrent(m_dir.path())); }
    void matchesPlainDrawing_data();
    void matchesPlainDrawing();

private:
    QTemporaryDir m_dir;
};

void LevelRendererTest::matchesPlainDrawing_data()
{
    QTest::addColumn<QPoint>("firstCell");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<bool>("objects");
    QTest::newRow("corner, everything") << QPoint(0, 0) << QSize(130, 70) << true << true;
    QTest::newRow("inside, no grid") << QPoint(20, 30) << QSize(97, 45) << false << true;
    QTest::newRow("no objects") << QPoint(20, 30) << QSize(64, 64) << true << false;
    QTest::newRow("across the map's edge") << QPoint(1020, 1021) << QSize(100, 90) << true << true;
}

void LevelRendererTest::matchesPlainDrawing()
{
    QFETCH(QPoint, firstCell);
    QFETCH(QSize, size);
    QFETCH(bool, grid);
    QFETCH(bool, objects);
    TLevelDocument document;
    // Only every second column of every third row gets a tile; the other cells stay at tile 0.
    document.Reset(8, 8, 4);
    for (int y = 0; y < MapRows; y += 3)
        for (int x = 0; x < MapColumns; x += 2)
            document.SetCell(x, y, std::uint8_t((x * 7 + y) % 256));
    TObjectCatalogue catalogue;
    QImage picture(12, 10, QImage::Format_RGB32);
    picture.fill(qRgb(250, 10, 10));
    // The object picture is saved to the current directory under the file name the catalogue entry
    // gives.
    QVERIFY(picture.save(QStringLiteral("red.bmp"), "BMP"));
    addObjectInfo(catalogue, objectInfo(1, "red", 12, 10, "red.bmp"));
    const QPoint origin = firstCell * 8;
    // The first object starts above and left of the drawn area, so it is clipped. The second and
    // third overlap each other.
    const QList<QPoint> places = {origin + QPoint(-5, -3), origin + QPoint(20, 13),
                                  origin + QPoint(24, 17), origin + QPoint(60, 40)};
    for (QPoint at : places)
        document.AppendObject({1, 0, at.x(), at.y()});

    TTileSet tiles;
    tiles.setMetrics({8, 8, 4});
    tiles.TileBitmap = numberedTiles(8, 8);
    TObjectImages images(catalogue, tiles);
    TLevelRenderer renderer(0);
    QImage drawn(size, QImage::Format_RGB32);
    drawn.fill(Qt::magenta);
    TRenderOptions options;
    options.objects = objects;
    if (grid)
        options.grid = TGridLines{size.width(), size.height(), 8, 8};
    // One column and row more than fit completely, so a partly visible last cell is still drawn:
    // 130 / 8 + 1 gives 17 columns, 136 pixels.
    const int columns = size.width() / 8 + 1;
    const int rows = size.height() / 8 + 1;
    renderer.draw(drawn, {document, tiles, images}, {firstCell, columns, rows}, options);

    QImage expected(size, QImage::Format_RGB32);
    QPainter p(&expected);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            p.drawImage(QPoint(c * 8, r * 8), tiles.TileBitmap,
                        tiles.TileSourceRect(document.Cell(firstCell.x() + c, firstCell.y() + r)));
    p.end();
    if (grid)
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (x % 8 == 0 || y % 8 == 0)
                    expected.setPixel(x, y, expected.pixel(x, y) | qRgb(0, 0, 255));
    // Objects are drawn after the grid and cover its lines where they lie.
    p.begin(&expected);
    if (objects)
        for (QPoint at : places)
            p.drawImage(at - origin, picture);
    p.end();
    QCOMPARE(drawn, expected);
}

QTEST_MAIN(LevelRendererTest)
#include "tst_LevelRenderer.moc"
