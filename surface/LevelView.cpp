#include "LevelView.h"

#include "LevelDocument.h"
#include "ObjectCatalogue.h"
#include "ObjectImage.h"
#include "ObjectIndex.h"
#include "PaintBox.h"
#include "Raster.h"
#include "SurfaceContext.h"
#include "TileSet.h"

#include <QScrollBar>
#include <algorithm>
#include <utility>

namespace {

constexpr std::uint32_t Black = 0xff000000u;

} // namespace

TLevelView::TLevelView(TSurfaceContext& context, int drawingHelpers)
    : m_context(context), m_renderer(drawingHelpers)
{
    TLevelDocument* document = &context.document;
    const auto stale = [this] { markStale(); };
    QObject::connect(document, &TLevelDocument::cellsChanged,
                     [this](const QRect& cells) { cellsChanged(cells); });
    QObject::connect(document, &TLevelDocument::objectInserted, [this](int index) {
        levelRectChanged(m_context.objects.drawnRect(m_context.document.ObjectAt(index)));
    });
    QObject::connect(document, &TLevelDocument::objectRemoved,
                     [this](int, const TLevelObject& removed) {
                         levelRectChanged(m_context.objects.drawnRect(removed));
                     });
    QObject::connect(
        document, &TLevelDocument::objectReplaced, [this](int index, const TLevelObject& before) {
            levelRectChanged(m_context.objects.drawnRect(before));
            levelRectChanged(m_context.objects.drawnRect(m_context.document.ObjectAt(index)));
        });
    QObject::connect(document, &TLevelDocument::headerChanged, stale);
    QObject::connect(document, &TLevelDocument::levelReset, stale);
}

void TLevelView::cellsChanged(const QRect& cells)
{
    const TViewport viewport = m_context.viewport();
    const QPoint first = cells.topLeft() - QPoint(m_context.state.ScrollX, m_context.state.ScrollY);
    markStale(QRect(first.x() * viewport.tileWidth(), first.y() * viewport.tileHeight(),
                    cells.width() * viewport.tileWidth(), cells.height() * viewport.tileHeight()));
}

void TLevelView::levelRectChanged(const QRect& level)
{
    if (!level.isEmpty())
        markStale(QRect(m_context.viewport().viewPixel(level.topLeft()), level.size()));
}

void TLevelView::markOverlay(const TOverlay& overlay)
{
    for (const QRect& rect : overlayRects(overlay))
        levelRectChanged(rect);
}

int TLevelView::scrollMaximum(int visible)
{
    // More than 1024 visible cells would ask for a negative maximum.
    return std::max(0, MapColumns - visible);
}

void TLevelView::markStale()
{
    m_whole = true;
    m_parts.clear();
    if (m_stale)
        return;
    m_stale = true;
    if (onStale)
        onStale();
}

void TLevelView::markStale(const QRect& part)
{
    if (m_whole)
        return;
    PaintBox* box = m_context.controls.paintBox;
    const QRect inside = part.intersected(box->surface().rect());
    if (inside.isEmpty())
        return;
    // Whole cells, as the renderer draws them from a cell's corner.
    const TViewport viewport = m_context.viewport();
    const int tw = viewport.tileWidth();
    const int th = viewport.tileHeight();
    const int left = inside.left() / tw * tw;
    const int top = inside.top() / th * th;
    QRect cells(left, top, (inside.right() / tw + 1) * tw - left,
                (inside.bottom() / th + 1) * th - top);
    // Parts that meet become one; many small ones become their common rectangle.
    for (auto it = m_parts.begin(); it != m_parts.end();) {
        if (it->intersects(cells)) {
            cells |= *it;
            it = m_parts.erase(it);
        } else {
            ++it;
        }
    }
    m_parts.push_back(cells);
    if (m_parts.size() > 16) {
        QRect all;
        for (const QRect& r : m_parts)
            all |= r;
        m_parts.assign(1, all);
    }
    if (m_stale)
        return;
    m_stale = true;
    if (onStale)
        onStale();
}

void TLevelView::flush()
{
    if (!m_stale)
        return;
    if (m_whole || !partsFit())
        PaintBoxPaint();
    else
        redrawParts();
}

bool TLevelView::partsFit() const
{
    // Another catalogue, tile bitmap or tile metrics changes how every cell or object looks,
    // another surface size leaves new pixels undrawn, and a grid of another size than the tiles
    // has lines that a part, drawn from a cell's corner, would not meet.
    const TSurfaceContext& c = m_context;
    const TTileMetrics m = c.tiles.metrics();
    return m_drawn.valid && m_drawn.catalogue == c.catalogue.generation() && m_drawn.metrics == m &&
           m_drawn.bitmap == c.tiles.TileBitmap.cacheKey() &&
           m_drawn.surface == c.controls.paintBox->surface().size() &&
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
    const int tw = viewport.tileWidth();
    const int th = viewport.tileHeight();
    const TRenderSource source{c.document, c.tiles, c.images, &c.objects};
    QRect changed;
    struct Finish
    {
        TSurfaceContext& c;
        const TOverlay& overlay;
        const QRect& changed;
        ~Finish()
        {
            // Outside the parts the overlay is still there, and drawing it again there changes
            // nothing: it is drawn opaque.
            PaintBox* box = c.controls.paintBox;
            drawOverlay(box->surface(), overlay, c.viewport(), c.tiles, box->faceColor());
            box->surfaceChanged(changed);
        }
    } finish{c, m_overlay, changed};
    for (const QRect& part : parts) {
        const QRect inside = part.intersected(surface.rect());
        if (inside.isEmpty())
            continue;
        QImage target(surface.bits() + qsizetype(inside.top()) * surface.bytesPerLine() +
                          qsizetype(inside.left()) * qsizetype(sizeof(std::uint32_t)),
                      inside.width(), inside.height(), surface.bytesPerLine(),
                      QImage::Format_RGB32);
        TRenderOptions options;
        options.objects = c.state.ShowObjects;
        options.newPicturePass = false;
        if (c.state.ShowGrid)
            options.grid = TGridLines{m_grid.right - inside.left(), m_grid.bottom - inside.top(),
                                      m_grid.stepX, m_grid.stepY};
        const QPoint first(c.state.ScrollX + inside.left() / tw,
                           c.state.ScrollY + inside.top() / th);
        changed |= inside;
        try {
            m_renderer.draw(
                target, source,
                {first, (inside.width() + tw - 1) / tw, (inside.height() + th - 1) / th}, options);
        } catch (...) {
            markStale(); // the parts not drawn yet are drawn with the rest
            throw;
        }
    }
}

void TLevelView::PaintBoxPaint()
{
    TSurfaceContext& c = m_context;
    PaintBox* box = c.controls.paintBox;
    const QRect clip = box->clipRect();
    const bool wholeView = clip == box->surface().rect();
    // A platform's repaint of a part leaves the rest, and what is stale there, as it was; and
    // with the grid its part differs from a whole drawing, so parts are not drawn over it.
    m_drawn.valid = false;
    if (wholeView) {
        m_stale = false;
        m_whole = false;
        m_parts.clear();
    }
    const TTileMetrics m = c.tiles.metrics();
    const int columns = visibleCells(clip.width(), m.TileWidth);
    const int rows = visibleCells(clip.height(), m.TileHeight);

    // Lowering a maximum below the position moves the bar, whose change event redraws (nested);
    // this redraw then goes on with the lowered offsets.
    c.controls.bottomScrollBar->setMaximum(scrollMaximum(columns));
    c.controls.rightScrollBar->setMaximum(scrollMaximum(rows));
    c.state.ScrollX = c.controls.bottomScrollBar->value();
    c.state.ScrollY = c.controls.rightScrollBar->value();
    const QPoint scroll(c.state.ScrollX, c.state.ScrollY);
    if (scroll != m_overlayScroll) {
        m_overlay = m_overlay.withoutPointerParts();
        m_overlayScroll = scroll; // the overlay drawn below is at this position
    }

    TRenderOptions options;
    options.objects = c.state.ShowObjects;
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
    const TRenderSource source{c.document, c.tiles, c.images, &c.objects};
    // Whatever the drawing meets, the copy mode is back to a plain copy and the surface shown.
    struct Finish
    {
        TSurfaceContext& c;
        const TOverlay& overlay;
        ~Finish()
        {
            PaintBox* box = c.controls.paintBox;
            box->setCopyMode(CopyMode::SrcCopy);
            drawOverlay(box->surface(), overlay, c.viewport(), c.tiles, box->faceColor());
            box->surfaceChanged();
        }
    } finish{c, m_overlay};
    m_renderer.draw(box->surface(), source, {{c.state.ScrollX, c.state.ScrollY}, columns, rows},
                    options);
    if (wholeView)
        m_drawn = {true, c.catalogue.generation(), m, c.tiles.TileBitmap.cacheKey(),
                   box->surface().size()};
}

void TLevelView::setOverlay(const TOverlay& overlay)
{
    const QPoint scroll(m_context.state.ScrollX, m_context.state.ScrollY);
    if (overlay == m_overlay && scroll == m_overlayScroll)
        return;
    // Pointer parts of another scroll position are not on the surface any more: a scroll has
    // redrawn it all.
    if (scroll != m_overlayScroll) {
        m_overlay = overlay;
        m_overlayScroll = scroll;
        markStale();
        return;
    }
    markOverlay(m_overlay);
    m_overlay = overlay;
    markOverlay(m_overlay);
}

void TLevelView::BuildGridImage()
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

void TLevelView::ViewLevelObjectClick()
{
    m_context.state.ShowObjects = !m_context.state.ShowObjects;
    mirrorViewSettings(m_context.controls, m_context.state);
    PaintBoxPaint();
}

void TLevelView::ViewGridClick()
{
    m_context.state.ShowGrid = !m_context.state.ShowGrid;
    mirrorViewSettings(m_context.controls, m_context.state);
    BuildGridImage();
    PaintBoxPaint();
}
