/*
 * Tests drawOverlay and overlayViewRects. For each kind of overlay part, at several scrolls and
 * zooms, every pixel the overlay draws must fall inside the view rectangles it reports, so a
 * redraw of those rectangles removes it. Other tests check the selection outline's edge pixels,
 * the one-time blending of translucent block tiles and fills over what lies beneath, and which
 * parts withoutPointerParts keeps. Drawing goes onto plain images filled with a ground colour, and
 * any pixel that differs from it counts as drawn.
 */
#include "LevelBlock.h"
#include "Overlay.h"
#include "ReducedTiles.h"
#include "RenderFixture.h"
#include "TileSet.h"
#include "Viewport.h"

#include <QPainter>
#include <QTest>
#include <memory>

// The overlay's drawing, and the rectangles it says it covers: a redraw of those must take all of
// it away.
class OverlayTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rectsCoverTheDrawing_data();
    void rectsCoverTheDrawing();
    void selectionOutline();
    void translucentParts_data();
    void translucentParts();
    void pointerParts();
};

namespace {

// Any pixel that no longer has this colour after drawing counts as drawn by the overlay.
const QRgb Ground = qRgb(1, 2, 3);

// Builds an overlay holding only the named part, or every part for "all", each part at its own
// rectangle in level coordinates.
TOverlay sample(const QString& part)
{
    TOverlay overlay;
    if (part == QLatin1String("plain") || part == QLatin1String("all"))
        overlay.pointerFrames.push_back({QRect(40, 30, 24, 12), TFrameStyle::Plain});
    if (part == QLatin1String("cells") || part == QLatin1String("all"))
        overlay.frames.push_back({QRect(64, 48, 48, 32), TFrameStyle::Cells});
    if (part == QLatin1String("objects") || part == QLatin1String("all"))
        overlay.frames.push_back({QRect(130, 70, 16, 16), TFrameStyle::Objects});
    if (part == QLatin1String("selection") || part == QLatin1String("all")) {
        // Two overlapping rectangles make the selection a region that is not a single rectangle.
        overlay.selectedCells = QRegion(QRect(32, 96, 64, 32));
        overlay.selectedCells += QRect(80, 112, 48, 48);
    }
    if (part == QLatin1String("fills") || part == QLatin1String("all")) {
        // The fill region is also two overlapping rectangles; the pointer fill uses DeleteFill
        // instead.
        overlay.fills.push_back(
            {QRegion(QRect(8, 8, 20, 12)) + QRect(20, 14, 12, 12), SelectionFill});
        overlay.pointerFills.push_back({QRegion(QRect(100, 40, 24, 24)), DeleteFill});
    }
    if (part == QLatin1String("tiles") || part == QLatin1String("all")) {
        auto block = std::make_shared<TLevelBlock>();
        block->width = 2;
        block->height = 2;
        block->tiles = {11, 12, 13, 14};
        overlay.block = block;
        overlay.blockRect = QRect(112, 64, 32, 32);
    }
    if (part == QLatin1String("outline") || part == QLatin1String("all")) {
        // Cells (2..4, 1) and (2, 2).
        auto outline = std::make_shared<TCellOutline>();
        // Each span gives a row and its first and last cell. The edge lists name only cell sides
        // with no selected neighbour, so row 1's bottom covers only cells 3 and 4, because cell 2
        // has (2, 2) under it.
        outline->spans = {{1, 2, 4}, {2, 2, 2}};
        outline->tops = {{1, 2, 4}};
        outline->bottoms = {{1, 3, 4}, {2, 2, 2}};
        outline->lefts = {{2, 1}, {2, 2}};
        outline->rights = {{4, 1}, {2, 2}};
        outline->bounds = QRect(2, 1, 3, 2);
        overlay.pointerOutline = outline;
    }
    if (part == QLatin1String("block") || part == QLatin1String("all")) {
        auto block = std::make_shared<TLevelBlock>();
        block->width = 3;
        block->height = 2;
        block->tiles = {5, 6, 7, 8, 9, 10};
        // Read row by row over the 3 x 2 block, two of the six present entries are 0: the top
        // row's third cell and the bottom row's middle cell.
        block->present = {1, 1, 0, 1, 0, 1};
        overlay.pointerBlock = block;
        overlay.pointerBlockRect = QRect(160, 32, 48, 32);
    }
    return overlay;
}

} // namespace

void OverlayTest::rectsCoverTheDrawing_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<int>("zoom"); // exponent
    QTest::addColumn<QPoint>("offset");
    for (const char* part :
         {"plain", "cells", "objects", "selection", "block", "fills", "tiles", "outline", "all"}) {
        // Each part is drawn unscrolled at zoom 1, scrolled, enlarged by 2 with an offset into a
        // cell, reduced to 1/4 with both a scroll and an offset, and at 1/16. The zoom is a
        // power-of-two exponent, so 1 means 2 and -2 means 1/4.
        QTest::newRow(part) << part << QPoint(0, 0) << 0 << QPoint();
        QTest::newRow(QByteArray(part) + ", scrolled") << part << QPoint(1, 2) << 0 << QPoint();
        QTest::newRow(QByteArray(part) + ", 2, into a cell")
            << part << QPoint(0, 0) << 1 << QPoint(5, 3);
        QTest::newRow(QByteArray(part) + ", 1/4, into a cell")
            << part << QPoint(0, 1) << -2 << QPoint(1, 3);
        QTest::newRow(QByteArray(part) + ", 1/16") << part << QPoint(0, 0) << -4 << QPoint();
    }
}

void OverlayTest::rectsCoverTheDrawing()
{
    QFETCH(QString, part);
    QFETCH(QPoint, scroll);
    QFETCH(int, zoom);
    QFETCH(QPoint, offset);
    TTileSet tiles;
    tiles.TileBitmap = numberedTiles(16, 16);
    const TViewport viewport(scroll, tiles.metrics(), TZoom::fromExponent(zoom), offset);
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(Ground);
    const TOverlay overlay = sample(part);
    drawOverlay(image, overlay, viewport, tiles, QColor(200, 200, 200));
    // The union of the reported rectangles is what a redraw would clear. Every drawn pixel is
    // checked against it, and a failure message gives the pixel's position.
    QRegion covered;
    for (const QRect& rect : overlayViewRects(overlay, viewport))
        covered += rect;
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != Ground) {
                ++drawn;
                QVERIFY2(covered.contains(QPoint(x, y)),
                         qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
            }
    // Without at least one drawn pixel, the check above would also pass for an overlay that drew
    // nothing.
    QVERIFY(drawn > 0);
}

void OverlayTest::selectionOutline()
{
    TTileSet tiles;
    const TViewport viewport(QPoint(0, 0), tiles.metrics());
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Ground);
    TOverlay overlay;
    // An L: a row of cells and a column under its right end.
    overlay.selectedCells = QRegion(QRect(16, 16, 64, 16)) + QRegion(QRect(64, 32, 16, 32));
    drawOverlay(image, overlay, viewport, tiles, Qt::gray);
    // Edges are drawn dark on the selection's outermost pixel and light on the pixel just inside
    // it.
    const QRgb dark = qRgb(0, 0, 0), light = qRgb(255, 255, 255);
    QCOMPARE(image.pixel(16, 20), dark);  // the left edge
    QCOMPARE(image.pixel(17, 20), light); // and inside it
    QCOMPARE(image.pixel(40, 31), dark);  // the row's bottom edge, beside the column
    QCOMPARE(image.pixel(40, 30), light);
    QCOMPARE(image.pixel(79, 40), dark); // the column's right edge runs on from the row's
    QCOMPARE(image.pixel(79, 20), dark);
    // At x 70 the row's bottom runs on into the column, so y 31 there is neither edge nor fill;
    // the inside of the selection is left unpainted.
    QCOMPARE(image.pixel(70, 31), Ground); // where row and column meet there is no edge
    QCOMPARE(image.pixel(64, 40), dark);   // the column's left edge
    QCOMPARE(image.pixel(70, 63), dark);
    QCOMPARE(image.pixel(40, 24), Ground); // inside
    QCOMPARE(image.pixel(15, 20), Ground); // outside
}

void OverlayTest::translucentParts_data()
{
    QTest::addColumn<int>("zoom");     // exponent
    QTest::addColumn<bool>("reduced"); // the view's reduced tiles given, as the view gives them
    QTest::newRow("1") << 0 << false;
    QTest::newRow("2") << 1 << false;
    QTest::newRow("1/4") << -2 << false;
    QTest::newRow("1/4, reduced tiles") << -2 << true;
    QTest::newRow("1/16, reduced tiles") << -4 << true;
}

void OverlayTest::translucentParts()
{
    // Translucent tiles and fills blend what they show with what lies under them, each drawn
    // once: the tiles are those an opaque block draws there.
    QFETCH(int, zoom);
    QFETCH(bool, reduced);
    TTileSet tiles;
    tiles.TileBitmap = numberedTiles(16, 16);
    TReducedTiles reducedTiles;
    reducedTiles.update(tiles);
    // Without reduced tiles, a null pointer is passed.
    const TReducedTiles* given = reduced ? &reducedTiles : nullptr;
    const TViewport viewport(QPoint(0, 0), tiles.metrics(), TZoom::fromExponent(zoom));
    auto block = std::make_shared<TLevelBlock>();
    block->width = 2;
    block->height = 1;
    block->tiles = {3, 250};
    TOverlay opaque;
    opaque.pointerBlock = block;
    opaque.pointerBlockRect = QRect(32, 16, 32, 16);
    // The translucent overlay is the opaque one with an alpha on the pointer block and a fill
    // added, so its tiles come from the same block at the same place.
    TOverlay translucent = opaque;
    translucent.pointerBlockAlpha = 140;
    translucent.fills.push_back({QRegion(QRect(0, 64, 48, 16)), qRgba(200, 0, 100, 64)});
    QImage under(160, 120, QImage::Format_RGB32);
    under.fill(Ground);
    QImage shown = under;
    QImage tilesShown = under;
    // The opaque drawing gives, for each pixel, the tile colour that the translucent block must
    // blend over the ground.
    drawOverlay(tilesShown, opaque, viewport, tiles, Qt::gray, given);
    drawOverlay(shown, translucent, viewport, tiles, Qt::gray, given);
    // Blends each channel with rounding: the fill's red 200 over ground red 1 at alpha 64 gives
    // (12800 + 191 + 127) / 255 = 51. Blending the same colour a second time would move the pixel
    // further, so exact equality shows each part was drawn only once.
    const auto blend = [](QRgb over, QRgb under, int alpha) {
        const auto c = [&](int o, int u) { return (o * alpha + u * (255 - alpha) + 127) / 255; };
        return qRgb(c(qRed(over), qRed(under)), c(qGreen(over), qGreen(under)),
                    c(qBlue(over), qBlue(under)));
    };
    const QRect tilesRect = viewport.viewRect(opaque.pointerBlockRect);
    const QRect fillRect = viewport.viewRect(QRect(0, 64, 48, 16));
    // Both parts must land in the view at every zoom, or the loop below would check nothing of
    // them.
    QVERIFY(!tilesRect.isEmpty() && !fillRect.isEmpty());
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QPoint p(x, y);
            QRgb expected = Ground;
            // Pixels in the block's rectangle expect the blend of the opaque tiles, pixels in the
            // fill's rectangle the fill's blend, and all others the unchanged ground.
            if (tilesRect.contains(p))
                expected = blend(tilesShown.pixel(p), Ground, 140);
            else if (fillRect.contains(p))
                expected = blend(qRgb(200, 0, 100), Ground, 64);
            differing += expected != Ground;
            QCOMPARE(shown.pixel(p), expected);
        }
    // At least one pixel must differ, so the comparison has blended pixels to check.
    QVERIFY(differing > 0);
}

void OverlayTest::pointerParts()
{
    TOverlay overlay = sample(QStringLiteral("all"));
    // Returns a copy without the pointer frames, block, outline and fills. The rest is kept, and
    // the tile block is the same shared object, since the comparison below is of pointers.
    const TOverlay staying = overlay.withoutPointerParts();
    QCOMPARE(staying.selectedCells, overlay.selectedCells);
    QCOMPARE(staying.frames, overlay.frames);
    QVERIFY(staying.pointerFrames.empty());
    QVERIFY(!staying.pointerBlock);
    QVERIFY(!staying.pointerOutline);
    QVERIFY(staying.pointerFills.empty());
    QCOMPARE(staying.fills, overlay.fills);
    QCOMPARE(staying.block, overlay.block);
    QVERIFY(!(staying == overlay));
    // A default overlay is empty, while the copy still holds a selection, frames, fills and a
    // block, so it is not.
    QVERIFY(TOverlay().isEmpty());
    QVERIFY(!staying.isEmpty());
}

QTEST_MAIN(OverlayTest)
#include "tst_Overlay.moc"
