/*
 * Checks TLevelPicture, which splits the picture of a cell rectangle into horizontal bands sized
 * by a byte budget. The bands are pasted together and compared with a single TLevelRenderer
 * drawing of the whole. The test also checks writePicturePng, which writes the bands to a PNG and
 * calls a progress callback that can cancel. Tests run in a temporary directory made current, so
 * relative file names land there.
 */
#include "Error.h"
#include "LevelDocument.h"
#include "LevelPicture.h"
#include "ObjectImage.h"
#include "RenderFixture.h"
#include "TileSet.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

// Needed so TZoom can be a column of test data.
Q_DECLARE_METATYPE(TZoom)

namespace {

// Each cell (x, y) holds (x * 5 + y * 11) % 256 over numbered tiles. Twelve objects five tiles
// tall sit three tiles apart vertically, so they cross band edges. The first one's top lies two
// tiles above the map.
struct Scene : RenderScene
{
    explicit Scene(int tileSize)
    {
        document.Reset(tileSize, tileSize, 4);
        for (int y = 0; y < MapRows; ++y)
            for (int x = 0; x < MapColumns; ++x)
                document.SetCell(x, y, std::uint8_t((x * 5 + y * 11) % 256));
        tiles.setMetrics({tileSize, tileSize, 4});
        tiles.TileBitmap = numberedTiles(tileSize, tileSize);
        addObjectInfo(catalogue, objectInfo(7, "tall", 9, 5 * tileSize));
        // Objects across the bands' edges, and one reaching in from above the picture.
        for (int i = 0; i < 12; ++i)
            document.AppendObject({7, 0, 3 + i * 13, i * tileSize * 3 - 2 * tileSize});
    }
};

} // namespace

// A picture drawn band by band is the one drawing of the whole, and its PNG file holds it.
class LevelPictureTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(QDir::setCurrent(m_dir.path())); }
    void bandsMakeTheWholeDrawing_data();
    void bandsMakeTheWholeDrawing();
    void cancelledOrFailedSaveLeavesTheFile();

private:
    QTemporaryDir m_dir;
};

void LevelPictureTest::bandsMakeTheWholeDrawing_data()
{
    QTest::addColumn<TZoom>("zoom");
    QTest::addColumn<int>("tileSize");
    QTest::addColumn<QRect>("cells");
    QTest::addColumn<qsizetype>("bandBytes");
    QTest::addColumn<bool>("grid");
    const QRect cells(3, 2, 21, 17);
    QTest::newRow("1, a cell row a band") << TZoom() << 16 << cells << qsizetype(1) << true;
    QTest::newRow("1, a few rows a band") << TZoom() << 16 << cells << qsizetype(5000) << false;
    QTest::newRow("1, one band") << TZoom() << 16 << cells << qsizetype(1 << 26) << true;
    QTest::newRow("2, a cell row a band")
        << TZoom::fromExponent(1) << 16 << cells << qsizetype(1) << true;
    QTest::newRow("1/2, a few rows a band")
        << TZoom::fromExponent(-1) << 16 << cells << qsizetype(3000) << true;
    // Cells half a view pixel high: bands of one cell row alternate between one row and none.
    QTest::newRow("1/16 of 8-pixel tiles, a cell row a band")
        << TZoom::fromExponent(-4) << 8 << QRect(1, 3, 70, 33) << qsizetype(1) << false;
    // The 20 x 30 cells starting at (1015, 1010) reach past the map's last row and column.
    QTest::newRow("across the map's edge")
        << TZoom::fromExponent(-2) << 16 << QRect(1015, 1010, 20, 30) << qsizetype(700) << true;
}

void LevelPictureTest::bandsMakeTheWholeDrawing()
{
    QFETCH(TZoom, zoom);
    QFETCH(int, tileSize);
    QFETCH(QRect, cells);
    QFETCH(qsizetype, bandBytes);
    QFETCH(bool, grid);
    Scene scene(tileSize);
    TLevelPicture::Options options;
    options.zoom = zoom;
    options.grid = grid;
    options.helpers = 1;
    options.bandBytes = bandBytes;
    TLevelPicture picture(scene.source(), cells, options);

    // The whole picture in one drawing.
    const qint64 left = qint64(cells.x()) * tileSize;
    const qint64 top = qint64(cells.y()) * tileSize;
    // Each edge is converted to view pixels and the two are subtracted, rather than scaling the
    // width. Fractional zooms then round the same way for the size as for the edges.
    const QSize size(int(zoom.toView(left + cells.width() * tileSize) - zoom.toView(left)),
                     int(zoom.toView(top + cells.height() * tileSize) - zoom.toView(top)));
    QCOMPARE(picture.size(), size);
    QImage whole(size, QImage::Format_RGB32);
    TRenderOptions wholeOptions;
    wholeOptions.zoom = zoom;
    if (grid)
        wholeOptions.grid = TGridLines{size.width(), size.height(), tileSize, tileSize};
    TLevelRenderer(0).draw(whole, scene.source(), {cells.topLeft(), cells.width(), cells.height()},
                           wholeOptions);

    QImage banded(size, QImage::Format_RGB32);
    // Magenta marks any row that no band covers.
    banded.fill(Qt::magenta);
    QPainter painter(&banded);
    for (int k = 0; k < picture.bandCount(); ++k) {
        const QImage& band = picture.drawBand(k);
        // Each band must exactly fill the rows from its own top to the next band's top. The top
        // one past the last band must equal the picture height.
        QCOMPARE(picture.bandTop(k + 1) - picture.bandTop(k), band.height());
        painter.drawImage(0, picture.bandTop(k), band);
    }
    painter.end();
    QCOMPARE(picture.bandTop(picture.bandCount()), size.height());
    if (bandBytes == 1)
        QCOMPARE(picture.bandCount(), cells.height());
    QCOMPARE(banded, whole);

    int calls = 0;
    // Returning true lets the save go on. The callback must be called once per band, with total
    // equal to the band count.
    QVERIFY(writePicturePng(picture, "picture.png", "picture.png", [&](int done, int total) {
        ++calls;
        return done <= total && total == picture.bandCount();
    }));
    QCOMPARE(calls, picture.bandCount());
    QImage read(QStringLiteral("picture.png"));
    QCOMPARE(read.format(), QImage::Format_RGB32);
    // The PNG read back must hold the same pixels, in RGB32, as the single drawing.
    QCOMPARE(read, whole);
}

// A cancelled save, and one whose folder takes no file, leave no file and no partial one.
void LevelPictureTest::cancelledOrFailedSaveLeavesTheFile()
{
    // Empties the temporary directory, so the final file listing shows only what this test leaves
    // behind.
    for (const QString& file : QDir().entryList(QDir::Files))
        QVERIFY(QFile::remove(file));
    Scene scene(16);
    TLevelPicture::Options options;
    options.bandBytes = 1;
    TLevelPicture picture(scene.source(), QRect(0, 0, 8, 8), options);
    QFile old(QStringLiteral("kept.png"));
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("earlier") == 7);
    old.close();
    int calls = 0;
    // Returns false on its third call, so the save stops there. The earlier contents of kept.png
    // must survive.
    QVERIFY(!writePicturePng(picture, "kept.png", "kept.png", [&](int done, int) {
        ++calls;
        return done < 3;
    }));
    QCOMPARE(calls, 3);
    // Cancelled at once, a save to a new name must leave no file behind.
    QVERIFY(!writePicturePng(picture, "new.png", "new.png", [](int, int) { return false; }));
    QVERIFY(!QFile::exists(QStringLiteral("new.png")));
    QVERIFY(!writePicturePng(picture, "kept.png", "kept.png", [](int, int) { return false; }));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("earlier"));
    old.close();
    // No partial or temporary file may remain beside kept.png.
    QCOMPARE(QDir().entryList(QDir::Files), QStringList({"kept.png"}));
    // A folder that does not exist throws TError instead of returning false.
    QVERIFY_THROWS_EXCEPTION(TError,
                             writePicturePng(picture, "no/such/folder.png", "no/such/folder.png"));
}

QTEST_MAIN(LevelPictureTest)
#include "tst_LevelPicture.moc"
