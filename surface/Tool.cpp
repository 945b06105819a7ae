#include "Tool.h"

#include "LevelView.h"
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

void TTool::leave()
{
    m_view.setOutline(QRect());
}

void TNoTool::moved()
{
    m_view.setOutline(QRect());
}
