#include "Overlay.h"

#include "LevelBlock.h"
#include "Raster.h"
#include "ReducedTiles.h"
#include "TileSet.h"
#include "Viewport.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

namespace {

const QColor Dark(0, 0, 0);
const QColor Light(255, 255, 255);
const QColor Bright(255, 192, 0);

// The one-pixel border inside r, as four strips.
void addRing(std::vector<QRect>& strips, const QRect& r)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    strips.emplace_back(r.left(), r.top(), r.width(), 1);
    strips.emplace_back(r.left(), r.bottom(), r.width(), 1);
    strips.emplace_back(r.left(), r.top(), 1, r.height());
    strips.emplace_back(r.right(), r.top(), 1, r.height());
}

struct Ring
{
    QRect rect;
    const QColor* colour; // null: the view's own colour
};

// The view pixels that show a rectangle of level pixels; zoomed out, at least the one it lies in.
QRect shownRect(const TViewport& viewport, const QRect& level)
{
    const QRect view = viewport.viewRect(level);
    if (!view.isEmpty())
        return view;
    const QPoint at = viewport.viewPixel(level.topLeft());
    return {at, QSize(std::max(view.width(), 1), std::max(view.height(), 1))};
}

// The one-pixel rings a frame is drawn as, outermost first, in view pixels.
std::vector<Ring> ringsOf(const TOverlayFrame& frame, const TViewport& viewport)
{
    const QRect r = shownRect(viewport, frame.rect);
    switch (frame.style) {
    case TFrameStyle::Plain:
        return {{r, nullptr}};
    case TFrameStyle::Cells:
        return {{r, &Dark}, {r.adjusted(1, 1, -1, -1), &Light}};
    case TFrameStyle::Objects:
        return {{r.adjusted(-2, -2, 2, 2), &Dark}, {r.adjusted(-1, -1, 1, 1), &Bright}};
    }
    return {};
}

// The pixels of region that have a neighbour (left, right, above, below) outside it.
QRegion border(const QRegion& region)
{
    const QRegion inner = region & region.translated(1, 0) & region.translated(-1, 0) &
                          region.translated(0, 1) & region.translated(0, -1);
    return region - inner;
}

// The selected cells' frame in view pixels: its outer ring dark, the ring inside it light.
void selectionRings(const QRegion& cells, const TViewport& viewport, QRegion& outer, QRegion& inner)
{
    QRegion shown;
    for (const QRect& r : cells)
        shown += shownRect(viewport, r);
    outer = border(shown);
    inner = border(shown - outer);
}

void drawFrames(QPainter& p, const std::vector<TOverlayFrame>& frames, const TViewport& viewport,
                const QRect& visible, const QColor& face)
{
    std::vector<QRect> strips;
    for (const TOverlayFrame& frame : frames) {
        if (!frame.rect.intersects(visible))
            continue;
        for (const Ring& ring : ringsOf(frame, viewport)) {
            strips.clear();
            addRing(strips, ring.rect);
            for (const QRect& strip : strips)
                p.fillRect(strip, ring.colour ? *ring.colour : face);
        }
    }
}

// A tile as the view draws a cell of it into the view pixels shown: enlarged by whole pixels
// from zoom 1 up, the leading pixels of its reduced copy below.
void drawTile(QImage& target, const QRect& shown, int tile, const TViewport& viewport,
              const TTileSet& tiles, const TReducedTiles* reduced)
{
    const TZoom zoom = viewport.zoom();
    const QRect source = tiles.TileSourceRect(tile);
    if (zoom.exponent() == 0) {
        copyPixels(target, shown.topLeft(), tiles.TileBitmap, source, TRasterOp::Copy);
        return;
    }
    if (zoom.exponent() < 0) {
        QImage made;
        const std::uint32_t* pixels = nullptr;
        qsizetype stride = 0;
        if (reduced) {
            pixels = reduced->tilePixels(tile, zoom);
            stride = reduced->stride(zoom);
        } else {
            made = reducedImage(tiles.TileBitmap, source, zoom.divisor());
            pixels = reinterpret_cast<const std::uint32_t*>(made.constBits());
            stride = made.bytesPerLine() / qsizetype(sizeof(std::uint32_t));
        }
        const QRect inside = shown.intersected(target.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            auto* line = reinterpret_cast<std::uint32_t*>(target.scanLine(y));
            const std::uint32_t* row = pixels + (y - shown.top()) * stride;
            for (int x = inside.left(); x <= inside.right(); ++x)
                line[x] = row[x - shown.left()];
        }
        return;
    }
    // Enlarged: each tile pixel becomes a square, black past the bitmap's edge.
    const int f = zoom.factor();
    const QRect inside = shown.intersected(target.rect());
    const QImage& bitmap = tiles.TileBitmap;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(target.scanLine(y));
        const int sy = source.top() + (y - shown.top()) / f;
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const int sx = source.left() + (x - shown.left()) / f;
            line[x] = bitmap.rect().contains(sx, sy)
                          ? reinterpret_cast<const std::uint32_t*>(bitmap.constScanLine(sy))[sx]
                          : 0xff000000u;
        }
    }
}

// over blended onto under at alpha (of 255), channel by channel.
std::uint32_t blended(std::uint32_t over, std::uint32_t under, int alpha)
{
    const auto channel = [&](int shift) {
        const int o = int(over >> shift) & 0xff;
        const int u = int(under >> shift) & 0xff;
        return std::uint32_t((o * alpha + u * (255 - alpha) + 127) / 255) << shift;
    };
    return 0xff000000u | channel(16) | channel(8) | channel(0);
}

// A translucent tile: drawn opaque aside, then blended onto what the target shows.
void drawTranslucentTile(QImage& target, const QRect& shown, int tile, int alpha,
                         const TViewport& viewport, const TTileSet& tiles,
                         const TReducedTiles* reduced)
{
    const QRect inside = shown.intersected(target.rect());
    if (inside.isEmpty())
        return;
    QImage aside(shown.size(), QImage::Format_RGB32);
    drawTile(aside, QRect(QPoint(0, 0), shown.size()), tile, viewport, tiles, reduced);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(target.scanLine(y));
        const auto* over =
            reinterpret_cast<const std::uint32_t*>(aside.constScanLine(y - shown.top()));
        for (int x = inside.left(); x <= inside.right(); ++x)
            line[x] = blended(over[x - shown.left()], line[x], alpha);
    }
}

void fillTranslucent(QImage& target, const QRect& rect, QRgb colour)
{
    const QRect inside = rect.intersected(target.rect());
    const int alpha = qAlpha(colour);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(target.scanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x)
            line[x] = blended(colour, line[x], alpha);
    }
}

void drawFills(QImage& target, const std::vector<TOverlayFill>& fills, const TViewport& viewport,
               const QRect& visible)
{
    for (const TOverlayFill& fill : fills)
        for (const QRect& r : fill.area& visible)
            fillTranslucent(target, shownRect(viewport, r), fill.colour);
}

// The view rectangles of an outline's strips: the light ones inside, then the dark ones at the
// region's edge, so that where strips meet the dark one stays.
template <class Strip>
void outlineStrips(const TCellOutline& outline, const TViewport& viewport, const QRect& viewVisible,
                   Strip&& strip)
{
    const auto shown = [&](int left, int top, int right, int bottom) {
        return shownRect(viewport,
                         viewport.levelPixelRect(QRect(QPoint(left, top), QPoint(right, bottom))));
    };
    // A cell shown a pixel thin has room for the dark strip alone.
    for (bool dark : {false, true}) {
        const int in = dark ? 0 : 1;
        for (const TCellOutline::Run& run : outline.tops)
            if (const QRect r = shown(run.left, run.y, run.right, run.y);
                r.intersects(viewVisible) && r.height() > in)
                strip(QRect(r.left(), r.top() + in, r.width(), 1), dark);
        for (const TCellOutline::Run& run : outline.bottoms)
            if (const QRect r = shown(run.left, run.y, run.right, run.y);
                r.intersects(viewVisible) && r.height() > in)
                strip(QRect(r.left(), r.bottom() - in, r.width(), 1), dark);
        for (QPoint cell : outline.lefts)
            if (const QRect r = shown(cell.x(), cell.y(), cell.x(), cell.y());
                r.intersects(viewVisible) && r.width() > in)
                strip(QRect(r.left() + in, r.top(), 1, r.height()), dark);
        for (QPoint cell : outline.rights)
            if (const QRect r = shown(cell.x(), cell.y(), cell.x(), cell.y());
                r.intersects(viewVisible) && r.width() > in)
                strip(QRect(r.right() - in, r.top(), 1, r.height()), dark);
    }
}

void drawBlock(QImage& target, const TLevelBlock& block, QPoint at, const TViewport& viewport,
               const TTileSet& tiles, const QRect& visible, const TReducedTiles* reduced,
               int alpha = 255)
{
    const int tw = viewport.tileWidth();
    const int th = viewport.tileHeight();
    // Only the block's cells the view shows.
    const QRect cells =
        QRect(0, 0, block.width, block.height)
            .intersected(QRect(
                QPoint((visible.left() - at.x()) / tw - 1, (visible.top() - at.y()) / th - 1),
                QPoint((visible.right() - at.x()) / tw + 1, (visible.bottom() - at.y()) / th + 1)));
    for (int y = cells.top(); y <= cells.bottom(); ++y)
        for (int x = cells.left(); x <= cells.right(); ++x) {
            if (!block.holds(x, y))
                continue;
            const QRect level(at.x() + x * tw, at.y() + y * th, tw, th);
            const QRect shown = viewport.viewRect(level);
            if (shown.isEmpty())
                continue;
            if (alpha >= 255)
                drawTile(target, shown, block.tile(x, y), viewport, tiles, reduced);
            else
                drawTranslucentTile(target, shown, block.tile(x, y), alpha, viewport, tiles,
                                    reduced);
        }
}

} // namespace

bool TCellOutline::contains(QPoint cell) const
{
    // The first run of a later row, or of the row further right.
    const auto after =
        std::upper_bound(spans.begin(), spans.end(), cell, [](QPoint c, const Run& r) {
            return c.y() < r.y || (c.y() == r.y && c.x() < r.left);
        });
    if (after == spans.begin())
        return false;
    const Run& run = *std::prev(after);
    return run.y == cell.y() && cell.x() <= run.right;
}

bool TOverlay::isEmpty() const
{
    return selectedCells.isEmpty() && frames.empty() && fills.empty() && !block &&
           pointerFrames.empty() && pointerFills.empty() && !pointerBlock && !pointerOutline;
}

TOverlay TOverlay::withoutPointerParts() const
{
    TOverlay staying;
    staying.selectedCells = selectedCells;
    staying.frames = frames;
    staying.fills = fills;
    staying.block = block;
    staying.blockRect = blockRect;
    staying.blockAlpha = blockAlpha;
    return staying;
}

void drawOverlay(QImage& target, const TOverlay& overlay, const TViewport& viewport,
                 const TTileSet& tiles, const QColor& face, const TReducedTiles* reduced)
{
    if (overlay.isEmpty())
        return;
    // The level pixels the view shows, and a margin for frames drawn around their rectangle.
    const int margin = 3 * viewport.zoom().divisor();
    const QRect visible =
        viewport.levelRect(target.rect()).adjusted(-margin, -margin, margin, margin);
    if (overlay.block)
        drawBlock(target, *overlay.block, overlay.blockRect.topLeft(), viewport, tiles, visible,
                  reduced, overlay.blockAlpha);
    if (overlay.pointerBlock)
        drawBlock(target, *overlay.pointerBlock, overlay.pointerBlockRect.topLeft(), viewport,
                  tiles, visible, reduced, overlay.pointerBlockAlpha);
    drawFills(target, overlay.fills, viewport, visible);
    drawFills(target, overlay.pointerFills, viewport, visible);
    QPainter p(&target);
    if (overlay.pointerOutline)
        outlineStrips(
            *overlay.pointerOutline, viewport, target.rect().adjusted(-2, -2, 2, 2),
            [&](const QRect& strip, bool dark) { p.fillRect(strip, dark ? Dark : Light); });
    if (!overlay.selectedCells.isEmpty()) {
        QRegion outer, inner;
        selectionRings(overlay.selectedCells & visible, viewport, outer, inner);
        for (const QRect& r : outer)
            p.fillRect(r, Dark);
        for (const QRect& r : inner)
            p.fillRect(r, Light);
    }
    drawFrames(p, overlay.frames, viewport, visible, face);
    drawFrames(p, overlay.pointerFrames, viewport, visible, face);
}

std::vector<QRect> overlayViewRects(const TOverlay& overlay, const TViewport& viewport)
{
    std::vector<QRect> rects;
    if (!overlay.selectedCells.isEmpty()) {
        QRegion outer, inner;
        selectionRings(overlay.selectedCells, viewport, outer, inner);
        for (const QRect& r : outer | inner)
            rects.push_back(r);
    }
    for (const auto* frames : {&overlay.frames, &overlay.pointerFrames})
        for (const TOverlayFrame& frame : *frames)
            for (const Ring& ring : ringsOf(frame, viewport))
                addRing(rects, ring.rect);
    if (overlay.block)
        rects.push_back(viewport.viewRect(overlay.blockRect));
    if (overlay.pointerBlock)
        rects.push_back(viewport.viewRect(overlay.pointerBlockRect));
    for (const auto* fills : {&overlay.fills, &overlay.pointerFills})
        for (const TOverlayFill& fill : *fills)
            for (const QRect& r : fill.area)
                rects.push_back(shownRect(viewport, r));
    if (overlay.pointerOutline && !overlay.pointerOutline->bounds.isEmpty())
        rects.push_back(
            shownRect(viewport, viewport.levelPixelRect(overlay.pointerOutline->bounds)));
    return rects;
}

void drawContrastFrame(QPainter& painter, const QRect& rect, const QColor& inner)
{
    std::vector<QRect> strips;
    addRing(strips, rect);
    for (const QRect& strip : strips)
        painter.fillRect(strip, Dark);
    strips.clear();
    addRing(strips, rect.adjusted(1, 1, -1, -1));
    for (const QRect& strip : strips)
        painter.fillRect(strip, inner);
}
