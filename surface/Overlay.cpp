#include "Overlay.h"

#include "LevelBlock.h"
#include "Raster.h"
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

// The one-pixel rings a frame is drawn as, outermost first.
std::vector<Ring> ringsOf(const TOverlayFrame& frame)
{
    const QRect& r = frame.rect;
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

// The selected cells' frame: its outer ring dark, the ring inside it light.
void selectionRings(const QRegion& cells, QRegion& outer, QRegion& inner)
{
    outer = border(cells);
    inner = border(cells - outer);
}

void fill(QPainter& p, const TViewport& viewport, const QRect& level, const QColor& colour)
{
    p.fillRect(viewport.viewRect(level), colour);
}

void drawFrames(QPainter& p, const std::vector<TOverlayFrame>& frames, const TViewport& viewport,
                const QRect& visible, const QColor& face)
{
    std::vector<QRect> strips;
    for (const TOverlayFrame& frame : frames) {
        if (!frame.rect.adjusted(-2, -2, 2, 2).intersects(visible))
            continue;
        for (const Ring& ring : ringsOf(frame)) {
            strips.clear();
            addRing(strips, ring.rect);
            for (const QRect& strip : strips)
                fill(p, viewport, strip, ring.colour ? *ring.colour : face);
        }
    }
}

void drawBlock(QImage& target, const TLevelBlock& block, QPoint at, const TViewport& viewport,
               const TTileSet& tiles, const QRect& visible)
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
            const QRect view = viewport.viewRect(level);
            copyPixels(target, view.topLeft(), tiles.TileBitmap,
                       tiles.TileSourceRect(block.tile(x, y)), TRasterOp::Copy, target.rect());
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
                 const TTileSet& tiles, const QColor& face)
{
    if (overlay.isEmpty())
        return;
    // The level pixels the view shows, and a margin for frames drawn around their rectangle.
    const QRect visible = viewport.levelRect(target.rect()).adjusted(-3, -3, 3, 3);
    if (overlay.pointerBlock)
        drawBlock(target, *overlay.pointerBlock, overlay.pointerBlockRect.topLeft(), viewport,
                  tiles, visible);
    QPainter p(&target);
    if (!overlay.selectedCells.isEmpty()) {
        QRegion outer, inner;
        selectionRings(overlay.selectedCells & visible, outer, inner);
        for (const QRect& r : outer)
            fill(p, viewport, r, Dark);
        for (const QRect& r : inner)
            fill(p, viewport, r, Light);
    }
    drawFrames(p, overlay.frames, viewport, visible, face);
    drawFrames(p, overlay.pointerFrames, viewport, visible, face);
}

std::vector<QRect> overlayRects(const TOverlay& overlay)
{
    std::vector<QRect> rects;
    if (!overlay.selectedCells.isEmpty()) {
        QRegion outer, inner;
        selectionRings(overlay.selectedCells, outer, inner);
        for (const QRect& r : outer | inner)
            rects.push_back(r);
    }
    for (const auto* frames : {&overlay.frames, &overlay.pointerFrames})
        for (const TOverlayFrame& frame : *frames)
            for (const Ring& ring : ringsOf(frame))
                addRing(rects, ring.rect);
    if (overlay.pointerBlock)
        rects.push_back(overlay.pointerBlockRect);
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
