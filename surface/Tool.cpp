/*
 * Derives the viewport from the editor state's scroll, zoom and offset, and through it maps
 * pointer positions to level pixels for TTool and to cells for TCellTool.
 */
#include "Tool.h"

#include "SurfaceContext.h"
#include "TileSet.h"

TViewport TSurfaceContext::viewport() const
{
    return TViewport(QPoint(state.ScrollX, state.ScrollY), tiles.metrics(), state.Zoom,
                     QPoint(state.OffsetX, state.OffsetY));
}

QPoint TSurfaceContext::previewLevel() const
{
    return viewport().corner() + QPoint(state.PreviewX, state.PreviewY);
}

QPoint TSurfaceContext::pointerHitLevel() const
{
    return viewport().lastLevelPixel(state.Pointer);
}

QPoint TTool::track(QPoint view)
{
    return m_context.viewport().levelPixel(view);
}

QPoint TTool::pointerCell() const
{
    const TEditorState& s = m_context.state;
    // The cursor cell is kept relative to the scrolled view, so the scroll is added back.
    return QPoint(s.ScrollX + s.CursorCellX, s.ScrollY + s.CursorCellY);
}

QPoint TCellTool::track(QPoint view)
{
    return m_context.viewport().levelCell(view);
}
