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
