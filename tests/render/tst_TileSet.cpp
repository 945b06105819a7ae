/*
 * Tests TTileSet. TileSourceRect cuts tile n out of the tile bitmap from tile width, tile height
 * and tiles per row. LoadTileBitmap reads a BMP file into TileBitmap. Loading is expected to
 * convert to RGB32, start every row on a 64-byte boundary, refuse missing, special and invalid
 * files with a TError carrying a fixed message, and keep the previous bitmap when it fails. Files
 * are written to m_dir, a temporary folder.
 */
#include "BitmapFile.h"
#include "Error.h"
#include "TileSet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

class TileSetTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tileSourceRect_data();
    void tileSourceRect();
    void loadConvertsOnceToViewFormat();
    void loadedRowsStartOnCacheLines();
    void loadFailures_data();
    void loadFailures();
    void exampleBitmapHasDistinctTiles();

private:
    QTemporaryDir m_dir;
};

void TileSetTest::tileSourceRect_data()
{
    QTest::addColumn<int>("tileWidth");
    QTest::addColumn<int>("tileHeight");
    QTest::addColumn<int>("tilesPerRow");
    QTest::addColumn<int>("tile");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("16x16 tile 0") << 16 << 16 << 4 << 0 << QRect(0, 0, 16, 16);
    // 5 with 4 per row: column 5 % 4 = 1 and row 5 / 4 = 1, so x 16 and y 16.
    QTest::newRow("16x16 tile 5") << 16 << 16 << 4 << 5 << QRect(16, 16, 16, 16);
    QTest::newRow("16x16 tile 200") << 16 << 16 << 4 << 200 << QRect(0, 800, 16, 16);
    // 255: column 3 (x 48) and row 63 (y 63 * 16 = 1008).
    QTest::newRow("16x16 tile 255") << 16 << 16 << 4 << 255 << QRect(48, 1008, 16, 16);
    // 7 with 3 per row: column 1 (x 32) and row 2 (y 2 * 8 = 16).
    QTest::newRow("32x8, 3 per row, tile 7") << 32 << 8 << 3 << 7 << QRect(32, 16, 32, 8);
    QTest::newRow("one per row, tile 255") << 8 << 8 << 1 << 255 << QRect(0, 2040, 8, 8);
    QTest::newRow("256 per row, tile 255") << 2 << 3 << 256 << 255 << QRect(510, 0, 2, 3);
    // A level file may carry metrics nothing can divide by; they act as 1.
    QTest::newRow("zero metrics") << 0 << 0 << 0 << 5 << QRect(0, 5, 1, 1);
    // Width and tiles per row act as 1, while height 16 is kept, so tile 3 is at row 3, y 48.
    QTest::newRow("negative metrics") << -16 << 16 << -4 << 3 << QRect(0, 48, 1, 16);
}

void TileSetTest::tileSourceRect()
{
    QFETCH(int, tileWidth);
    QFETCH(int, tileHeight);
    QFETCH(int, tilesPerRow);
    QFETCH(int, tile);
    // The metrics as stored are the document's, kept as given; the tile set cuts with them.
    TLevelDocument document;
    document.setTileMetrics({tileWidth, tileHeight, tilesPerRow});
    TTileSet tiles;
    tiles.setMetrics(document.tileMetrics());
    QFETCH(QRect, expected);
    QCOMPARE(tiles.TileSourceRect(tile), expected);
    QCOMPARE(document.tileMetrics(), (TTileMetrics{tileWidth, tileHeight, tilesPerRow}));
}

void TileSetTest::loadConvertsOnceToViewFormat()
{
    // 8-bit palette bitmaps are common tile bitmaps.
    QImage indexed(8, 4, QImage::Format_Indexed8);
    // Two palette entries, with only pixel (3, 2) using index 1. Checking it and a background
    // pixel shows that the colours survive conversion.
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(200, 10, 30)});
    indexed.fill(0);
    indexed.setPixel(3, 2, 1);
    const QString name = m_dir.filePath("palette.bmp");
    QVERIFY(indexed.save(name, "BMP"));

    TTileSet tiles;
    tiles.LoadTileBitmap(name);
    QCOMPARE(tiles.TileBitmap.format(), QImage::Format_RGB32);
    QCOMPARE(tiles.TileBitmap.size(), QSize(8, 4));
    QCOMPARE(tiles.TileBitmap.pixel(3, 2), qRgb(200, 10, 30));
    QCOMPARE(tiles.TileBitmap.pixel(0, 0), qRgb(0, 0, 0));
}

void TileSetTest::loadedRowsStartOnCacheLines()
{
    // 20 pixels make 80-byte rows: the drawing's row copies need each row on a 64-byte line,
    // whatever the heap handed out, and the same pixels.
    QImage picture(20, 3, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 10, y * 80, 7));
    const QString name = m_dir.filePath("rows.bmp");
    QVERIFY(picture.save(name, "BMP"));

    TTileSet tiles;
    tiles.LoadTileBitmap(name);
    const QImage& bitmap = tiles.TileBitmap;
    // The 80-byte rows are padded to a multiple of 64, and each row's address is checked as well,
    // not only the stride.
    QCOMPARE(bitmap.bytesPerLine() % 64, 0);
    for (int y = 0; y < bitmap.height(); ++y)
        QCOMPARE(reinterpret_cast<quintptr>(bitmap.constScanLine(y)) % 64, quintptr(0));
    QCOMPARE(bitmap.format(), QImage::Format_RGB32);
    // Pixel equality with the saved picture, so realigning the rows must not change their content.
    QCOMPARE(bitmap.copy(), picture);
}

void TileSetTest::loadFailures_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all; "@..." a special file
    QTest::addColumn<QString>("message");
    const QString special = QStringLiteral("Cannot open file %1: it is not a regular file");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("Cannot open file %1");
    // Opening a FIFO nobody writes to would wait for ever; /dev/zero would be read for ever.
    QTest::newRow("FIFO") << QByteArray("@fifo") << special;
    QTest::newRow("link to the zero device") << QByteArray("@zero") << special;
    QTest::newRow("folder") << QByteArray("@folder") << special;
    QTest::newRow("not a bitmap") << QByteArray("BM not really a bitmap")
                                  << QStringLiteral("Bitmap image is not valid");
}

void TileSetTest::loadFailures()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    // The file is named after the row's data tag, so rows do not share a file.
    const QString name = m_dir.filePath(QTest::currentDataTag() + QStringLiteral(".bmp"));
    if (content == "@fifo") {
        // A FIFO with no writer; mkfifo returns 0 on success.
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    } else if (content == "@zero") {
        // A symbolic link, so the path names a link that leads to a device.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), name));
    } else if (content == "@folder") {
        QVERIFY(QDir().mkdir(name));
    } else if (!content.isEmpty()) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    TTileSet tiles;
    // A known 2 x 2 red bitmap set before the load, so the checks after the catch can see that the
    // failed load left it alone.
    tiles.TileBitmap = QImage(2, 2, QImage::Format_RGB32);
    tiles.TileBitmap.fill(Qt::red);
    try {
        tiles.LoadTileBitmap(name);
        QFAIL("no error");
    } catch (const TError& error) {
        // Rows containing %1 expect the full path of the file in the message.
        QCOMPARE(error.message(), message.contains("%1") ? message.arg(name) : message);
    }
    // The bitmap that was there stays.
    QCOMPARE(tiles.TileBitmap.size(), QSize(2, 2));
    QCOMPARE(tiles.TileBitmap.pixel(1, 1), qRgb(255, 0, 0));
}

void TileSetTest::exampleBitmapHasDistinctTiles()
{
    TTileSet tiles;
    // The example bitmap from the source tree, 64 x 1024 pixels, cut for each of the 256 tile
    // numbers with TileSourceRect.
    tiles.LoadTileBitmap(ORDELIN_SOURCE_DIR "/examples/tiles.bmp");
    QCOMPARE(tiles.TileBitmap.size(), QSize(64, 1024));
    QSet<QByteArray> seen;
    for (int n = 0; n < 256; ++n) {
        const QImage tile = tiles.TileBitmap.copy(tiles.TileSourceRect(n));
        // The raw bytes of each cut tile serve as a set key. 256 distinct keys mean no two tiles
        // are identical.
        seen.insert(
            QByteArray(reinterpret_cast<const char*>(tile.constBits()), tile.sizeInBytes()));
    }
    QCOMPARE(seen.size(), 256);
}

QTEST_GUILESS_MAIN(TileSetTest)
#include "tst_TileSet.moc"
