/*
 * Tests TObjectImages::RenderObjectImage, which fills an image for an object type and returns the
 * rectangle of it to draw. It works against a catalogue built in each test and a tile set with
 * fixed metrics. initTestCase moves the current folder into a temporary directory once, so picture
 * names written by writePicture and stored in descriptions resolve there. init empties the
 * catalogue and resets the tile metrics before every test function, so each test builds its own
 * descriptions. Tests that read pictures call beginPass between rounds of rendering, because
 * changed, deleted or newly written files are expected to show from the next pass.
 */
#include "Error.h"
#include "ObjectCatalogue.h"
#include "ObjectImage.h"
#include "RenderFixture.h"
#include "TileSet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Object pictures are named relative to the current folder, as a catalogue stores them.
class ObjectImageTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void numberOnlyImage_data();
    void numberOnlyImage();
    void pictureAndDescriptionSize();
    void lastDescriptionDecidesAndEarlierPicturesAreRead();
    void missingPictureFailsEveryTime();
    void changedPictureShowsAtNextPass();
    void unchangedPictureIsNotDecodedAgain();

private:
    static void writePicture(const QString& name, QSize size, QColor colour);

    QTemporaryDir m_dir;
    TObjectCatalogue m_catalogue;
    TTileSet m_tiles;
};

void ObjectImageTest::initTestCase()
{
    // Done once for the whole run. m_dir lives as long as the test object, so every relative file
    // name below lands in it and is removed with it.
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void ObjectImageTest::init()
{
    // Both members outlive each test function, so they are reset here. Tests that set no metrics
    // of their own see 16 x 16 tiles, 4 per row.
    m_catalogue.Clear();
    m_tiles.setMetrics({16, 16, 4});
}

void ObjectImageTest::writePicture(const QString& name, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(name, "BMP"));
}

// Scans rect inclusively, row by row, and stops at the first pixel whose grey level is below 128.
// rect must lie inside image.
static bool hasDarkPixel(const QImage& image, const QRect& rect)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

void ObjectImageTest::numberOnlyImage_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("width"); // 0 with the next one: no description
    QTest::addColumn<int>("height");
    QTest::addColumn<QRect>("expected");
    // With no description, the number image takes the tile size set in numberOnlyImage (24 x 20),
    // not the 16 x 16 from init.
    QTest::newRow("no description: tile size") << 7 << 0 << 0 << QRect(0, 0, 24, 20);
    QTest::newRow("negative type") << -123 << 0 << 0 << QRect(0, 0, 24, 20);
    QTest::newRow("description without picture") << 9 << 40 << 30 << QRect(0, 0, 40, 30);
    // Yields an empty rectangle, so the test returns before any pixel checks.
    QTest::newRow("width 0 draws nothing") << 9 << 0 << 30 << QRect(0, 0, 0, 30);
}

void ObjectImageTest::numberOnlyImage()
{
    QFETCH(int, type);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QRect, expected);
    // Tiles that are not square, so the tile-size rows can tell width from height.
    m_tiles.setMetrics({24, 20, 4});
    // Zero width and height together mean no description. Width 0 with height 30 still adds one,
    // which gives the empty-rectangle row.
    if (width || height)
        addObjectInfo(m_catalogue, objectInfo(type, "thing", width, height));
    TObjectImages images(m_catalogue, m_tiles);
    QImage image(300, 300, QImage::Format_RGB32);
    // Black beforehand, so the white corner checked below proves the renderer painted it. The
    // renderer is expected to resize the image to the returned rectangle.
    image.fill(Qt::black);
    QCOMPARE(images.RenderObjectImage(type, image), expected);
    if (expected.isEmpty())
        return;
    // The number in dark ink on white: white corner, ink near the top left.
    QCOMPARE(image.size(), expected.size());
    QCOMPARE(image.pixel(expected.width() - 1, expected.height() - 1), qRgb(255, 255, 255));
    QVERIFY(hasDarkPixel(image, QRect(0, 0, expected.width(), expected.height())));
    // A minus sign makes the text wider than the plain number.
    if (type < 0) {
        QImage positive;
        // Renders the positive type into a default image. The two images must differ because of
        // the minus sign.
        TObjectImages(m_catalogue, m_tiles).RenderObjectImage(-type, positive);
        QVERIFY(image != positive);
    }
}

void ObjectImageTest::pictureAndDescriptionSize()
{
    // The description's size counts, not the picture's: a larger picture shows its top-left.
    writePicture("big.bmp", QSize(40, 40), Qt::green);
    // The picture is 40 x 40 but the description says 24 x 12. The returned rectangle follows the
    // description, while the image keeps the picture's full size, converted to RGB32, with its
    // green at (0, 0).
    addObjectInfo(m_catalogue, objectInfo(3, "big", 24, 12, "big.bmp"));
    TObjectImages images(m_catalogue, m_tiles);
    QImage image;
    QCOMPARE(images.RenderObjectImage(3, image), QRect(0, 0, 24, 12));
    QCOMPARE(image.size(), QSize(40, 40));
    QCOMPARE(image.format(), QImage::Format_RGB32);
    QCOMPARE(image.pixel(0, 0), qRgb(0, 255, 0));
}

void ObjectImageTest::lastDescriptionDecidesAndEarlierPicturesAreRead()
{
    writePicture("first.bmp", QSize(8, 8), Qt::red);
    writePicture("second.bmp", QSize(8, 8), Qt::blue);
    addObjectInfo(m_catalogue, objectInfo(5, "first", 8, 8, "first.bmp"));
    addObjectInfo(m_catalogue, objectInfo(6, "other", 4, 4, "missing.bmp"));
    // Type 5 is described twice with type 6 in between. The later description (6 x 2, second.bmp)
    // gives both the rectangle and the blue pixel.
    addObjectInfo(m_catalogue, objectInfo(5, "second", 6, 2, "second.bmp"));
    TObjectImages images(m_catalogue, m_tiles);
    QImage image;
    QCOMPARE(images.RenderObjectImage(5, image), QRect(0, 0, 6, 2));
    QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 255));

    // The earlier description's picture is read too, so its loss shows.
    QVERIFY(QFile::remove("first.bmp"));
    // After a new pass, the removal of first.bmp makes type 5 throw EFOpenError, even though its
    // last description names second.bmp.
    images.beginPass();
    QVERIFY_THROWS_EXCEPTION(EFOpenError, images.RenderObjectImage(5, image));
}

void ObjectImageTest::missingPictureFailsEveryTime()
{
    // ghost.bmp does not exist until the end. bad.bmp exists but holds text, so the two fail with
    // different error types and messages.
    addObjectInfo(m_catalogue, objectInfo(2, "ghost", 8, 8, "ghost.bmp"));
    QFile bad("bad.bmp");
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("no picture here");
    bad.close();
    addObjectInfo(m_catalogue, objectInfo(4, "bad", 8, 8, "bad.bmp"));
    TObjectImages images(m_catalogue, m_tiles);
    QImage image;
    // Three passes, each rendering type 2 twice. The failure is expected every time, both within a
    // pass and after beginPass.
    for (int pass = 0; pass < 3; ++pass) {
        images.beginPass();
        try {
            images.RenderObjectImage(2, image);
            QFAIL("a missing picture rendered");
        } catch (const EFOpenError& error) {
            QCOMPARE(error.message(), QStringLiteral("Cannot open file ghost.bmp"));
        }
        // Within one pass too.
        QVERIFY_THROWS_EXCEPTION(EFOpenError, images.RenderObjectImage(2, image));
        try {
            images.RenderObjectImage(4, image);
            QFAIL("an unreadable picture rendered");
        } catch (const EReadError& error) {
            QCOMPARE(error.message(), QStringLiteral("Bitmap image is not valid"));
        }
    }
    // Once the file exists, it shows.
    writePicture("ghost.bmp", QSize(8, 8), Qt::yellow);
    // Once the file exists, the next pass reads it; the earlier failures are not kept.
    images.beginPass();
    images.RenderObjectImage(2, image);
    QCOMPARE(image.pixel(1, 1), qRgb(255, 255, 0));
}

void ObjectImageTest::changedPictureShowsAtNextPass()
{
    writePicture("door.bmp", QSize(8, 8), Qt::red);
    addObjectInfo(m_catalogue, objectInfo(1, "door", 8, 8, "door.bmp"));
    TObjectImages images(m_catalogue, m_tiles);
    QImage image;
    images.RenderObjectImage(1, image);
    QCOMPARE(image.pixel(0, 0), qRgb(255, 0, 0));

    // Same size and the same modification time as far as a second goes: the cache must not
    // be fooled by either alone.
    const QDateTime stamp = QFileInfo("door.bmp").lastModified();
    // Rewritten in another colour at the same size, then dated 1 ms after the old stamp, so the
    // time differs only below a second.
    writePicture("door.bmp", QSize(8, 8), Qt::cyan);
    QFile file("door.bmp");
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(stamp.addMSecs(1), QFileDevice::FileModificationTime));
    file.close();
    images.beginPass();
    images.RenderObjectImage(1, image);
    QCOMPARE(image.pixel(0, 0), qRgb(0, 255, 255));

    // Now a different size, given the same stamp plus 1 ms as the previous rewrite, so only the
    // size tells the change.
    writePicture("door.bmp", QSize(10, 10), Qt::magenta);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(stamp.addMSecs(1), QFileDevice::FileModificationTime));
    file.close();
    images.beginPass();
    images.RenderObjectImage(1, image);
    QCOMPARE(image.pixel(0, 0), qRgb(255, 0, 255));
}

void ObjectImageTest::unchangedPictureIsNotDecodedAgain()
{
    writePicture("a.bmp", QSize(8, 8), Qt::red);
    writePicture("b.bmp", QSize(8, 8), Qt::blue);
    addObjectInfo(m_catalogue, objectInfo(1, "a", 8, 8, "a.bmp"));
    addObjectInfo(m_catalogue, objectInfo(2, "b", 8, 8, "b.bmp"));
    // Type 3 reuses a.bmp. 5 passes of 4 renders make 20 calls over two distinct files, so a count
    // of 2 means each file is decoded once and shared across types and passes while it is
    // unchanged.
    addObjectInfo(m_catalogue, objectInfo(3, "also a", 8, 8, "a.bmp"));
    TObjectImages images(m_catalogue, m_tiles);
    QImage image;
    for (int pass = 0; pass < 5; ++pass) {
        images.beginPass();
        for (int type : {1, 2, 3, 1})
            images.RenderObjectImage(type, image);
    }
    QCOMPARE(images.cache().decodeCount(), 2);
}

QTEST_MAIN(ObjectImageTest)
#include "tst_ObjectImage.moc"
