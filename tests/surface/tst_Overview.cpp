#include "CellColours.h"
#include "LevelDocument.h"
#include "Overview.h"
#include "RenderFixture.h"
#include "TileSet.h"

#include <QPaintEvent>
#include <QRandomGenerator>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace {

// Records the regions of the paint events of the widget it filters.
struct PaintRecorder : QObject
{
    QList<QRegion> painted;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted.append(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
};

// The level, its colours and an overview of them, kept current from the document's reports as
// the main window keeps them.
struct OverviewFixture
{
    TLevelDocument document;
    TTileSet tiles;
    TCellColours colours;
    PaintRecorder recorder;
    TOverview overview;

    explicit OverviewFixture(TOverviewScale scale) : overview(colours, scale)
    {
        tiles.TileBitmap = randomPixels(QSize(64, 1024), 21);
        {
            TCellEdit edit(document);
            for (int y = 0; y < MapRows; ++y)
                for (int x = 0; x < MapColumns; ++x)
                    edit.row(y)[x] = std::uint8_t(x * 5 + y * 3);
            edit.touch(QRect(0, 0, MapColumns, MapRows));
        }
        colours.update(document, tiles);
        overview.allChanged();
        QObject::connect(&document, &TLevelDocument::changed, [this](const TDocumentChange& c) {
            if (c.kind == TDocumentChange::Kind::Cells) {
                colours.cellsChanged(document, c.cells);
                overview.cellsChanged(c.cells);
            } else if (c.kind == TDocumentChange::Kind::Reset) {
                colours.levelReset(document);
                overview.allChanged();
            }
        });
    }

    int cellsPerPixel() const { return overview.scale() == TOverviewScale::Cell ? 1 : 2; }

    // The map at the overview's scale, from the tiles' colours: at 2 x 2 cells a pixel, the
    // rounded mean of each channel.
    QImage expectedPicture() const
    {
        const int k = cellsPerPixel();
        QImage image(MapColumns / k, MapRows / k, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                int sum[3] = {0, 0, 0};
                for (int dy = 0; dy < k; ++dy)
                    for (int dx = 0; dx < k; ++dx) {
                        const QRgb c = colours.colourOf(document.Cell(k * x + dx, k * y + dy));
                        sum[0] += qRed(c);
                        sum[1] += qGreen(c);
                        sum[2] += qBlue(c);
                    }
                const int n = k * k;
                image.setPixel(
                    x, y, qRgb((sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n));
            }
        return image;
    }

    // Shown on the offscreen platform, with its paint events recorded from then on.
    bool show()
    {
        overview.show();
        if (!QTest::qWaitForWindowExposed(&overview))
            return false;
        overview.installEventFilter(&recorder);
        settle();
        return true;
    }
    // Lets pending repaints happen, then forgets them.
    void settle() { repainted(); }
    // What the repaints since the last call covered.
    QRegion repainted()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QRegion all;
        for (const QRegion& region : recorder.painted)
            all += region;
        recorder.painted.clear();
        return all;
    }
};

// The one-pixel border inside r.
QRegion ring(const QRect& r)
{
    return QRegion(r) - QRegion(r.adjusted(1, 1, -1, -1));
}

// The pixels a frame in r covers: its two rings.
QRegion rings(const QRect& r)
{
    return ring(r) + ring(r.adjusted(1, 1, -1, -1));
}

// picture with a frame in r: a dark ring, a light one inside it.
QImage withFrame(QImage picture, const QRect& r)
{
    const auto paint = [&picture](const QRegion& region, QRgb colour) {
        for (const QRect& part : region)
            for (int y = part.top(); y <= part.bottom(); ++y)
                for (int x = part.left(); x <= part.right(); ++x)
                    picture.setPixel(x, y, colour);
    };
    paint(ring(r), qRgb(0, 0, 0));
    paint(ring(r.adjusted(1, 1, -1, -1)), qRgb(255, 255, 255));
    return picture;
}

} // namespace

// What the platform shows of a widget, as its paint events left it.
QImage onScreen(QWidget& widget)
{
    return widget.screen()->grabWindow(widget.winId()).toImage();
}

class OverviewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scaleForScreen_data();
    void scaleForScreen();
    void showsTheMapAtItsScale_data();
    void showsTheMapAtItsScale();
    void changedCellsRepaintOnlyTheirPixels_data();
    void changedCellsRepaintOnlyTheirPixels();
    void movedFrameRepaintsOnlyItsRings_data();
    void movedFrameRepaintsOnlyItsRings();
    void allChangedRedrawsEverything_data();
    void allChangedRedrawsEverything();
    void pressAndDragAskForCells_data();
    void pressAndDragAskForCells();
    void windowHoldsTheOverview();
};

void OverviewTest::scaleForScreen_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<TOverviewScale>("scale");
    QTest::newRow("1920 x 1200") << QSize(1920, 1200) << TOverviewScale::Cell;
    QTest::newRow("3840 x 2160") << QSize(3840, 2160) << TOverviewScale::Cell;
    QTest::newRow("just enough") << QSize(1040, 1088) << TOverviewScale::Cell;
    QTest::newRow("1920 x 1080 less a panel") << QSize(1920, 1040) << TOverviewScale::Block;
    QTest::newRow("1280 x 1024: no room for the caption")
        << QSize(1280, 1024) << TOverviewScale::Block;
    QTest::newRow("a pixel too low") << QSize(1040, 1087) << TOverviewScale::Block;
    QTest::newRow("a pixel too narrow") << QSize(1039, 1088) << TOverviewScale::Block;
}

void OverviewTest::scaleForScreen()
{
    QFETCH(QSize, available);
    QFETCH(TOverviewScale, scale);
    QCOMPARE(TOverview::scaleFor(available), scale);
    QCOMPARE(TOverview::scaleFor(static_cast<const QScreen*>(nullptr)), TOverviewScale::Block);
}

void OverviewTest::showsTheMapAtItsScale_data()
{
    QTest::addColumn<TOverviewScale>("scale");
    QTest::addColumn<int>("side");
    QTest::newRow("a pixel per cell") << TOverviewScale::Cell << 1024;
    QTest::newRow("a pixel per 2 x 2 cells") << TOverviewScale::Block << 512;
}

void OverviewTest::showsTheMapAtItsScale()
{
    QFETCH(TOverviewScale, scale);
    QFETCH(int, side);
    OverviewFixture f(scale);
    QCOMPARE(f.overview.size(), QSize(side, side));
    QCOMPARE(f.overview.minimumSize(), f.overview.maximumSize());
    const QImage expected = f.expectedPicture();
    QString diff = imageDifference(f.overview.picture(), expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    diff = imageDifference(f.overview.grab().toImage(), expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // A part painted alone shows the picture's pixels of that part.
    const QRect part(300, 200, 41, 30);
    diff = imageDifference(f.overview.grab(part).toImage(), expected.copy(part));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void OverviewTest::changedCellsRepaintOnlyTheirPixels_data()
{
    QTest::addColumn<TOverviewScale>("scale");
    QTest::addColumn<QRect>("cells");
    QTest::addColumn<QRect>("repaint");
    const auto cell = TOverviewScale::Cell;
    const auto block = TOverviewScale::Block;
    // (501, 301) lies on the frame's corner, which the repaint must draw again.
    QTest::newRow("cell: one on the frame")
        << cell << QRect(501, 301, 1, 1) << QRect(501, 301, 1, 1);
    QTest::newRow("cell: a block") << cell << QRect(3, 5, 10, 7) << QRect(3, 5, 10, 7);
    QTest::newRow("cell: the last") << cell << QRect(1023, 1023, 1, 1) << QRect(1023, 1023, 1, 1);
    QTest::newRow("2 x 2: one on the frame")
        << block << QRect(501, 301, 1, 1) << QRect(250, 150, 1, 1);
    QTest::newRow("2 x 2: odd edges") << block << QRect(3, 5, 10, 7) << QRect(1, 2, 6, 4);
    QTest::newRow("2 x 2: the first") << block << QRect(0, 0, 1, 1) << QRect(0, 0, 1, 1);
    QTest::newRow("2 x 2: the last") << block << QRect(1023, 1023, 1, 1) << QRect(511, 511, 1, 1);
}

void OverviewTest::changedCellsRepaintOnlyTheirPixels()
{
    QFETCH(TOverviewScale, scale);
    QFETCH(QRect, cells);
    QFETCH(QRect, repaint);
    OverviewFixture f(scale);
    f.overview.setVisibleArea(QRectF(400, 250, 102, 52));
    QVERIFY(f.show());
    {
        TCellEdit edit(f.document);
        for (int y = cells.top(); y <= cells.bottom(); ++y)
            for (int x = cells.left(); x <= cells.right(); ++x)
                edit.set(x, y, std::uint8_t(f.document.Cell(x, y) + 1 + x % 3));
    }
    QCOMPARE(f.repainted(), QRegion(repaint));
    const QImage expected = f.expectedPicture();
    QString diff = imageDifference(f.overview.picture(), expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    diff = imageDifference(onScreen(f.overview), withFrame(expected, f.overview.frameRect()));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void OverviewTest::movedFrameRepaintsOnlyItsRings_data()
{
    QTest::addColumn<TOverviewScale>("scale");
    QTest::addColumn<QRectF>("first");
    QTest::addColumn<QRect>("firstFrame");
    QTest::addColumn<QRectF>("second");
    QTest::addColumn<QRect>("secondFrame");
    const auto cell = TOverviewScale::Cell;
    const auto block = TOverviewScale::Block;
    // Every pixel showing part of a visible cell lies inside the frame.
    QTest::newRow("cell: moved right")
        << cell << QRectF(100.5, 200.25, 60, 40) << QRect(100, 200, 61, 41)
        << QRectF(300, 200.25, 60, 40) << QRect(300, 200, 60, 41);
    QTest::newRow("cell: past the map's corner, along its edges")
        << cell << QRectF(1000, -10.5, 60, 40) << QRect(1000, 0, 24, 30)
        << QRectF(-30, 1000.75, 40, 40) << QRect(0, 1000, 10, 24);
    QTest::newRow("cell: larger than the map, then small")
        << cell << QRectF(-100, -50, 1920, 1080) << QRect(0, 0, 1024, 1024) << QRectF(10, 10, 8, 4)
        << QRect(10, 10, 8, 4);
    QTest::newRow("cell: then wholly off the map")
        << cell << QRectF(10, 10, 8, 4) << QRect(10, 10, 8, 4) << QRectF(2000, 0, 10, 10)
        << QRect();
    QTest::newRow("2 x 2: moved") << block << QRectF(100.5, 200.25, 60, 40)
                                  << QRect(50, 100, 31, 21) << QRectF(301, 0, 60, 40)
                                  << QRect(150, 0, 31, 20);
    QTest::newRow("2 x 2: smaller than its rings")
        << block << QRectF(500, 500, 100, 100) << QRect(250, 250, 50, 50) << QRectF(600, 600, 3, 2)
        << QRect(300, 300, 2, 1);
    QTest::newRow("2 x 2: past the map's corner")
        << block << QRectF(960.5, 990, 200, 80) << QRect(480, 495, 32, 17) << QRectF(-3, -3, 20, 20)
        << QRect(0, 0, 9, 9);
}

void OverviewTest::movedFrameRepaintsOnlyItsRings()
{
    QFETCH(TOverviewScale, scale);
    QFETCH(QRectF, first);
    QFETCH(QRect, firstFrame);
    QFETCH(QRectF, second);
    QFETCH(QRect, secondFrame);
    OverviewFixture f(scale);
    QVERIFY(f.show());
    const QImage picture = f.expectedPicture();

    f.overview.setVisibleArea(first);
    QCOMPARE(f.overview.frameRect(), firstFrame);
    QCOMPARE(f.repainted(), rings(firstFrame));
    QString diff = imageDifference(onScreen(f.overview), withFrame(picture, firstFrame));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    f.overview.setVisibleArea(second);
    QCOMPARE(f.overview.visibleArea(), second);
    QCOMPARE(f.overview.frameRect(), secondFrame);
    QCOMPARE(f.repainted(), rings(firstFrame) + rings(secondFrame));
    // The old frame is gone from the screen, the new one shows there and in a whole drawing.
    const QImage expected = withFrame(picture, secondFrame);
    diff = imageDifference(onScreen(f.overview), expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    diff = imageDifference(f.overview.grab().toImage(), expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    // Another area that gives the same frame paints nothing.
    f.settle(); // grab() paints too
    const QRectF inside = second.adjusted(0.1, 0.1, -0.1, -0.1);
    f.overview.setVisibleArea(inside);
    QCOMPARE(f.overview.visibleArea(), inside);
    QCOMPARE(f.overview.frameRect(), secondFrame);
    QVERIFY(f.repainted().isEmpty());
}

void OverviewTest::allChangedRedrawsEverything_data()
{
    QTest::addColumn<TOverviewScale>("scale");
    QTest::newRow("a pixel per cell") << TOverviewScale::Cell;
    QTest::newRow("a pixel per 2 x 2 cells") << TOverviewScale::Block;
}

void OverviewTest::allChangedRedrawsEverything()
{
    QFETCH(TOverviewScale, scale);
    OverviewFixture f(scale);
    f.overview.setVisibleArea(QRectF(30, 40, 300, 200));
    QVERIFY(f.show());
    const QRect frame = f.overview.frameRect();

    f.tiles.TileBitmap = randomPixels(QSize(64, 1024), 22);
    QVERIFY(f.colours.update(f.document, f.tiles));
    f.overview.allChanged();
    QCOMPARE(f.repainted(), QRegion(f.overview.rect()));
    QString diff = imageDifference(onScreen(f.overview), withFrame(f.expectedPicture(), frame));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    f.document.Reset(16, 16, 4); // New: every cell tile 0
    QCOMPARE(f.repainted(), QRegion(f.overview.rect()));
    QImage empty(f.overview.size(), QImage::Format_RGB32);
    empty.fill(f.colours.colourOf(0));
    diff = imageDifference(f.overview.picture(), empty);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    diff = imageDifference(onScreen(f.overview), withFrame(empty, frame));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void OverviewTest::pressAndDragAskForCells_data()
{
    QTest::addColumn<TOverviewScale>("scale");
    QTest::addColumn<QList<QPoint>>("path"); // pressed at the first, moved to the others
    QTest::addColumn<QList<QPoint>>("cells");
    const auto cell = TOverviewScale::Cell;
    const auto block = TOverviewScale::Block;
    QTest::newRow("cell: click") << cell << QList<QPoint>{{10, 20}} << QList<QPoint>{{10, 20}};
    QTest::newRow("cell: drag past every edge")
        << cell << QList<QPoint>{{1000, 5}, {1023, 1023}, {1030, -4}, {-8, 2000}, {1, 2}}
        << QList<QPoint>{{1000, 5}, {1023, 1023}, {1023, 0}, {0, 1023}, {1, 2}};
    // The top-left cell of the 2 x 2 cells under the pointer.
    QTest::newRow("2 x 2: click") << block << QList<QPoint>{{10, 21}} << QList<QPoint>{{20, 42}};
    QTest::newRow("2 x 2: drag past every edge")
        << block << QList<QPoint>{{1, 1}, {511, 511}, {600, -3}, {-1, 512}, {255, 128}}
        << QList<QPoint>{{2, 2}, {1022, 1022}, {1022, 0}, {0, 1022}, {510, 256}};
}

void OverviewTest::pressAndDragAskForCells()
{
    QFETCH(TOverviewScale, scale);
    QFETCH(QList<QPoint>, path);
    QFETCH(QList<QPoint>, cells);
    OverviewFixture f(scale);
    QSignalSpy spy(&f.overview, &TOverview::centreRequested);
    QTest::mousePress(&f.overview, Qt::LeftButton, Qt::NoModifier, path.first());
    for (qsizetype i = 1; i < path.size(); ++i)
        QTest::mouseMove(&f.overview, path[i]);
    QTest::mouseRelease(&f.overview, Qt::LeftButton, Qt::NoModifier, path.last());
    QList<QPoint> asked;
    for (const QList<QVariant>& arguments : spy)
        asked.append(arguments.at(0).toPoint());
    QCOMPARE(asked, cells);

    // Neither another button nor a move without a button asks.
    spy.clear();
    QTest::mousePress(&f.overview, Qt::RightButton, Qt::NoModifier, QPoint(40, 40));
    QTest::mouseMove(&f.overview, QPoint(50, 50));
    QTest::mouseRelease(&f.overview, Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseMove(&f.overview, QPoint(60, 60));
    QCOMPARE(spy.size(), 0);
}

void OverviewTest::windowHoldsTheOverview()
{
    TCellColours colours;
    TOverviewWindow window(colours, TOverviewScale::Block);
    QCOMPARE(window.windowTitle(), QStringLiteral("Overview"));
    QCOMPARE(window.windowType(), Qt::Tool);
    QCOMPARE(window.overview()->parentWidget(), &window);
    QCOMPARE(window.overview()->scale(), TOverviewScale::Block);
    QCOMPARE(window.size(), QSize(512, 512));
    QCOMPARE(window.minimumSize(), window.maximumSize());
}

QTEST_MAIN(OverviewTest)
#include "tst_Overview.moc"
