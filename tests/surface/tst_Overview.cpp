#include "CellColours.h"
#include "LevelDocument.h"
#include "Overview.h"
#include "RenderFixture.h"
#include "TileSet.h"

#include <QPaintEvent>
#include <QPainter>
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

// The level, its colours and an overview of them in a widget of a given size, kept current from
// the document's reports as the main window keeps them.
struct OverviewFixture
{
    TLevelDocument document;
    TTileSet tiles;
    TCellColours colours;
    PaintRecorder recorder;
    TOverview overview;
    bool exposed = false;

    explicit OverviewFixture(QSize size, QSize extent = QSize(MapColumns, MapRows),
                             bool uniform = false)
        : overview(colours)
    {
        tiles.TileBitmap = randomPixels(QSize(64, 1024), 21);
        {
            TCellEdit edit(document);
            for (int y = 0; y < MapRows; ++y)
                for (int x = 0; x < MapColumns; ++x)
                    edit.row(y)[x] = uniform ? 0 : std::uint8_t(x * 5 + y * 3);
            edit.touch(QRect(0, 0, MapColumns, MapRows));
        }
        colours.update(document, tiles);
        overview.resize(size);
        overview.setExtent(extent);
        // Laid out for its size once shown, as in a panel.
        overview.show();
        exposed = QTest::qWaitForWindowExposed(&overview);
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

    // The cells pixel i of n shows of an extent of cells: when reducing, the cells are dealt
    // out in order, each to one pixel; when enlarging, a pixel shows the cell it starts in.
    static std::pair<int, int> cellsOf(int i, int n, int cells)
    {
        const int first = int(qint64(i) * cells / n);
        const int next = int(qint64(i + 1) * cells / n);
        return {first, std::max(first + 1, next)};
    }

    // The extent at size, from the tiles' colours: each pixel the rounded mean of each channel
    // over its cells.
    QImage expectedPicture(QSize size) const
    {
        const QSize extent = overview.extent();
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const auto [left, right] = cellsOf(x, size.width(), extent.width());
                const auto [top, bottom] = cellsOf(y, size.height(), extent.height());
                int sum[3] = {0, 0, 0};
                for (int row = top; row < bottom; ++row)
                    for (int column = left; column < right; ++column) {
                        const QRgb c = colours.colourOf(document.Cell(column, row));
                        sum[0] += qRed(c);
                        sum[1] += qGreen(c);
                        sum[2] += qBlue(c);
                    }
                const int n = (right - left) * (bottom - top);
                image.setPixel(
                    x, y, qRgb((sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n));
            }
        return image;
    }
    QImage expectedPicture() const { return expectedPicture(overview.pictureRect().size()); }

    // The whole widget: the background around the picture at its place.
    QImage expectedWidget() const
    {
        QImage image(overview.size(), QImage::Format_RGB32);
        image.fill(overview.palette().color(QPalette::Dark));
        QPainter painter(&image);
        painter.drawImage(overview.pictureRect().topLeft(), expectedPicture());
        return image;
    }

    // Shown on the offscreen platform, with its paint events recorded from then on.
    bool show()
    {
        if (!exposed)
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
    void fitsThePanel_data();
    void fitsThePanel();
    void aWallOneCellThickShows();
    void changedCellsRepaintOnlyTheirPixels_data();
    void changedCellsRepaintOnlyTheirPixels();
    void movedFrameRepaintsOnlyItsRings_data();
    void movedFrameRepaintsOnlyItsRings();
    void allChangedRedrawsEverything_data();
    void allChangedRedrawsEverything();
    void resizeRedrawsOnce();
    void pressAndDragAskForCells_data();
    void pressAndDragAskForCells();
};

namespace {
const QSize Map(MapColumns, MapRows);
} // namespace

void OverviewTest::fitsThePanel_data()
{
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<QSize>("extent");
    QTest::addColumn<QRect>("place");
    QTest::newRow("the map, a pixel per cell")
        << QSize(1024, 1024) << Map << QRect(0, 0, 1024, 1024);
    QTest::newRow("the map, 2 x 2 cells a pixel")
        << QSize(512, 512) << Map << QRect(0, 0, 512, 512);
    QTest::newRow("the map in a wide panel") << QSize(300, 200) << Map << QRect(50, 0, 200, 200);
    QTest::newRow("the map in a tall panel") << QSize(150, 260) << Map << QRect(0, 55, 150, 150);
    QTest::newRow("the map, 3.41 cells a pixel") << QSize(300, 300) << Map << QRect(0, 0, 300, 300);
    QTest::newRow("a wide extent") << QSize(333, 100) << QSize(1024, 512) << QRect(66, 0, 200, 100);
    QTest::newRow("a small extent, enlarged")
        << QSize(200, 300) << QSize(100, 50) << QRect(0, 100, 200, 100);
    QTest::newRow("6 x 6 cells, 41.7 pixels a cell")
        << QSize(250, 250) << QSize(6, 6) << QRect(0, 0, 250, 250);
}

// The extent fills as much of the panel as its aspect allows, centred, each pixel the mean of
// the cells it covers.
void OverviewTest::fitsThePanel()
{
    QFETCH(QSize, panel);
    QFETCH(QSize, extent);
    QFETCH(QRect, place);
    OverviewFixture f(panel, extent);
    QCOMPARE(f.overview.pictureRect(), place);
    QCOMPARE(f.overview.picture().size(), place.size());
    QString diff = imageDifference(f.overview.picture(), f.expectedPicture());
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    const QImage expected = f.expectedWidget();
    diff = imageDifference(f.overview.grab().toImage(), expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // A part painted alone shows the same pixels as a whole drawing.
    const QRect part = QRect(40, 30, 61, 45).intersected(f.overview.rect());
    diff = imageDifference(f.overview.grab(part).toImage(), expected.copy(part));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// Reduced by averaging, a column of other cells one cell wide shows in the pixels holding it,
// and nowhere else.
void OverviewTest::aWallOneCellThickShows()
{
    OverviewFixture f(QSize(300, 300), Map, true);
    {
        TCellEdit edit(f.document);
        for (int y = 0; y < MapRows; ++y)
            edit.set(501, y, 1);
    }
    const QImage& picture = f.overview.picture();
    const QRgb floor = f.colours.colourOf(0);
    QVERIFY(f.colours.colourOf(1) != floor);
    // The 300 pixels share out 1024 cells: pixel 147 holds cells 501 to 504.
    for (int x = 0; x < picture.width(); ++x)
        for (int y : {0, 150, 299})
            QVERIFY2((picture.pixel(x, y) != floor) == (x == 147),
                     qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
    const QString diff = imageDifference(picture, f.expectedPicture());
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void OverviewTest::changedCellsRepaintOnlyTheirPixels_data()
{
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<QSize>("extent");
    QTest::addColumn<QRect>("cells");
    QTest::addColumn<QRegion>("repaint");
    // (501, 301) lies on the frame's corner, which the repaint must draw again.
    QTest::newRow("1:1, one on the frame")
        << QSize(1024, 1024) << Map << QRect(501, 301, 1, 1) << QRegion(501, 301, 1, 1);
    QTest::newRow("1:1, the last")
        << QSize(1024, 1024) << Map << QRect(1023, 1023, 1, 1) << QRegion(1023, 1023, 1, 1);
    QTest::newRow("2 x 2, one on the frame")
        << QSize(512, 512) << Map << QRect(501, 301, 1, 1) << QRegion(250, 150, 1, 1);
    QTest::newRow("2 x 2, odd edges")
        << QSize(512, 512) << Map << QRect(3, 5, 10, 7) << QRegion(1, 2, 6, 4);
    QTest::newRow("2 x 2, the first")
        << QSize(512, 512) << Map << QRect(0, 0, 1, 1) << QRegion(0, 0, 1, 1);
    QTest::newRow("3.41 x 3.41, one")
        << QSize(300, 300) << Map << QRect(501, 301, 1, 1) << QRegion(147, 88, 1, 1);
    QTest::newRow("3.41 x 3.41, beside the background")
        << QSize(400, 300) << Map << QRect(501, 301, 1, 1) << QRegion(197, 88, 1, 1);
    QTest::newRow("3.41 x 3.41, the last")
        << QSize(400, 300) << Map << QRect(1023, 1023, 1, 1) << QRegion(349, 299, 1, 1);
    QTest::newRow("enlarged, one cell four pixels")
        << QSize(256, 256) << QSize(64, 64) << QRect(10, 20, 1, 1) << QRegion(40, 80, 4, 4);
    QTest::newRow("enlarged 41.7 times")
        << QSize(250, 250) << QSize(6, 6) << QRect(1, 1, 1, 1) << QRegion(42, 42, 42, 42);
    QTest::newRow("outside the extent")
        << QSize(250, 250) << QSize(6, 6) << QRect(10, 3, 2, 2) << QRegion();
}

void OverviewTest::changedCellsRepaintOnlyTheirPixels()
{
    QFETCH(QSize, panel);
    QFETCH(QSize, extent);
    QFETCH(QRect, cells);
    QFETCH(QRegion, repaint);
    OverviewFixture f(panel, extent);
    f.overview.setVisibleArea(QRectF(400, 250, 102, 52));
    QVERIFY(f.show());
    {
        TCellEdit edit(f.document);
        for (int y = cells.top(); y <= cells.bottom(); ++y)
            for (int x = cells.left(); x <= cells.right(); ++x)
                edit.set(x, y, std::uint8_t(f.document.Cell(x, y) + 1 + x % 3));
    }
    QCOMPARE(f.repainted(), repaint);
    QString diff = imageDifference(f.overview.picture(), f.expectedPicture());
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    diff = imageDifference(onScreen(f.overview),
                           withFrame(f.expectedWidget(), f.overview.frameRect()));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void OverviewTest::movedFrameRepaintsOnlyItsRings_data()
{
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<QRectF>("first");
    QTest::addColumn<QRect>("firstFrame");
    QTest::addColumn<QRectF>("second");
    QTest::addColumn<QRect>("secondFrame");
    const QSize one(1024, 1024);
    const QSize half(512, 512);
    // Every pixel showing part of a visible cell lies inside the frame.
    QTest::newRow("1:1, moved right")
        << one << QRectF(100.5, 200.25, 60, 40) << QRect(100, 200, 61, 41)
        << QRectF(300, 200.25, 60, 40) << QRect(300, 200, 60, 41);
    QTest::newRow("1:1, past the map's corner, along its edges")
        << one << QRectF(1000, -10.5, 60, 40) << QRect(1000, 0, 24, 30)
        << QRectF(-30, 1000.75, 40, 40) << QRect(0, 1000, 10, 24);
    QTest::newRow("1:1, larger than the map, then small")
        << one << QRectF(-100, -50, 1920, 1080) << QRect(0, 0, 1024, 1024) << QRectF(10, 10, 8, 4)
        << QRect(10, 10, 8, 4);
    QTest::newRow("1:1, then wholly off the map")
        << one << QRectF(10, 10, 8, 4) << QRect(10, 10, 8, 4) << QRectF(2000, 0, 10, 10) << QRect();
    QTest::newRow("2 x 2, moved") << half << QRectF(100.5, 200.25, 60, 40) << QRect(50, 100, 31, 21)
                                  << QRectF(301, 0, 60, 40) << QRect(150, 0, 31, 20);
    QTest::newRow("2 x 2, smaller than its rings")
        << half << QRectF(500, 500, 100, 100) << QRect(250, 250, 50, 50) << QRectF(600, 600, 3, 2)
        << QRect(300, 300, 2, 1);
    QTest::newRow("2 x 2, past the map's corner")
        << half << QRectF(960.5, 990, 200, 80) << QRect(480, 495, 32, 17) << QRectF(-3, -3, 20, 20)
        << QRect(0, 0, 9, 9);
    QTest::newRow("3.41 x 3.41 beside the background, along the picture's edges")
        << QSize(400, 300) << QRectF(100.5, 200.25, 60, 40) << QRect(79, 58, 19, 13)
        << QRectF(-30, 1000.75, 40, 40) << QRect(50, 293, 3, 7);
}

void OverviewTest::movedFrameRepaintsOnlyItsRings()
{
    QFETCH(QSize, panel);
    QFETCH(QRectF, first);
    QFETCH(QRect, firstFrame);
    QFETCH(QRectF, second);
    QFETCH(QRect, secondFrame);
    OverviewFixture f(panel);
    QVERIFY(f.show());
    const QImage widget = f.expectedWidget();

    f.overview.setVisibleArea(first);
    QCOMPARE(f.overview.frameRect(), firstFrame);
    QCOMPARE(f.repainted(), rings(firstFrame));
    QString diff = imageDifference(onScreen(f.overview), withFrame(widget, firstFrame));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    f.overview.setVisibleArea(second);
    QCOMPARE(f.overview.visibleArea(), second);
    QCOMPARE(f.overview.frameRect(), secondFrame);
    QCOMPARE(f.repainted(), rings(firstFrame) + rings(secondFrame));
    // The old frame is gone from the screen, the new one shows there and in a whole drawing.
    const QImage expected = withFrame(widget, secondFrame);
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
    QTest::addColumn<QSize>("panel");
    QTest::newRow("a pixel per cell") << QSize(1024, 1024);
    QTest::newRow("a pixel per 2 x 2 cells") << QSize(512, 512);
    QTest::newRow("3.41 cells a pixel, beside the background") << QSize(300, 200);
}

void OverviewTest::allChangedRedrawsEverything()
{
    QFETCH(QSize, panel);
    OverviewFixture f(panel);
    f.overview.setVisibleArea(QRectF(30, 40, 300, 200));
    QVERIFY(f.show());
    const QRect frame = f.overview.frameRect();

    f.tiles.TileBitmap = randomPixels(QSize(64, 1024), 22);
    QVERIFY(f.colours.update(f.document, f.tiles));
    f.overview.allChanged();
    QCOMPARE(f.repainted(), QRegion(f.overview.rect()));
    QString diff = imageDifference(onScreen(f.overview), withFrame(f.expectedWidget(), frame));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    f.document.Reset(16, 16, 4); // New: every cell tile 0
    QCOMPARE(f.repainted(), QRegion(f.overview.rect()));
    QImage empty(f.overview.pictureRect().size(), QImage::Format_RGB32);
    empty.fill(f.colours.colourOf(0));
    diff = imageDifference(f.overview.picture(), empty);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    diff = imageDifference(onScreen(f.overview), withFrame(f.expectedWidget(), frame));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// A resize places and draws the picture anew in one paint; the frame follows it.
void OverviewTest::resizeRedrawsOnce()
{
    OverviewFixture f(QSize(512, 512));
    f.overview.setVisibleArea(QRectF(100.5, 200.25, 60, 40));
    QVERIFY(f.show());
    f.overview.resize(400, 300);
    QCOMPARE(f.overview.pictureRect(), QRect(50, 0, 300, 300));
    QCOMPARE(f.overview.frameRect(), QRect(79, 58, 19, 13));
    QCoreApplication::processEvents();
    QCOMPARE(f.recorder.painted.size(), 1);
    QCOMPARE(f.repainted(), QRegion(f.overview.rect()));
    const QString diff = imageDifference(onScreen(f.overview),
                                         withFrame(f.expectedWidget(), f.overview.frameRect()));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void OverviewTest::pressAndDragAskForCells_data()
{
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<QSize>("extent");
    QTest::addColumn<QList<QPoint>>("path"); // pressed at the first, moved to the others
    QTest::addColumn<QList<QPoint>>("cells");
    QTest::newRow("1:1, click") << QSize(1024, 1024) << Map << QList<QPoint>{{10, 20}}
                                << QList<QPoint>{{10, 20}};
    QTest::newRow("1:1, drag past every edge")
        << QSize(1024, 1024) << Map
        << QList<QPoint>{{1000, 5}, {1023, 1023}, {1030, -4}, {-8, 2000}, {1, 2}}
        << QList<QPoint>{{1000, 5}, {1023, 1023}, {1023, 0}, {0, 1023}, {1, 2}};
    // The cell under the pointer, the nearest one past the edges.
    QTest::newRow("2 x 2, drag past every edge")
        << QSize(512, 512) << Map
        << QList<QPoint>{{1, 1}, {511, 511}, {600, -3}, {-1, 512}, {255, 128}}
        << QList<QPoint>{{2, 2}, {1022, 1022}, {1023, 0}, {0, 1023}, {510, 256}};
    QTest::newRow("3.41 x 3.41, beside the background")
        << QSize(400, 300) << Map << QList<QPoint>{{60, 20}, {349, 299}, {30, 310}, {200, 150}}
        << QList<QPoint>{{34, 68}, {1020, 1020}, {0, 1023}, {512, 512}};
    QTest::newRow("6 x 6 cells enlarged")
        << QSize(250, 250) << QSize(6, 6) << QList<QPoint>{{100, 249}, {41, 42}, {400, 0}}
        << QList<QPoint>{{2, 5}, {0, 1}, {5, 0}};
}

void OverviewTest::pressAndDragAskForCells()
{
    QFETCH(QSize, panel);
    QFETCH(QSize, extent);
    QFETCH(QList<QPoint>, path);
    QFETCH(QList<QPoint>, cells);
    OverviewFixture f(panel, extent);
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

QTEST_MAIN(OverviewTest)
#include "tst_Overview.moc"
