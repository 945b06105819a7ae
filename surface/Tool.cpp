#include "Tool.h"

#include "SurfaceContext.h"
#include "TileSet.h"

TViewport TSurfaceContext::viewport() const
{
    return TViewport(QPoint(state.ScrollX, state.ScrollY), tiles.metrics());
}

QPoint TTool::track(QPoint view)
{
    return m_context.viewport().levelPixel(view);
}

QPoint TTool::pointerCell() const
{
    const TEditorState& s = m_context.state;
    return m_context.viewport().levelCell(QPoint(s.PreviewX, s.PreviewY));
}

QPoint TCellTool::track(QPoint view)
{
    return m_context.viewport().levelCell(view);
}
