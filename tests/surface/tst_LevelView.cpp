#include "Error.h"
#include "MapEdge.h"
#include "SurfaceFixture.h"

#include <QDir>
#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <random>

class LevelViewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(QDir::setCurrent(m_dir.path())); }
    void translucentOverlayBlendsOnce_data();
    void translucentOverlayBlendsOnce();
    void visibleCellsAndScrollMaxima_data();
    void visibleCellsAndScrollMaxima();
    void positionBeyondNewMaximumIsLowered();
    void reportsEndWithTheEditor();
    void drawsEveryVisibleCell_data();
    void drawsEveryVisibleCell();
    void rightMostPositionShowsLastColumnAndRow();
    void tilesBeyondBitmapAreBlack();
    void gridIsOrOfTileAndLines();
    void gridKeepsItsSizeUntilToggled();
    void partialRepaintByPlatform();
    void objectsDrawnInListOrderOverGrid();
    void objectsCoverGridOfAnOlderSize();
    void objectsAcrossCellRowsMatchPlainDrawing_data();
    void objectsAcrossCellRowsMatchPlainDrawing();
    void sharedRedrawMatchesSerial_data();
    void sharedRedrawMatchesSerial();
    void objectPositionTest();
    void hiddenObjectsAreNotDrawn();
    void unreadablePictureEndsRedrawAtThatObject();
    void unreadablePictureIsToldOnceAndShownAsItsNumber();
    void editsRedrawTheirCellsAsAWholeRedrawWould_data();
    void editsRedrawTheirCellsAsAWholeRedrawWould();
    void outlineGoesWithThePointerLeavingTheView();
    void pointerEventsDrawAtOnce();
    void storedExtentFollowsTheEdits();

private:
    QTemporaryDir m_dir;
};

void LevelViewTest::visibleCellsAndScrollMaxima_data()
{
    QTest::addColumn<QSize>("viewSize");
    QTest::addColumn<int>("tileWidth");
    QTest::addColumn<int>("tileHeight");
    QTest::addColumn<int>("maxX");
    QTest::addColumn<int>("maxY");
    QTest::newRow("default window: 37 x 19") << QSize(585, 289) << 16 << 16 << 987 << 1005;
    QTest::newRow("exact multiple: 41 columns") << QSize(640, 288) << 16 << 16 << 983 << 1005;
    QTest::newRow("maximised, 8 px") << QSize(1920, 1080) << 8 << 8 << 783 << 888;
    // Tile size 1 and more than 1024 visible cells: the maximum stays at 0.
    QTest::newRow("more cells than the map") << QSize(1500, 1023) << 1 << 1 << 0 << 0;
    QTest::newRow("metrics 0 act as 1") << QSize(1100, 200) << 0 << 0 << 0 << 823;
}

void LevelViewTest::visibleCellsAndScrollMaxima()
{
    QFETCH(QSize, viewSize);
    QFETCH(int, tileWidth);
    QFETCH(int, tileHeight);
    SurfaceFixture f(viewSize);
    f.document.setTileMetrics({tileWidth, tileHeight, 4});
    QCOMPARE(f.bottom->maximum(), 1023);
    f.editor->view().paint();
    QTEST(f.bottom->maximum(), "maxX");
    QTEST(f.right->maximum(), "maxY");
}

void LevelViewTest::positionBeyondNewMaximumIsLowered()
{
    SurfaceFixture f;
    f.document.SetCell(987, 1005, 42);
    {
        // Positions set while the maxima were still 1023.
        const QSignalBlocker blockBottom(f.bottom);
        const QSignalBlocker blockRight(f.right);
        f.bottom->setValue(1023);
        f.right->setValue(1010);
    }
    f.paints = 0;
    f.editor->view().paint();
    QCOMPARE(f.bottom->value(), 987);
    QCOMPARE(f.right->value(), 1005);
    QCOMPARE(f.state().ScrollX, 987);
    QCOMPARE(f.state().ScrollY, 1005);
    QCOMPARE(f.paints, 2); // each lowered bar redrew through its change event
    QCOMPARE(tileAt(f.surface(), 3, 3), 42);
}

void LevelViewTest::drawsEveryVisibleCell_data()
{
    QTest::addColumn<QSize>("viewSize");
    QTest::addColumn<int>("tileWidth");
    QTest::addColumn<int>("tileHeight");
    QTest::addColumn<bool>("grid");
    QTest::newRow("maximised, 8 x 8") << QSize(1920, 1080) << 8 << 8 << false;
    QTest::newRow("maximised, 8 x 8, grid") << QSize(1920, 1080) << 8 << 8 << true;
    QTest::newRow("default, 16 x 16") << QSize(585, 289) << 16 << 16 << false;
    QTest::newRow("default, 16 x 16, grid") << QSize(585, 289) << 16 << 16 << true;
    QTest::newRow("32 x 16 tiles, grid") << QSize(500, 300) << 32 << 16 << true;
    QTest::newRow("odd 7 x 5 tiles") << QSize(101, 77) << 7 << 5 << false;
    QTest::newRow("odd 7 x 5 tiles, grid") << QSize(101, 77) << 7 << 5 << true;
}

void LevelViewTest::drawsEveryVisibleCell()
{
    QFETCH(QSize, viewSize);
    QFETCH(int, tileWidth);
    QFETCH(int, tileHeight);
    SurfaceFixture f(viewSize);
    f.document.setTileMetrics({tileWidth, tileHeight, 4});
    f.tiles().TileBitmap = numberedTiles(tileWidth, tileHeight);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x)
            f.document.SetCell(x, y, std::uint8_t(x * 7 + y * 13));
    f.bottom->setValue(300);
    f.right->setValue(500);
    QFETCH(bool, grid);
    if (grid)
        f.editor->view().toggleGrid();
    f.clearView();
    f.editor->view().paint();
    // Every pixel shows the right pixel of the right tile: tile in red, place in green and blue,
    // with the grid's blue ORed in along each tile's top and left edge.
    const QImage& s = f.surface();
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            const int tile = std::uint8_t((300 + x / tileWidth) * 7 + (500 + y / tileHeight) * 13);
            const bool line = grid && (x % tileWidth == 0 || y % tileHeight == 0);
            const QRgb expected =
                qRgb(tile, x % tileWidth * 8 % 256, line ? 255 : y % tileHeight * 8 % 256);
            if (s.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
        }
}

void LevelViewTest::rightMostPositionShowsLastColumnAndRow()
{
    SurfaceFixture f;
    f.document.SetCell(1023, 1023, 77);
    f.editor->view().paint();
    f.bottom->setValue(f.bottom->maximum());
    f.right->setValue(f.right->maximum());
    // The partly visible last column and row (from x 576, y 288) hold cell 1023.
    QCOMPARE(tileAt(f.surface(), 580, 288), 77);
    QCOMPARE(tileAt(f.surface(), 575, 287), 0);
}

void LevelViewTest::tilesBeyondBitmapAreBlack()
{
    SurfaceFixture f;
    f.tiles().TileBitmap = numberedTiles(16, 16).copy(0, 0, 56, 16); // tiles 0..3, 3 cut short
    f.document.SetCell(0, 0, 200);
    f.document.SetCell(1, 0, 3);
    f.document.SetCell(2, 0, 2);
    f.clearView();
    f.editor->view().paint();
    QCOMPARE(f.surface().pixel(5, 5), qRgb(0, 0, 0));
    QCOMPARE(f.surface().pixel(16 + 5, 5), qRgb(3, 40, 40));
    QCOMPARE(f.surface().pixel(16 + 9, 5), qRgb(0, 0, 0));
    QCOMPARE(tileAt(f.surface(), 32 + 15, 15), 2);

    // Every tile while the bitmap is still empty.
    f.tiles().TileBitmap = QImage();
    f.clearView();
    f.editor->view().paint();
    QCOMPARE(f.surface().pixel(16 + 5, 5), qRgb(0, 0, 0));
}

void LevelViewTest::gridIsOrOfTileAndLines()
{
    SurfaceFixture f;
    f.document.SetCell(1, 1, 5);
    f.editor->view().toggleGrid();
    QVERIFY(f.viewGrid->isChecked());
    QCOMPARE(f.editor->view().gridImage().size(), QSize(585, 289));
    QCOMPARE(f.view->copyMode(), CopyMode::SrcCopy);
    const QImage& s = f.surface();
    // Tile 5's pixel (x, y) is (5, 8x, 8y): OR with blue fills the blue component on the
    // lines along each tile's top and left edge, and leaves the rest as it is.
    QCOMPARE(s.pixel(16, 16), qRgb(5, 0, 255));
    QCOMPARE(s.pixel(16 + 3, 16), qRgb(5, 24, 255));
    QCOMPARE(s.pixel(16, 16 + 2), qRgb(5, 0, 255));
    QCOMPARE(s.pixel(16 + 3, 16 + 2), qRgb(5, 24, 16));
    QCOMPARE(s.pixel(584, 288), qRgb(0, 64, 255)); // cell (36, 18), inner pixel (8, 0): a line

    f.editor->view().toggleGrid();
    QVERIFY(!f.viewGrid->isChecked());
    QCOMPARE(s.pixel(16, 16), qRgb(5, 0, 0));
}

void LevelViewTest::gridKeepsItsSizeUntilToggled()
{
    SurfaceFixture f(QSize(100, 100));
    f.editor->view().toggleGrid();
    f.resizeView(QSize(200, 150));
    f.document.setTileMetrics({8, 8, 4});
    f.tiles().TileBitmap = numberedTiles(8, 8);
    f.editor->view().paint();
    const QImage& s = f.surface();
    QCOMPARE(s.pixel(16, 40), qRgb(0, 0, 255)); // old spacing: a line at 16
    QCOMPARE(s.pixel(12, 43), qRgb(0, 32, 24)); // none at 8
    QCOMPARE(s.pixel(112, 40), qRgb(0, 0, 0));  // the new area has no lines
    f.editor->view().toggleGrid();
    f.editor->view().toggleGrid();
    QCOMPARE(s.pixel(112, 40), qRgb(0, 0, 255));
    QCOMPARE(s.pixel(8, 41), qRgb(0, 0, 255 | 8));
}

void LevelViewTest::partialRepaintByPlatform()
{
    SurfaceFixture f;
    f.editor->view().toggleGrid();
    f.document.SetCell(0, 0, 9);
    // Sent straight to the hidden view, the events find no paint device to show on.
    for (int i = 0; i < 2; ++i) {
        QTest::ignoreMessage(QtWarningMsg, "QWidget::paintEngine: Should no longer be called");
        QTest::ignoreMessage(QtWarningMsg,
                             "QPainter::begin: Paint device returned engine == 0, type: 1");
    }
    QPaintEvent shown(f.view->rect()); // shows what the toggle drew
    QCoreApplication::sendEvent(f.view, &shown);
    f.clearView();
    // The platform repaints an uncovered part: the counts follow that part, the grid is copied
    // there only, and cells are still placed from the view's top left.
    QPaintEvent uncovered(QRect(8, 8, 100, 40));
    QCoreApplication::sendEvent(f.view, &uncovered);
    QCOMPARE(f.bottom->maximum(), 1024 - (100 / 16 + 1));
    QCOMPARE(f.right->maximum(), 1024 - (40 / 16 + 1));
    const QImage& s = f.surface();
    QCOMPARE(s.pixel(16, 16), qRgb(0, 0, 255));           // inside: tile 0 OR line
    QCOMPARE(s.pixel(3, 3), qRgb(9 | 1, 24 | 2, 24 | 3)); // outside: tile 9 OR what was there
    QCOMPARE(s.pixel(0, 40), qRgb(1, 2, 64 | 3));         // left of the copied grid
    QCOMPARE(s.pixel(0, 50), qRgb(1, 2, 3));              // below the cells counted for that part
    // Such a part is no whole drawing: the next change draws the whole view again.
    f.document.SetCell(5, 5, 3);
    f.editor->view().flush();
    const QImage afterChange = s.copy();
    f.editor->view().paint();
    QCOMPARE(afterChange, s);
    QCOMPARE(f.bottom->maximum(), 987);
}

void LevelViewTest::objectsDrawnInListOrderOverGrid()
{
    SurfaceFixture f;
    f.editor->view().toggleGrid();
    f.document.setTileMetrics({16, 16, 4});
    f.placeObject(1, 10, 10); // no description: a 16 x 16 number image, white around the digit
    f.placeObject(2, 20, 10);
    // A level that stores all of the map: no line of its extent crosses the objects.
    f.document.editHeader([](TLevelHeader& h) {
        h.FixedWidth = h.FixedHeight = 1;
        h.Width = h.Height = 1024;
    });
    f.document.setModified(false);
    f.editor->view().paint();
    const QImage& s = f.surface();
    QCOMPARE(s.pixel(10 + 15, 10 + 15), qRgb(255, 255, 255)); // object 1's corner
    QCOMPARE(s.pixel(16, 25), qRgb(255, 255, 255));           // covers the grid line
    // Object 2 covers object 1 where they overlap: its number at its own top left.
    QImage two;
    f.editor->objectImages().RenderObjectImage(2, two);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            QCOMPARE(s.pixel(20 + x, 10 + y), two.pixel(x, y));
}

void LevelViewTest::objectsCoverGridOfAnOlderSize()
{
    // The grid image no longer fits the view, so its lines are not drawn along with the tiles.
    SurfaceFixture f(QSize(100, 100));
    f.editor->view().toggleGrid();
    f.resizeView(QSize(200, 150));
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    QVERIFY(red.save(QStringLiteral("red.bmp")));
    addObjectInfo(f.document, objectInfo(1, "Red", 16, 16, "red.bmp"));
    f.placeObject(1, 10, 10);
    f.editor->view().paint();
    const QImage& s = f.surface();
    QCOMPARE(s.pixel(16, 25), qRgb(255, 0, 0)); // the object covers the line at x = 16
    QCOMPARE(s.pixel(16, 40), qRgb(0, 0, 255)); // which shows below it
}

void LevelViewTest::objectsAcrossCellRowsMatchPlainDrawing_data()
{
    QTest::addColumn<QSize>("viewSize");
    QTest::addColumn<QRect>("repaint"); // empty: a redraw the program asks for
    QTest::newRow("whole view") << QSize(585, 289) << QRect();
    QTest::newRow("part uncovered") << QSize(585, 289) << QRect(8, 8, 100, 40);
    // Large enough for its bands to be drawn on more than one thread.
    QTest::newRow("maximised") << QSize(1920, 1080) << QRect();
}

void LevelViewTest::objectsAcrossCellRowsMatchPlainDrawing()
{
    QFETCH(QSize, viewSize);
    QFETCH(QRect, repaint);
    SurfaceFixture f(viewSize);
    f.tiles().TileBitmap = numberedTiles(16, 16);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 130; ++x)
            f.document.SetCell(x, y, std::uint8_t(x + 3 * y));
    addObjectInfo(f.document, objectInfo(7, "wide", 40, 20));
    // Partly above and left of the view, across cell rows, overlapping, at the last row of
    // either view size, and many across the whole of the large one.
    const QPoint places[] = {{-5, -7},   {10, 12}, {18, 20},     {100, 30},
                             {570, 280}, {60, 40}, {1900, 1070}, {1000, 500}};
    const std::int32_t types[] = {1, 2, 3, 4, 5, 7, 7, 3};
    for (int i = 0; i < 8; ++i)
        f.placeObject(types[i], places[i].x(), places[i].y());
    for (int i = 0; i < 300; ++i)
        f.placeObject(1 + i % 7, (i * 397) % 1930 - 10, (i * 211) % 1090 - 10);
    if (!repaint.isEmpty())
        for (int i = 0; i < 2; ++i) {
            QTest::ignoreMessage(QtWarningMsg, "QWidget::paintEngine: Should no longer be called");
            QTest::ignoreMessage(QtWarningMsg,
                                 "QPainter::begin: Paint device returned engine == 0, type: 1");
        }
    const auto redraw = [&] {
        f.clearView();
        if (repaint.isEmpty()) {
            f.editor->view().paint();
        } else {
            QPaintEvent uncovered(repaint);
            QCoreApplication::sendEvent(f.view, &uncovered);
        }
    };
    // The reference: the tiles alone, then in list order the image of each object that passes
    // the limit test (the view is not scrolled).
    const QSize limit = repaint.isEmpty() ? f.view->size() : repaint.size();
    f.viewLevelObject->setChecked(false);
    redraw();
    QImage expected = f.surface().copy();
    {
        QPainter p(&expected);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (int i = 0; i < f.document.ObjectListCount(); ++i) {
            const TLevelObject& object = f.document.ObjectAt(i);
            if (object.X > limit.width() || object.Y > limit.height())
                continue;
            QImage image;
            const QRect rect = f.editor->objectImages().RenderObjectImage(object.Type, image);
            p.fillRect(QRect(QPoint(object.X, object.Y), rect.size()), Qt::black);
            p.drawImage(QPoint(object.X, object.Y), image, rect.intersected(image.rect()));
        }
    }
    f.viewLevelObject->setChecked(true);
    redraw();
    QCOMPARE(f.surface(), expected);
}

void LevelViewTest::sharedRedrawMatchesSerial_data()
{
    QTest::addColumn<QSize>("viewSize");
    QTest::addColumn<int>("tileWidth");
    QTest::addColumn<int>("tileHeight");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<bool>("cutBitmap"); // the last tiles cut short by the bitmap's edge
    QTest::addColumn<QRect>("repaint");  // empty: a redraw the program asks for
    QTest::newRow("16 x 16") << QSize(1920, 1080) << 16 << 16 << false << false << QRect();
    QTest::newRow("16 x 16, grid") << QSize(1920, 1080) << 16 << 16 << true << false << QRect();
    QTest::newRow("7 x 5, height not a multiple, grid")
        << QSize(1901, 1063) << 7 << 5 << true << false << QRect();
    QTest::newRow("cut tiles") << QSize(1920, 1080) << 16 << 16 << false << true << QRect();
    QTest::newRow("cut tiles, grid") << QSize(1920, 1080) << 8 << 8 << true << true << QRect();
    QTest::newRow("part uncovered, grid")
        << QSize(1920, 1080) << 16 << 16 << true << true << QRect(5, 7, 1500, 900);
}

// The same scene drawn on the calling thread alone and shared with helpers.
void LevelViewTest::sharedRedrawMatchesSerial()
{
    QFETCH(QSize, viewSize);
    QFETCH(int, tileWidth);
    QFETCH(int, tileHeight);
    QFETCH(bool, grid);
    QFETCH(bool, cutBitmap);
    QFETCH(QRect, repaint);
    const auto scene = [&](int helpers) {
        SurfaceFixture f(viewSize, helpers);
        f.document.setTileMetrics({tileWidth, tileHeight, 4});
        QImage bitmap = numberedTiles(tileWidth, tileHeight);
        if (cutBitmap)
            bitmap = bitmap.copy(0, 0, bitmap.width() - 3, bitmap.height() - tileHeight / 2);
        f.tiles().TileBitmap = bitmap;
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x)
                f.document.SetCell(x, y, std::uint8_t(x * 7 + y * 13));
        addObjectInfo(f.document, objectInfo(7, "wide", 40, 20));
        // Objects across the edges of cell rows, partly outside the view, overlapping.
        for (int i = 0; i < 400; ++i)
            f.placeObject(1 + i % 7, 3 * tileWidth + (i * 397) % 1930 - 10,
                          5 * tileHeight + (i * 211) % 1090 - 10);
        f.bottom->setValue(3);
        f.right->setValue(5);
        if (grid)
            f.editor->view().toggleGrid();
        const auto uncover = [&] {
            QTest::ignoreMessage(QtWarningMsg, "QWidget::paintEngine: Should no longer be called");
            QTest::ignoreMessage(QtWarningMsg,
                                 "QPainter::begin: Paint device returned engine == 0, type: 1");
            QPaintEvent uncovered(repaint);
            QCoreApplication::sendEvent(f.view, &uncovered);
        };
        if (!repaint.isEmpty())
            uncover(); // shows what the program drew; the next one is the platform's own
        f.clearView();
        if (repaint.isEmpty())
            f.editor->view().paint();
        else
            uncover();
        return f.surface().copy();
    };
    const QImage serial = scene(0);
    QCOMPARE(scene(2), serial);
    QCOMPARE(scene(3), serial);
}

void LevelViewTest::objectPositionTest()
{
    // A missing picture tells whether the object was processed: its picture is read.
    SurfaceFixture f;
    addObjectInfo(f.document, objectInfo(3, "ghost", 8, 8, "ghost.bmp"));
    f.bottom->setValue(10);
    f.right->setValue(4);
    const int limitX = 10 * 16 + 585;
    const int limitY = 4 * 16 + 289;
    f.placeObject(3, limitX + 1, 0);
    f.placeObject(3, 0, limitY + 1);
    f.editor->view().paint(); // both skipped
    f.placeObject(3, limitX, limitY);
    QVERIFY_THROWS_EXCEPTION(EFOpenError, f.editor->view().paint());
}

void LevelViewTest::hiddenObjectsAreNotDrawn()
{
    SurfaceFixture f;
    f.placeObject(1, 0, 0);
    f.editor->view().toggleObjects();
    QVERIFY(!f.viewLevelObject->isChecked());
    QCOMPARE(tileAt(f.surface(), 15, 15), 0);
    QCOMPARE(f.surface().pixel(15, 15), qRgb(0, 120, 120));
    f.editor->view().toggleObjects();
    QCOMPARE(f.surface().pixel(15, 15), qRgb(255, 255, 255));
}

void LevelViewTest::unreadablePictureEndsRedrawAtThatObject()
{
    SurfaceFixture f;
    f.editor->view().toggleGrid(); // the copy mode must be back to a plain copy
    addObjectInfo(f.document, objectInfo(3, "ghost", 8, 8, "ghost.bmp"));
    f.placeObject(1, 0, 0);
    f.placeObject(3, 40, 0);
    f.placeObject(1, 80, 0);
    f.document.SetCell(5, 0, 5);
    f.clearView();
    try {
        f.editor->view().paint();
        QFAIL("no error");
    } catch (const EFOpenError& error) {
        QCOMPARE(error.message(), QStringLiteral("Cannot open file ghost.bmp"));
    }
    QCOMPARE(f.surface().pixel(15, 15), qRgb(255, 255, 255));
    QCOMPARE(f.surface().pixel(80 + 15, 15), qRgb(5, 120, 120)); // tile 5, not the object
    QCOMPARE(f.view->copyMode(), CopyMode::SrcCopy);
}

void LevelViewTest::unreadablePictureIsToldOnceAndShownAsItsNumber()
{
    SurfaceFixture f;
    QStringList told;
    f.editor->setPictureFailureHandler([&told](const TError& error) { told << error.message(); });
    addObjectInfo(f.document, objectInfo(3, "ghost", 24, 24, "ghost.bmp"));
    f.placeObject(3, 0, 0);
    const auto redraws = [&](int count) {
        for (int i = 0; i < count; ++i) {
            f.editor->view().paint();
            QCoreApplication::processEvents();
        }
    };
    // What the same object shows when its description names no picture: its number.
    SurfaceFixture plain;
    addObjectInfo(plain.document, objectInfo(3, "ghost", 24, 24));
    plain.placeObject(3, 0, 0);
    plain.editor->view().paint();
    const QImage number = plain.surface().copy(0, 0, 24, 24);
    const auto drawnAsItsNumber = [&] { return f.surface().copy(0, 0, 24, 24) == number; };

    redraws(3);
    QCOMPARE(told, QStringList{"Cannot open file ghost.bmp"}); // once, not at every redraw
    QVERIFY(drawnAsItsNumber());

    // A picture that turns up shows; gone again, it is told once more.
    QImage picture(24, 24, QImage::Format_RGB32);
    picture.fill(qRgb(0, 200, 0));
    QVERIFY(picture.save(QStringLiteral("ghost.bmp"), "BMP"));
    redraws(2);
    QCOMPARE(f.surface().pixel(5, 5), qRgb(0, 200, 0));
    QVERIFY(QFile::remove(QStringLiteral("ghost.bmp")));
    redraws(2);
    QCOMPARE(told.size(), 2);
    QVERIFY(drawnAsItsNumber());
}

QTEST_MAIN(LevelViewTest)
// A document that outlives its editor calls nothing of it afterwards: every connection to the
// document's reports ends with the part of the editor that made it.
void LevelViewTest::reportsEndWithTheEditor()
{
    struct TCountedDocument : TLevelDocument
    {
        int listeners() const { return receivers(SIGNAL(changed(TDocumentChange))); }
    };
    SurfaceFixture f;
    TCountedDocument document;
    TEditorControls controls;
    controls.paintBox = f.view;
    controls.bottomScrollBar = f.bottom;
    controls.rightScrollBar = f.right;
    controls.itemBox = f.itemBox;
    controls.itemScrollBar = f.itemBar;
    controls.objectBox = f.objectBox;
    controls.viewLevelObject = f.viewLevelObject;
    controls.viewGrid = f.viewGrid;
    auto editor = std::make_unique<TLevelEditor>(
        document, controls, [](const QString&) {}, nullptr, 0);
    QVERIFY(document.listeners() > 0);
    editor.reset();
    // Every report first, so that one reaching the destroyed editor is a use-after-free that
    // the sanitizer build reports, before the count tells of a connection left behind.
    document.SetCell(3, 4, 9);
    document.AppendObject({1, 0, 16, 16});
    document.ReplaceObject(0, {1, 2, 32, 16});
    document.DeleteObject(0);
    document.editHeader([](TLevelHeader& header) { header.FixedWidth = 1; });
    document.Reset(16, 16, 4);
    QCOMPARE(document.Cell(3, 4), 0);
    QCOMPARE(document.listeners(), 0);
}

void LevelViewTest::translucentOverlayBlendsOnce_data()
{
    QTest::addColumn<QPoint>("edited"); // a cell changed while the preview shows
    QTest::newRow("elsewhere") << QPoint(20, 10);
    QTest::newRow("beside the preview") << QPoint(9, 4);
    QTest::newRow("under the preview") << QPoint(8, 4);
}

void LevelViewTest::translucentOverlayBlendsOnce()
{
    // The brush's translucent preview stays while other cells redraw: each redraw of a part
    // blends it over that part's fresh pixels alone, to what a whole redraw shows.
    QFETCH(QPoint, edited);
    SurfaceFixture f;
    f.editor->view().paint();
    f.editor->state().CurrentTile = 5; // other pixels than the ground's tile 0
    f.editor->tools().chooseTool(emPutTile);
    f.moveTo(8 * 16 + 8, 4 * 16 + 8);
    QVERIFY(f.editor->view().overlay().pointerBlock);
    f.document.SetCell(edited.x(), edited.y(), 7);
    f.editor->view().flush();
    f.document.SetCell(edited.x(), edited.y(), 9);
    f.editor->view().flush();
    QVERIFY(f.editor->view().overlay().pointerBlock);
    const QImage parts = f.surface().copy();
    f.editor->view().paint();
    QCOMPARE(parts, f.surface());
}

#include "tst_LevelView.moc"

void LevelViewTest::editsRedrawTheirCellsAsAWholeRedrawWould_data()
{
    QTest::addColumn<int>("tileWidth");
    QTest::addColumn<int>("tileHeight");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<int>("zoom");   // exponent
    QTest::addColumn<QPoint>("pan"); // view pixels, after the scroll: into the first cell
    QTest::newRow("16 x 16, grid off") << 16 << 16 << false << QPoint(0, 0) << 0 << QPoint();
    QTest::newRow("16 x 16, grid on, scrolled")
        << 16 << 16 << true << QPoint(3, 2) << 0 << QPoint();
    QTest::newRow("12 x 8, grid on") << 12 << 8 << true << QPoint(1, 0) << 0 << QPoint();
    QTest::newRow("16 x 16, grid on, panned")
        << 16 << 16 << true << QPoint(1, 1) << 0 << QPoint(5, 9);
    QTest::newRow("16 x 16, zoom 4, grid on, panned")
        << 16 << 16 << true << QPoint(0, 0) << 2 << QPoint(13, 7);
    QTest::newRow("16 x 16, zoom 1/4, panned")
        << 16 << 16 << false << QPoint(0, 0) << -2 << QPoint(3, 1);
    QTest::newRow("12 x 8, zoom 1/2, grid on, panned")
        << 12 << 8 << true << QPoint(1, 0) << -1 << QPoint(5, 2);
}

// After each action of a session, the view's pixels equal those of a whole redraw of the same
// state, and a pixel far from the action was not drawn again.
void LevelViewTest::editsRedrawTheirCellsAsAWholeRedrawWould()
{
    QFETCH(int, tileWidth);
    QFETCH(int, tileHeight);
    QFETCH(bool, grid);
    QFETCH(QPoint, scroll);
    QFETCH(int, zoom);
    QFETCH(QPoint, pan);
    SurfaceFixture f(QSize(301, 203));
    f.document.setTileMetrics({tileWidth, tileHeight, 4});
    f.tiles().TileBitmap = numberedTiles(tileWidth, tileHeight);
    QImage picture(20, 14, QImage::Format_RGB32);
    picture.fill(qRgb(200, 30, 90));
    picture.setPixel(3, 3, qRgb(0, 0, 0));
    QVERIFY(picture.save(QStringLiteral("partial.bmp"), "BMP"));
    addObjectInfo(f.document, objectInfo(4, "crate", 20, 14, "partial.bmp"));
    addObjectInfo(f.document, objectInfo(6, "mark", 9, 30));
    f.editor->tools().refillObjectBox();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            f.document.SetCell(x, y, std::uint8_t((x * 7 + y * 3) % 256));
    const int ox = scroll.x() * tileWidth, oy = scroll.y() * tileHeight;
    f.placeObject(4, ox + 30, oy + 25);
    f.placeObject(6, ox + 40, oy + 30);  // over the crate
    f.placeObject(4, ox - 10, oy + 100); // partly left of the view
    f.bottom->setValue(scroll.x());
    f.right->setValue(scroll.y());
    if (grid)
        f.editor->view().toggleGrid();
    f.editor->restoreZoom(TZoom::fromExponent(zoom));
    f.editor->view().paint();
    f.editor->view().panBy(pan);
    QCOMPARE(QPoint(f.state().OffsetX, f.state().OffsetY), pan);

    // A pixel no action of the session draws on, at every zoom.
    const QPoint far = zoom > 0 ? QPoint(290, 5) : QPoint(290, 195);
    const QRgb marker = qRgb(1, 2, 3);
    // The surface's pixel that holds the view's pixel p, as far as a pan moved it.
    const auto kept = [&](QPoint p) {
        return f.view->surfaceParts(QRect(p, QSize(1, 1)))[0].surface;
    };
    // The first pixel where the view differs from a whole redraw, or none.
    enum Expected { Part, Whole, Either };
    const auto check = [&](const char* action, Expected expected = Part) {
        const bool wholeExpected = expected == Whole;
        f.editor->view().flush();
        const QImage shown = f.view->shown();
        const bool drewOnlyPart = shown.pixel(far) == marker;
        f.editor->view().paint();
        const QImage whole = f.view->shown();
        QString differs;
        for (int y = 0; y < shown.height() && differs.isEmpty(); ++y)
            for (int x = 0; x < shown.width() && differs.isEmpty(); ++x)
                if (shown.pixel(x, y) != whole.pixel(x, y) && QPoint(x, y) != far)
                    differs = QStringLiteral("%1: differs at %2, %3").arg(action).arg(x).arg(y);
        f.surface().setPixel(kept(far), marker);
        if (expected != Either && drewOnlyPart == wholeExpected)
            return QString::fromLatin1(wholeExpected ? "%1: drew only a part"
                                                     : "%1: redrew the whole view")
                .arg(action);
        return differs;
    };
    f.surface().setPixel(kept(far), marker);
    // A pan moves what was drawn and draws what comes in, and so does the way back.
    const auto panned = [&](QPoint by) {
        const auto origin = [&] {
            const TEditorState& s = f.state();
            const TViewport at(QPoint(s.ScrollX, s.ScrollY), f.tiles().metrics(), s.Zoom,
                               QPoint(s.OffsetX, s.OffsetY));
            return QPoint(int(at.zoomedOriginX()), int(at.zoomedOriginY()));
        };
        f.editor->view().paint();
        const QPoint before = origin();
        f.editor->view().panBy(by);
        QString drawn = check("a pan", Either);
        // The way back moves the pixels by as far as the pan went (less at the map's edge).
        const QPoint went = origin() - before;
        f.editor->view().paint();
        f.surface().setPixel(kept(far - went), marker);
        f.editor->view().panBy(-went);
        return drawn + check("a pan back");
    };

    // The pointer over the level pixel (x, y) counted from the scroll cell's corner, as the view
    // stands: the same level points at every zoom.
    const auto moveTo = [&](int x, int y) {
        const TEditorState& s = f.state();
        const TViewport at(QPoint(s.ScrollX, s.ScrollY), f.tiles().metrics(), s.Zoom,
                           QPoint(s.OffsetX, s.OffsetY));
        const QPoint view = at.viewPixel(at.corner() + QPoint(x, y));
        f.moveTo(view.x(), view.y());
    };
    const auto choose = [&](int index) {
        f.objectBox->setCurrentIndex(index);
        f.editor->tools().chooseObject();
    };
    f.editor->palette().pointAt(1);
    f.editor->palette().chooseTile();
    moveTo(35, 27);
    QCOMPARE(check("brush outline"), QString());
    moveTo(52, 27);
    QCOMPARE(check("brush outline moved"), QString());
    f.leftClick();
    QCOMPARE(check("a cell painted"), QString());
    f.press(Qt::LeftButton);
    for (int x = 52; x < 140; x += 5)
        moveTo(x, 60);
    f.release();
    QCOMPARE(check("a stroke"), QString());
    QCOMPARE(panned(QPoint(-9, 4)), QString());
    QCOMPARE(panned(QPoint(31, 0)), QString());
    choose(0);
    moveTo(100, 90);
    QCOMPARE(check("put preview"), QString());
    moveTo(33, 21);
    QCOMPARE(check("put preview moved over objects"), QString());
    f.leftClick();
    QCOMPARE(check("an object placed over others"), QString());
    choose(1);
    moveTo(2, 100);
    f.leftClick();
    QCOMPARE(check("an object placed at the view's edge"), QString());
    f.editor->tools().chooseTool(emDeleteObject);
    moveTo(45, 35);
    QCOMPARE(check("delete outline"), QString());
    f.leftClick();
    QCOMPARE(check("the object under the pointer deleted"), QString());
    f.editor->history().undo();
    QCOMPARE(check("undo of the delete"), QString());
    f.editor->history().undo();
    f.editor->history().undo();
    QCOMPARE(check("undo of the placements"), QString());
    f.editor->history().redo();
    QCOMPARE(check("redo"), QString());
    f.document.ReplaceObject(0, TLevelObject{4, 1, ox + 60, oy + 50});
    QCOMPARE(check("an object moved"), QString());
    // Another description of a type changes every object of it, not only those under the
    // pointer's outline: the view is drawn whole, after the description dialog and at the next
    // outline move after any other change.
    moveTo(200, 150);
    QCOMPARE(check("delete outline gone"), QString());
    addObjectInfo(f.document, objectInfo(4, "crate", 11, 7, "partial.bmp"));
    moveTo(42, 40);
    QCOMPARE(check("an outline move after a description changed", Whole), QString());
    addObjectInfo(f.document, objectInfo(4, "crate", 30, 20, "partial.bmp"));
    f.editor->tools().addObject();
    QCOMPARE(check("the description dialog closed", Whole), QString());

    // Whatever changes every cell, or leaves pixels undrawn, makes the next outline move draw
    // the whole view: tiles per row, the tile size (and, with the grid on, for as long as the
    // grid keeps its older size), the view's size, the tile bitmap.
    f.editor->tools().chooseTool(emDeleteObject);
    bool over = false;
    const auto outlineMoves = [&] {
        over = !over;
        moveTo(over ? 42 : 200, over ? 40 : 150);
    };
    outlineMoves();
    QCOMPARE(check("delete tool again"), QString());
    f.document.setTileMetrics({tileWidth, tileHeight, 8});
    outlineMoves();
    QCOMPARE(check("an outline move after tiles per row changed", Whole), QString());
    f.document.setTileMetrics({tileWidth + 4, tileHeight, 8});
    outlineMoves();
    QCOMPARE(check("an outline move after the tile size changed", Whole), QString());
    outlineMoves();
    QCOMPARE(check("the next outline move", grid ? Whole : Part), QString());
    f.resizeView(QSize(331, 223));
    outlineMoves();
    QCOMPARE(check("an outline move after the view grew", Whole), QString());
    f.tiles().TileBitmap = numberedTiles(tileWidth + 4, tileHeight, 8);
    outlineMoves();
    QCOMPARE(check("an outline move after another tile bitmap", Whole), QString());
}

// The put-object outline follows the pointer into the view and goes when it leaves; a redraw of
// the whole view then shows no outline either.
void LevelViewTest::outlineGoesWithThePointerLeavingTheView()
{
    SurfaceFixture f;
    addObjectInfo(f.document, objectInfo(4, "crate", 20, 14));
    f.editor->tools().refillObjectBox();
    f.editor->view().toggleGrid();
    f.editor->view().paint();
    const QImage plain = f.surface().copy();
    f.objectBox->setCurrentIndex(0);
    f.editor->tools().chooseObject();
    f.moveTo(50, 40);
    f.editor->view().flush();
    QVERIFY(f.surface() != plain);
    QEvent left(QEvent::Leave);
    QCoreApplication::sendEvent(f.view, &left);
    f.editor->view().flush();
    QCOMPARE(f.surface(), plain);
    f.editor->view().paint();
    QCOMPARE(f.surface(), plain);
    f.moveTo(50, 40); // back at the same place: the outline shows again
    f.editor->view().flush();
    QVERIFY(f.surface() != plain);
}

// A pointer event draws what it changed before it returns, and asks no later redraw; a change
// from elsewhere still asks for one.
void LevelViewTest::pointerEventsDrawAtOnce()
{
    SurfaceFixture f;
    f.state().CurrentTile = 3;
    f.editor->tools().chooseTool(emPutTile);
    f.editor->view().paint();
    int asked = 0;
    const std::function<void()> ask = f.editor->view().onStale;
    f.editor->view().onStale = [&] {
        ++asked;
        ask();
    };
    const QImage plain = f.surface().copy();
    f.moveTo(50, 40);
    QVERIFY(!f.editor->view().isStale());
    QVERIFY(f.surface() != plain); // the brush's preview
    f.moveTo(90, 40);
    f.press();
    f.release();
    QVERIFY(!f.editor->view().isStale());
    QCOMPARE(asked, 0);
    f.editor->view().markStale(QRect(0, 0, 10, 10));
    QCOMPARE(asked, 1);
}

// The extent kept from the cells' changes is always the one a save's pass over the map finds:
// after edits that grow it, empty its last column or row, or touch cells inside it.
void LevelViewTest::storedExtentFollowsTheEdits()
{
    TLevelDocument document;
    TStoredExtent kept;
    QObject::connect(&document, &TLevelDocument::changed, [&](const TDocumentChange& change) {
        if (change.kind == TDocumentChange::Kind::Cells)
            kept.cellsChanged(document, change.cells);
    });
    const auto trimmed = [&] {
        const TLevelExtent e = TrimmedExtent(document.Map());
        return QSize(e.Width, e.Height);
    };
    QCOMPARE(kept.extent(document), QSize(2, 2));
    const struct
    {
        int x, y, tile;
        QSize extent;
    } edits[] = {{1023, 0, 5, {1024, 2}},    {0, 1023, 5, {1024, 1024}}, {1023, 0, 0, {2, 1024}},
                 {300, 700, 1, {301, 1024}}, {0, 1023, 0, {301, 701}},   {300, 700, 0, {2, 2}},
                 {1, 1, 9, {2, 2}},          {1, 1, 0, {2, 2}}};
    for (const auto& edit : edits) {
        document.SetCell(edit.x, edit.y, std::uint8_t(edit.tile));
        QCOMPARE(kept.extent(document), edit.extent);
        QCOMPARE(kept.extent(document), trimmed());
    }
    // Many random edits, of cells and of rectangles, near the extent's edges and far off.
    std::mt19937 random(23);
    for (int i = 0; i < 3000; ++i) {
        const QSize now = kept.extent(document);
        const auto near = [&](int edge) {
            return std::clamp(edge - 3 + int(random() % 6), 0, 1023);
        };
        const int x = random() % 4 == 0 ? int(random() % 1024) : near(now.width());
        const int y = random() % 4 == 0 ? int(random() % 1024) : near(now.height());
        const std::uint8_t tile = random() % 3 == 0 ? std::uint8_t(random()) : 0;
        if (random() % 5 == 0) {
            TCellEdit edit(document);
            const int w = 1 + int(random() % 8);
            const int h = 1 + int(random() % 8);
            for (int cy = y; cy < std::min(y + h, 1024); ++cy)
                for (int cx = x; cx < std::min(x + w, 1024); ++cx)
                    edit.set(cx, cy, tile);
            edit.finish();
        } else {
            document.SetCell(x, y, tile);
        }
        QCOMPARE(kept.extent(document), trimmed());
    }
    // Large changes: a quarter of the map filled, then all of it cleared.
    for (const auto& [rect, tile] :
         {std::pair{QRect(0, 0, 1024, 300), 7}, {QRect(0, 0, 1024, 1024), 0}}) {
        TCellEdit edit(document);
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                edit.set(x, y, std::uint8_t(tile));
        edit.finish();
        QCOMPARE(kept.extent(document), trimmed());
    }
    QCOMPARE(kept.extent(document), QSize(2, 2));
    // Fixed sides are what the header says, within the map.
    document.editHeader([](TLevelHeader& h) {
        h.FixedWidth = 1;
        h.Width = 5000;
    });
    QCOMPARE(kept.extent(document).width(), 1024);
    QCOMPARE(kept.extent(document).height(), trimmed().height());
}
