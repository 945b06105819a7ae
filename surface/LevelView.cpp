#include "LevelView.h"

#include "LevelDocument.h"
#include "ObjectImage.h"
#include "PaintBox.h"
#include "Raster.h"
#include "SurfaceContext.h"
#include "TileSet.h"

#include <QScrollBar>
#include <algorithm>

namespace {

constexpr std::uint32_t Black = 0xff000000u;

} // namespace

TLevelView::TLevelView(TSurfaceContext& context, int drawingHelpers)
    : m_context(context), m_renderer(drawingHelpers)
{
    TLevelDocument* document = &context.document;
    const auto stale = [this] { markStale(); };
    QObject::connect(document, &TLevelDocument::cellsChanged, stale);
    QObject::connect(document, &TLevelDocument::objectInserted, stale);
    QObject::connect(document, &TLevelDocument::objectRemoved, stale);
    QObject::connect(document, &TLevelDocument::objectReplaced, stale);
    QObject::connect(document, &TLevelDocument::headerChanged, stale);
    QObject::connect(document, &TLevelDocument::levelReset, stale);
}

int TLevelView::scrollMaximum(int visible)
{
    // More than 1024 visible cells would ask for a negative maximum.
    return std::max(0, MapColumns - visible);
}

void TLevelView::markStale()
{
    if (m_stale)
        return;
    m_stale = true;
    if (onStale)
        onStale();
}

void TLevelView::flush()
{
    if (m_stale)
        PaintBoxPaint();
}

void TLevelView::PaintBoxPaint()
{
    TSurfaceContext& c = m_context;
    PaintBox* box = c.controls.paintBox;
    m_stale = false;

    const QRect clip = box->clipRect();
    const TTileMetrics m = c.tiles.metrics();
    const int columns = visibleCells(clip.width(), m.TileWidth);
    const int rows = visibleCells(clip.height(), m.TileHeight);

    // Lowering a maximum below the position moves the bar, whose change event redraws (nested);
    // this redraw then goes on with the lowered offsets.
    c.controls.bottomScrollBar->setMaximum(scrollMaximum(columns));
    c.controls.rightScrollBar->setMaximum(scrollMaximum(rows));
    c.state.ScrollX = c.controls.bottomScrollBar->value();
    c.state.ScrollY = c.controls.rightScrollBar->value();
    if (QPoint(c.state.ScrollX, c.state.ScrollY) != m_overlayScroll)
        m_overlay = m_overlay.withoutPointerParts();

    TRenderOptions options;
    options.objects = c.state.ShowObjects;
    const bool wholeView = clip == box->surface().rect();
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
    const TRenderSource source{c.document, c.tiles, c.images};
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
}

void TLevelView::setOverlay(const TOverlay& overlay)
{
    const QPoint scroll(m_context.state.ScrollX, m_context.state.ScrollY);
    if (overlay == m_overlay && scroll == m_overlayScroll)
        return;
    m_overlay = overlay;
    m_overlayScroll = scroll;
    markStale();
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
