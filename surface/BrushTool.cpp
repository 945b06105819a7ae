#include "BrushTool.h"

#include "EditCommands.h"
#include "EditHistory.h"
#include "EditingTools.h"
#include "LevelDocument.h"
#include "SurfaceContext.h"

QPoint TBrushTool::track(QPoint view)
{
    return m_context.viewport().levelCell(view);
}

void TBrushTool::moved()
{
    if (m_context.state.Dragging)
        paint();
}

void TBrushTool::press(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    endStroke();
    m_stroking = true;
}

void TBrushTool::release()
{
    endStroke();
}

void TBrushTool::click()
{
    paint();
    // A click that came without a press of its own is a stroke of one cell.
    if (!m_stroking)
        endStroke();
}

void TBrushTool::leave()
{
    endStroke();
    TTool::leave();
}

void TBrushTool::paint()
{
    TEditorState& s = m_context.state;
    const QPoint cell = m_context.viewport().levelCell(QPoint(s.PreviewX, s.PreviewY));
    // Every try marks the level, also one outside the map; the step follows at the release.
    m_painted = true;
    m_context.document.setModified(true);
    if (cell.x() < 0 || cell.x() >= MapColumns || cell.y() < 0 || cell.y() >= MapRows)
        return;
    TLevelDocument& document = m_context.document;
    m_changes.recordBefore(cell.x(), cell.y(), document.Cell(cell.x(), cell.y()));
    document.SetCell(cell.x(), cell.y(), std::uint8_t(s.CurrentTile & 0xff));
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
    const TEditorState& s = m_context.state;
    const QPoint cell = m_context.viewport().levelCell(QPoint(s.PreviewX, s.PreviewY));
    return TEditingTools::putTileText(cell.x(), cell.y(), s.CurrentTile);
}
