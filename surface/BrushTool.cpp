#include "BrushTool.h"

#include "EditCommands.h"
#include "EditHistory.h"
#include "EditingTools.h"
#include "LevelDocument.h"
#include "SurfaceContext.h"

#include <cstdlib>

std::vector<QPoint> LineCells(QPoint from, QPoint to)
{
    // Bresenham's line, in every octant.
    std::vector<QPoint> cells;
    const int dx = std::abs(to.x() - from.x());
    const int dy = -std::abs(to.y() - from.y());
    const int stepX = from.x() < to.x() ? 1 : -1;
    const int stepY = from.y() < to.y() ? 1 : -1;
    cells.reserve(std::size_t(std::max(dx, -dy)) + 1);
    int error = dx + dy;
    QPoint cell = from;
    for (;;) {
        cells.push_back(cell);
        if (cell == to)
            break;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            cell.rx() += stepX;
        }
        if (twice <= dx) {
            error += dx;
            cell.ry() += stepY;
        }
    }
    return cells;
}

void TBrushTool::moved()
{
    if (m_stroking && m_context.state.Dragging && m_last)
        paintLine(*m_last, pointerCell(), false);
}

void TBrushTool::press(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    endStroke();
    if (pickOnAltPress(button))
        return;
    m_stroking = true;
    // The stroke starts at the pressed cell, or with Shift at the cell painted last.
    const QPoint cell = pointerCell();
    const bool line = (m_context.state.Modifiers & Qt::ShiftModifier) && m_last;
    paintLine(line ? *m_last : cell, cell, true);
}

void TBrushTool::release()
{
    endStroke();
}

void TBrushTool::click()
{
    if (m_picked)
        return;
    const QPoint cell = pointerCell();
    paintLine(cell, cell, true);
    // A click that came without a press of its own is a stroke of one cell.
    if (!m_stroking)
        endStroke();
}

void TBrushTool::leave()
{
    endStroke();
}

void TBrushTool::paintLine(QPoint from, QPoint to, bool withFrom)
{
    TLevelDocument& document = m_context.document;
    // Every try marks the level, also one outside the map; the step follows at the release.
    m_painted = true;
    document.setModified(true);
    const std::uint8_t tile = std::uint8_t(m_context.state.CurrentTile & 0xff);
    TCellEdit edit(document);
    for (QPoint cell : LineCells(from, to)) {
        if ((cell == from && !withFrom) || cell.x() < 0 || cell.x() >= MapColumns || cell.y() < 0 ||
            cell.y() >= MapRows)
            continue;
        m_changes.recordBefore(cell.x(), cell.y(), document.Cell(cell.x(), cell.y()));
        edit.set(cell.x(), cell.y(), tile);
    }
    edit.finish();
    m_last = to;
}

void TBrushTool::endStroke()
{
    m_stroking = false;
    if (!m_painted)
        return;
    m_painted = false;
    TLevelDocument& document = m_context.document;
    m_changes.finish(document.Map());
    // A stroke counts also when it changed no cell (the tile was there, or it lay outside the
    // map): the level is marked modified by every stroke.
    m_context.history.push(new TChangeCellsCommand(document, StepName::paintTiles(),
                                                   std::exchange(m_changes, {}), true));
}

QString TBrushTool::statusText() const
{
    const QPoint cell = pointerCell();
    return TEditingTools::putTileText(cell.x(), cell.y(), m_context.state.CurrentTile);
}
