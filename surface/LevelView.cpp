#include "LevelView.h"

#include "CellColours.h"
#include "LevelDocument.h"
#include "MapEdge.h"
#include "ObjectCatalogue.h"
#include "ObjectImage.h"
#include "ObjectIndex.h"
#include "PaintBox.h"
#include "Raster.h"
#include "SurfaceContext.h"
#include "TileSet.h"

#include <QMetaObject>
#include <QPalette>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

constexpr std::uint32_t Black = 0xff000000u;

// The image over a rectangle of another's pixels, drawn into in place.
QImage pixelsOf(QImage& image, QPoint at, QSize size)
{
    return QImage(image.bits() + qsizetype(at.y()) * image.bytesPerLine() +
                      qsizetype(at.x()) * qsizetype(sizeof(std::uint32_t)),
                  size.width(), size.height(), image.bytesPerLine(), QImage::Format_RGB32);
}

// The cells a drawing of size view pixels starting at the viewport's top-left pixel meets, and
// one more, as far as the map's edge: the view draws its own background beyond it. No cells
// when it starts beyond the map.
TRenderArea areaOf(const TViewport& viewport, QSize size)
{
    const QPoint last = viewport.viewCell(QPoint(size.width() - 1, size.height() - 1));
    const QPoint first = viewport.scroll();
    return {first, std::clamp(last.x() + 2, 0, MapColumns - first.x()),
            std::clamp(last.y() + 2, 0, MapRows - first.y()), viewport.offset()};
}

} // namespace

TLevelView::TLevelView(TSurfaceContext& context, int drawingHelpers)
    : m_context(context), m_renderer(drawingHelpers)
{
    context.document.listen(&m_receiver, [this](const TDocumentChange& change) {
        using Kind = TDocumentChange::Kind;
        switch (change.kind) {
        case Kind::Cells:
            cellsChanged(change.cells);
            break;
        case Kind::ObjectInserted:
            levelRectChanged(m_context.objects.drawnRect(change.object));
            break;
        case Kind::ObjectRemoved:
            levelRectChanged(m_context.objects.drawnRect(change.object));
            break;
        case Kind::ObjectsRemoved:
        case Kind::ObjectsInserted:
            for (const TLevelObject& object : change.objects)
                levelRectChanged(m_context.objects.drawnRect(object));
            break;
        case Kind::ObjectReplaced:
            levelRectChanged(m_context.objects.drawnRect(change.object));
            levelRectChanged(
                m_context.objects.drawnRect(m_context.document.ObjectAt(change.index)));
            break;
        case Kind::Catalogue:
        case Kind::TileMetrics:
        case Kind::Reset:
            // Every object, or every cell, may look otherwise: no part fits the last drawing.
            m_drawn.valid = false;
            [[fallthrough]];
        case Kind::Header:
        case Kind::Names:
            m_extent.reset();
            markStale();
            break;
        case Kind::Modified:
        case Kind::CatalogueModified:
            break;
        }
    });
}

void TLevelView::cellsChanged(const QRect& cells)
{
    const TViewport viewport = m_context.viewport();
    markStale(viewport.viewRect(viewport.levelPixelRect(cells)));
    const QSize size = m_context.controls.paintBox->surface().size();
    QRect column;
    QRect row;
    extentLineRects(viewport, m_extent.extent(m_context.document), size, column, row);
    if (!m_extent.cellsChanged(m_context.document, cells))
        return;
    // The extent's line leaves its old place for its new one.
    markStale(column);
    markStale(row);
    extentLineRects(viewport, m_extent.extent(m_context.document), size, column, row);
    markStale(column);
    markStale(row);
}

void TLevelView::drawEdge(QImage& target, const TViewport& at)
{
    const QPalette& palette = m_context.controls.paintBox->palette();
    TMapEdgeColours colours;
    colours.background = palette.color(QPalette::Dark).rgb();
    colours.edge = palette.color(QPalette::WindowText).rgb();
    drawMapEdge(target, at, m_extent.extent(m_context.document), colours);
}

void TLevelView::levelRectChanged(const QRect& level)
{
    if (!level.isEmpty())
        markStale(m_context.viewport().viewRect(level));
}

void TLevelView::markOverlay(const TOverlay& overlay)
{
    for (const QRect& rect : overlayViewRects(overlay, m_context.viewport()))
        markStale(rect);
}

int TLevelView::scrollMaximum(int visible)
{
    // More than 1024 visible cells would ask for a negative maximum.
    return std::max(0, MapColumns - visible);
}

int TLevelView::scrollMaximum(TZoom zoom, int extent, int tileSize)
{
    if (zoom == TZoom())
        return scrollMaximum(visibleCells(extent, tileSize));
    // Elsewhere the cell count above may leave the last cell out (at 1/16 with 16-pixel tiles a
    // view pixel shows a whole cell, and no cell is partly shown): the first cell from which the
    // view reaches the last cell's first view pixel.
    const qint64 target = zoom.toView(qint64(MapColumns - 1) * tileSize) - extent + 1;
    const qint64 level = zoom.toLevel(target + zoom.factor() - 1); // the first that shows there
    const qint64 cell = level <= 0 ? 0 : (level + tileSize - 1) / tileSize;
    return int(std::min<qint64>(cell, MapColumns - 1));
}

void TLevelView::markStale()
{
    m_whole = true;
    m_parts.clear();
    if (m_stale)
        return;
    m_stale = true;
    if (onStale && !m_flushFollows)
        onStale();
}

void TLevelView::markStale(const QRect& part)
{
    if (m_whole)
        return;
    QRect inside = part.intersected(m_context.controls.paintBox->surface().rect());
    if (inside.isEmpty())
        return;
    // Parts that meet become one; many small ones become their common rectangle.
    for (auto it = m_parts.begin(); it != m_parts.end();) {
        if (it->intersects(inside)) {
            inside |= *it;
            it = m_parts.erase(it);
        } else {
            ++it;
        }
    }
    m_parts.push_back(inside);
    if (m_parts.size() > 16) {
        QRect all;
        for (const QRect& r : m_parts)
            all |= r;
        m_parts.assign(1, all);
    }
    if (m_stale)
        return;
    m_stale = true;
    if (onStale && !m_flushFollows)
        onStale();
}

void TLevelView::flush()
{
    if (!m_stale)
        return;
    if (m_whole || !partsFit())
        paint();
    else
        redrawParts();
}

bool TLevelView::partsFit() const
{
    // Another catalogue, tile bitmap or tile metrics changes how every cell or object looks,
    // another surface size leaves new pixels undrawn, and a grid of another size than the tiles
    // has lines that a part, drawn from inside a cell, would not meet. Parts are drawn where the
    // view stands now, so the surface must hold what it showed there.
    const TSurfaceContext& c = m_context;
    const TTileMetrics m = c.tiles.metrics();
    return m_drawn.valid && m_drawn.bitmap == c.tiles.TileBitmap.cacheKey() &&
           m_drawn.surface == c.controls.paintBox->surface().size() && m_shownAt == c.viewport() &&
           (!c.state.ShowGrid || (m_grid.stepX == m.TileWidth && m_grid.stepY == m.TileHeight));
}

void TLevelView::redrawParts()
{
    TSurfaceContext& c = m_context;
    PaintBox* box = c.controls.paintBox;
    m_stale = false;
    const std::vector<QRect> parts = std::exchange(m_parts, {});
    QImage& surface = box->surface();
    const TViewport viewport = c.viewport();
    const TRenderSource source{c.document, c.tiles, c.images, &c.objects,
                               c.cellColours.isValid() ? &c.cellColours.image() : nullptr};
    QRect changed;
    struct Finish
    {
        TLevelView& view;
        const QRect& changed;
        const std::vector<QRect>& parts;
        ~Finish()
        {
            // Outside the parts the overlay is still there; drawn again there, its translucent
            // parts would blend twice.
            view.drawOverlayOnSurface(QRegion(), &parts);
            view.m_context.controls.paintBox->surfaceChanged(changed);
        }
    } finish{*this, changed, parts};
    for (const QRect& part : parts) {
        for (const PaintBox::SurfacePart& kept : box->surfaceParts(part)) {
            const QRect& inside = kept.control;
            QImage target = pixelsOf(surface, kept.surface, inside.size());
            const TViewport from = viewport.atViewPixel(inside.topLeft());
            TRenderOptions options;
            options.objects = c.state.ShowObjects;
            options.newPicturePass = false;
            options.zoom = c.state.Zoom;
            if (c.state.ShowGrid)
                options.grid = TGridLines{m_grid.right - inside.left(),
                                          m_grid.bottom - inside.top(), m_grid.stepX, m_grid.stepY};
            changed |= inside;
            try {
                const TRenderArea area = areaOf(from, inside.size());
                if (area.columns > 0 && area.rows > 0)
                    m_renderer.draw(target, source, area, options);
                drawEdge(target, from);
            } catch (...) {
                markStale(); // the parts not drawn yet are drawn with the rest
                throw;
            }
        }
    }
}

void TLevelView::drawOverlayOnSurface(const QRegion& within, const std::vector<QRect>* parts)
{
    if (m_overlay.isEmpty())
        return;
    TSurfaceContext& c = m_context;
    PaintBox* box = c.controls.paintBox;
    QImage& surface = box->surface();
    const TViewport viewport = c.viewport();
    std::vector<QRect> rects;
    if (parts)
        rects = *parts;
    else if (within.isEmpty())
        rects.push_back(surface.rect());
    else
        rects.assign(within.begin(), within.end());
    for (const QRect& rect : rects)
        for (const PaintBox::SurfacePart& kept : box->surfaceParts(rect)) {
            QImage target = pixelsOf(surface, kept.surface, kept.control.size());
            drawOverlay(target, m_overlay, viewport.atViewPixel(kept.control.topLeft()), c.tiles,
                        box->faceColor(), &m_renderer.reducedTiles());
        }
}

QPoint TLevelView::scrollMaxima() const
{
    const TSurfaceContext& c = m_context;
    const QSize size = c.controls.paintBox->surface().size();
    const TTileMetrics m = c.tiles.metrics();
    const TZoom zoom = c.state.Zoom;
    return {scrollMaximum(zoom, size.width(), m.TileWidth),
            scrollMaximum(zoom, size.height(), m.TileHeight)};
}

qint64 TLevelView::reach(int extent, int tileSize, int maximum) const
{
    const TZoom zoom = m_context.state.Zoom;
    const qint64 lastCell = zoom.toView(qint64(maximum) * tileSize);
    const qint64 pastLastCell = zoom.toView(qint64(maximum + 1) * tileSize) - 1;
    const qint64 mapEdge = zoom.toView(qint64(MapColumns) * tileSize) - extent;
    return std::max(lastCell, std::min(mapEdge, pastLastCell));
}

void TLevelView::place(qint64 x, qint64 y)
{
    TSurfaceContext& c = m_context;
    const TTileMetrics m = c.tiles.metrics();
    const QSize size = c.controls.paintBox->surface().size();
    const QPoint maxima = scrollMaxima();
    x = std::clamp<qint64>(x, 0, reach(size.width(), m.TileWidth, maxima.x()));
    y = std::clamp<qint64>(y, 0, reach(size.height(), m.TileHeight, maxima.y()));
    // The cell drawn at the view's corner; cells too narrow for a view pixel before it, which a
    // scroll bar may not reach, are the same place.
    const TViewport drawn = TViewport::atZoomedPixel(x, y, m, c.state.Zoom);
    const QPoint scroll(std::min(drawn.scroll().x(), maxima.x()),
                        std::min(drawn.scroll().y(), maxima.y()));
    const TViewport at(scroll, m, c.state.Zoom);
    c.state.ScrollX = scroll.x();
    c.state.ScrollY = scroll.y();
    c.state.OffsetX = int(x - at.zoomedOriginX());
    c.state.OffsetY = int(y - at.zoomedOriginY());
    m_barPositions = scroll;
    // The bars follow without redrawing: the caller draws what the move needs.
    const bool wasPlacing = std::exchange(m_placing, true);
    QScrollBar* bottom = c.controls.bottomScrollBar;
    QScrollBar* right = c.controls.rightScrollBar;
    bottom->setMaximum(std::max(maxima.x(), bottom->maximum()));
    right->setMaximum(std::max(maxima.y(), right->maximum()));
    bottom->setValue(scroll.x());
    right->setValue(scroll.y());
    bottom->setMaximum(maxima.x());
    right->setMaximum(maxima.y());
    m_placing = wasPlacing;
}

void TLevelView::moved()
{
    if (onMoved)
        onMoved();
}

void TLevelView::panBy(QPoint delta)
{
    const TViewport at = m_context.viewport();
    moveTo(at.zoomedOriginX() + delta.x(), at.zoomedOriginY() + delta.y());
}

void TLevelView::scrollBy(QPoint delta)
{
    const TViewport at = m_context.viewport();
    const TTileMetrics m = m_context.tiles.metrics();
    const TZoom zoom = m_context.state.Zoom;
    const QPoint maxima = scrollMaxima();
    const auto within = [zoom](qint64 now, qint64 to, int maximum, int tile) {
        const qint64 lastCorner = zoom.toView(qint64(maximum) * tile);
        return to > now ? std::min(to, std::max(now, lastCorner)) : to;
    };
    moveTo(within(at.zoomedOriginX(), at.zoomedOriginX() + delta.x(), maxima.x(), m.TileWidth),
           within(at.zoomedOriginY(), at.zoomedOriginY() + delta.y(), maxima.y(), m.TileHeight));
}

void TLevelView::moveTo(qint64 x, qint64 y)
{
    TSurfaceContext& c = m_context;
    PaintBox* box = c.controls.paintBox;
    const QSize size = box->surface().size();
    const TViewport before = c.viewport();
    // The surface's pixels can move along when it holds what the view showed where it stands,
    // and a grid, if any, covers all of it (lines end where the grid image did).
    const bool keepPixels =
        !m_whole && partsFit() &&
        (!c.state.ShowGrid || (m_grid.right >= size.width() && m_grid.bottom >= size.height()));
    place(x, y);
    const TViewport after = c.viewport();
    if (after == before)
        return;
    const qint64 dx = after.zoomedOriginX() - before.zoomedOriginX();
    const qint64 dy = after.zoomedOriginY() - before.zoomedOriginY();
    if (!keepPixels || std::abs(dx) >= size.width() || std::abs(dy) >= size.height()) {
        paint();
        return;
    }
    const QPoint shift(-int(dx), -int(dy));
    box->scrollSurface(shift);
    // What was stale moves with the pixels; the overlay's pixels did too.
    for (QRect& part : m_parts)
        part = part.translated(shift).intersected(box->surface().rect());
    std::erase_if(m_parts, [](const QRect& part) { return part.isEmpty(); });
    m_shownAt = after;
    if (m_overlayView == before)
        m_overlayView = after;
    // The rows and the columns that came in, apart, so that they stay two thin parts.
    const int w = size.width();
    const int h = size.height();
    const QRect rows = dy > 0   ? QRect(0, h - int(dy), w, int(dy))
                       : dy < 0 ? QRect(0, 0, w, int(-dy))
                                : QRect();
    const int top = dy < 0 ? int(-dy) : 0;
    const int height = h - int(std::abs(dy));
    const QRect columns = dx > 0   ? QRect(w - int(dx), top, int(dx), height)
                          : dx < 0 ? QRect(0, top, int(-dx), height)
                                   : QRect();
    markStale(rows);
    markStale(columns);
    flush();
    moved();
}

void TLevelView::centreOn(QPoint level)
{
    const QSize size = m_context.controls.paintBox->surface().size();
    const TZoom zoom = m_context.state.Zoom;
    moveTo(zoom.toView(level.x()) - size.width() / 2, zoom.toView(level.y()) - size.height() / 2);
}

void TLevelView::zoomAround(TZoom zoom, QPoint anchor)
{
    const QPoint level = m_context.viewport().levelPixel(anchor);
    showAt(zoom, zoom.toView(level.x()) - anchor.x(), zoom.toView(level.y()) - anchor.y());
}

void TLevelView::showAt(TZoom zoom, qint64 x, qint64 y)
{
    m_context.state.Zoom = zoom;
    place(x, y);
    paint();
}

TZoom TLevelView::zoomFitting(QSize cells) const
{
    const TTileMetrics m = m_context.tiles.metrics();
    const QSize size = m_context.controls.paintBox->surface().size();
    for (TZoom zoom = TZoom::fromExponent(TZoom::MaxExponent);; zoom = zoom.zoomedOut())
        if (!zoom.canZoomOut() ||
            (zoom.toView(qint64(cells.width()) * m.TileWidth) <= size.width() &&
             zoom.toView(qint64(cells.height()) * m.TileHeight) <= size.height()))
            return zoom;
}

QRectF TLevelView::shownCells() const
{
    const TViewport at = m_context.viewport();
    const QSize size = m_context.controls.paintBox->surface().size();
    const double scale = at.zoom().value();
    const double cellWidth = at.tileWidth() * scale;
    const double cellHeight = at.tileHeight() * scale;
    return {double(at.zoomedOriginX()) / cellWidth, double(at.zoomedOriginY()) / cellHeight,
            size.width() / cellWidth, size.height() / cellHeight};
}

void TLevelView::paint()
{
    // The view's own moves set the scroll bars and draw what they need.
    if (m_placing)
        return;
    const std::optional<TViewport> before = m_shownAt;
    const QSize sizeBefore = m_drawn.surface;
    if (m_context.cellColours.update(m_context.document, m_context.tiles) && onColoursRedrawn)
        onColoursRedrawn();
    drawWhole();
    // Told once the drawing is done: those who hear of it may draw over it.
    if (m_shownAt != before || m_drawn.surface != sizeBefore)
        moved();
}

void TLevelView::drawWhole()
{
    TSurfaceContext& c = m_context;
    PaintBox* box = c.controls.paintBox;
    QRect clip = box->clipRect();
    const TTileMetrics m = c.tiles.metrics();
    const TZoom zoom = c.state.Zoom;
    // The platform's repaint of a part, drawn from the view's corner as it always was, is only
    // for a view at zoom 1 on a cell's corner; elsewhere the whole view is drawn, of which the
    // repaint shows its part, and the rest is shown once it is done.
    const bool plain = zoom == TZoom() && c.state.OffsetX == 0 && c.state.OffsetY == 0 &&
                       box->wrapOrigin().isNull();
    if (!plain && clip != box->surface().rect()) {
        clip = box->surface().rect();
        QMetaObject::invokeMethod(
            box, [box] { box->surfaceChanged(); }, Qt::QueuedConnection);
    }
    const bool wholeView = clip == box->surface().rect();
    // A platform's repaint of a part leaves the rest, and what is stale there, as it was; and
    // with the grid its part differs from a whole drawing, so parts are not drawn over it.
    m_drawn.valid = false;
    if (wholeView) {
        m_stale = false;
        m_whole = false;
        m_parts.clear();
    }
    const int columns = visibleCells(int(zoom.toLevel(clip.width())), m.TileWidth);
    const int rows = visibleCells(int(zoom.toLevel(clip.height())), m.TileHeight);

    // Lowering a maximum below the position moves the bar, whose change event redraws (nested);
    // this redraw then goes on with the lowered offsets.
    QScrollBar* bottom = c.controls.bottomScrollBar;
    QScrollBar* right = c.controls.rightScrollBar;
    if (zoom == TZoom()) {
        bottom->setMaximum(scrollMaximum(columns));
        right->setMaximum(scrollMaximum(rows));
    } else {
        const QPoint maxima = scrollMaxima();
        bottom->setMaximum(maxima.x());
        right->setMaximum(maxima.y());
    }
    const QPoint bars(bottom->value(), right->value());
    // A bar the user moved takes the view to that cell's corner.
    if (bars.x() != m_barPositions.x())
        c.state.OffsetX = 0;
    if (bars.y() != m_barPositions.y())
        c.state.OffsetY = 0;
    m_barPositions = bars;
    c.state.ScrollX = bars.x();
    c.state.ScrollY = bars.y();
    if (!plain) {
        // The offset stays inside its cell, and within the view's reach.
        const TViewport corner(bars, m, zoom);
        const QRect cell = corner.viewCellRect(QPoint(0, 0));
        const QSize size = box->surface().size();
        const qint64 furthestX =
            reach(size.width(), m.TileWidth, bottom->maximum()) - corner.zoomedOriginX();
        const qint64 furthestY =
            reach(size.height(), m.TileHeight, right->maximum()) - corner.zoomedOriginY();
        c.state.OffsetX = int(
            std::clamp<qint64>(c.state.OffsetX, 0,
                               std::max<qint64>(std::min<qint64>(cell.width() - 1, furthestX), 0)));
        c.state.OffsetY = int(std::clamp<qint64>(
            c.state.OffsetY, 0,
            std::max<qint64>(std::min<qint64>(cell.height() - 1, furthestY), 0)));
    }
    const TViewport viewport = c.viewport();
    if (!m_overlayView || *m_overlayView != viewport) {
        m_overlay = m_overlay.withoutPointerParts();
        m_overlayView = viewport; // the overlay drawn below is at this place
    }

    TRenderOptions options;
    options.objects = c.state.ShowObjects;
    options.zoom = zoom;
    if (c.state.ShowGrid) {
        if (wholeView) {
            options.grid = m_grid;
        } else {
            // The platform repaints a part: the grid image is copied there, and the tiles are
            // ORed onto it.
            copyPixels(box->surface(), clip.topLeft(), m_gridImage, clip, TRasterOp::Copy);
            box->setCopyMode(CopyMode::SrcPaint);
            options.tiles = TRasterOp::Or;
        }
    }
    const TRenderSource source{c.document, c.tiles, c.images, &c.objects,
                               c.cellColours.isValid() ? &c.cellColours.image() : nullptr};
    // A repaint of a part draws the overlay only over what it drew anew (the cells from the
    // view's corner, and the grid image copied into the part): elsewhere it is there already.
    QRegion drawn;
    if (!wholeView) {
        drawn = QRect(0, 0, int(zoom.toView(qint64(columns) * m.TileWidth)),
                      int(zoom.toView(qint64(rows) * m.TileHeight)));
        if (c.state.ShowGrid)
            drawn += clip;
        drawn &= box->surface().rect();
    }
    // Whatever the drawing meets, the copy mode is back to a plain copy and the surface shown.
    struct Finish
    {
        TLevelView& view;
        const QRegion& drawn;
        const bool whole;
        ~Finish()
        {
            PaintBox* box = view.m_context.controls.paintBox;
            box->setCopyMode(CopyMode::SrcCopy);
            if (whole || !drawn.isEmpty())
                view.drawOverlayOnSurface(drawn);
            box->surfaceChanged();
        }
    } finish{*this, drawn, wholeView};
    if (wholeView)
        box->resetWrap();
    // Cells are placed from the view's corner, as many as the part asks for; away from a cell's
    // corner or zoomed, as many as cover the view.
    const TRenderArea area = plain ? TRenderArea(viewport.scroll(), columns, rows)
                                   : areaOf(viewport, box->surface().size());
    m_renderer.draw(box->surface(), source, area, options);
    // Unwrapped here (see plain): the surface's top-left pixel is the view's.
    drawEdge(box->surface(), viewport);
    if (wholeView) {
        m_drawn = {true, c.tiles.TileBitmap.cacheKey(), box->surface().size()};
        m_shownAt = viewport;
    }
}

void TLevelView::setOverlay(const TOverlay& overlay)
{
    const TViewport viewport = m_context.viewport();
    if (overlay == m_overlay && m_overlayView == viewport)
        return;
    // Pointer parts of another place are not on the surface any more: a whole redraw there has
    // drawn it all.
    if (m_overlayView != viewport) {
        m_overlay = overlay;
        m_overlayView = viewport;
        markStale();
        return;
    }
    markOverlay(m_overlay);
    m_overlay = overlay;
    markOverlay(m_overlay);
}

void TLevelView::buildGridImage()
{
    const QRect clip = m_context.controls.paintBox->clipRect();
    const TTileMetrics m = m_context.tiles.metrics();
    m_gridImage = QImage(clip.size(), QImage::Format_RGB32);
    // Lines run as far as clip's right and bottom edges, which for a clip away from the view's
    // corner lie beyond the image; only the part inside it exists.
    m_grid = {std::min(clip.x() + clip.width(), m_gridImage.width()),
              std::min(clip.y() + clip.height(), m_gridImage.height()), m.TileWidth, m.TileHeight};
    if (m_gridImage.isNull()) {
        m_grid.right = m_grid.bottom = 0;
        return;
    }
    m_gridImage.fill(Black);
    TLevelRenderer::orGridLines(m_gridImage, m_grid);
}

void TLevelView::toggleObjects()
{
    m_context.state.ShowObjects = !m_context.state.ShowObjects;
    mirrorViewSettings(m_context.controls, m_context.state);
    paint();
}

void TLevelView::toggleGrid()
{
    m_context.state.ShowGrid = !m_context.state.ShowGrid;
    mirrorViewSettings(m_context.controls, m_context.state);
    buildGridImage();
    paint();
}
