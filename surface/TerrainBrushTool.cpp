/*
 * Narrows the inherited brush to the terrain class of the tile bitmap's rules. The overridden
 * fixedTile and appliesRules hand the brush its tile and its rule switch, and press, click and the
 * overlay reach the brush only while both hold. Without a terrain class that has tiles, or without
 * rules, the tool does nothing.
 */
#include "TerrainBrushTool.h"

#include "AutoTiling.h"
#include "SurfaceContext.h"

#include <QCoreApplication>

std::optional<std::uint8_t> TTerrainBrushTool::fixedTile() const
{
    // No rules object, no terrain class, or a class with no tiles: there is no tile, and so no
    // painting.
    const TAutoTileClass* terrain =
        m_context.autoTiling ? m_context.autoTiling->terrainClass() : nullptr;
    if (!terrain || terrain->tiles.empty())
        return std::nullopt;
    return std::uint8_t(terrain->tiles.front());
}

bool TTerrainBrushTool::appliesRules() const
{
    return m_context.autoTiling && m_context.autoTiling->hasRules();
}

void TTerrainBrushTool::press(const TPointerEvent& event)
{
    if (fixedTile() && appliesRules())
        TBrushTool::press(event);
}

void TTerrainBrushTool::click()
{
    if (fixedTile() && appliesRules())
        TBrushTool::click();
}

void TTerrainBrushTool::addOverlay(TOverlay& overlay) const
{
    if (fixedTile() && appliesRules())
        TBrushTool::addOverlay(overlay);
}

QString TTerrainBrushTool::statusText() const
{
    const TAutoTileClass* terrain =
        m_context.autoTiling ? m_context.autoTiling->terrainClass() : nullptr;
    if (!terrain || !appliesRules())
        return QCoreApplication::translate("TTool", "Terrain Brush: no rules for this tile bitmap");
    const QPoint cell = pointerCell();
    return QCoreApplication::translate("TTool", "Terrain %1 at %2, %3")
        .arg(terrain->name)
        .arg(cell.x())
        .arg(cell.y());
}
