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

void drawBlock(QImage& target, const TLevelBlock& block, QPoint at, const TViewport& viewport,
               const TTileSet& tiles, const QRect& visible, const TReducedTiles* reduced)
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
            if (!shown.isEmpty())
                drawTile(target, shown, block.tile(x, y), viewport, tiles, reduced);
        }
}

} // namespace

bool TOverlay::isEmpty() const
{
    return selectedCells.isEmpty() && frames.empty() && pointerFrames.empty() && !pointerBlock;
}

TOverlay TOverlay::withoutPointerParts() const
{
    TOverlay staying;
    staying.selectedCells = selectedCells;
    staying.frames = frames;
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
    if (overlay.pointerBlock)
        drawBlock(target, *overlay.pointerBlock, overlay.pointerBlockRect.topLeft(), viewport,
                  tiles, visible, reduced);
    QPainter p(&target);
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
    if (overlay.pointerBlock)
        rects.push_back(viewport.viewRect(overlay.pointerBlockRect));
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
