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
    if (!m_fixedTile && pickOnAltPress(button))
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
    // Every try marks the level, also one outside the map.
    m_context.history.markTried();
    std::vector<QPoint> cells = LineCells(from, to);
    std::erase_if(cells, [&](QPoint cell) {
        return (cell == from && !withFrom) || cell.x() < 0 || cell.x() >= MapColumns ||
               cell.y() < 0 || cell.y() >= MapRows;
    });
    m_last = to;
    if (!m_stroke)
        m_stroke = TChangeCellsCommand::newStroke();
    // The piece joins the stroke's step; the push must not end the stroke it belongs to.
    m_pushing = true;
    try {
        m_context.history.push(TChangeCellsCommand::paint(
            m_context.document, cells,
            m_fixedTile.value_or(std::uint8_t(m_context.state.CurrentTile & 0xff)), m_stroke));
    } catch (...) {
        m_pushing = false;
        throw;
    }
    m_pushing = false;
}

void TBrushTool::endStroke()
{
    if (m_pushing)
        return;
    m_stroking = false;
    const std::uint32_t stroke = std::exchange(m_stroke, 0);
    if (!stroke)
        return;
    // The stroke's step is the last one, unless the stroke changed no cell.
    if (auto* step = dynamic_cast<TChangeCellsCommand*>(m_context.history.lastStep());
        step && step->stroke() == stroke)
        step->closeStroke();
}

QString TBrushTool::statusText() const
{
    const QPoint cell = pointerCell();
    return TEditingTools::putTileText(cell.x(), cell.y(), m_context.state.CurrentTile);
}
