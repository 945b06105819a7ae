#include "BrushTool.h"

#include "AutoTiling.h"
#include "EditCommands.h"
#include "EditHistory.h"
#include "EditingTools.h"
#include "LevelDocument.h"
#include "Overlay.h"
#include "SurfaceContext.h"

#include <cstdlib>
#include <map>
#include <random>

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

TBrushTool::TBrushTool(TSurfaceContext& context, TLevelView& view) : TTileTool(context, view) {}

TBrushTool::TBrushTool(TSurfaceContext& context, TLevelView& view, std::uint8_t tile)
    : TTileTool(context, view), m_fixedTile(tile)
{
}

TBrushTool::~TBrushTool() = default;

bool TBrushTool::appliesRules() const
{
    const TAutoTiling* rules = m_context.autoTiling;
    return rules && rules->applyWhilePainting() && rules->hasRules();
}

void TBrushTool::moved()
{
    if (m_stroking && m_context.state.Dragging && m_last)
        paintLine(*m_last, pointerCell(), false);
}

void TBrushTool::press(const TPointerEvent& event)
{
    if (event.button != Qt::LeftButton)
        return;
    endStroke();
    if (!fixedTile() && pickOnAltPress(event))
        return;
    m_stroking = true;
    // The stroke starts at the pressed cell, or with Shift at the cell painted last.
    const QPoint cell = pointerCell();
    const bool line = (event.modifiers & Qt::ShiftModifier) && m_last;
    paintLine(line ? *m_last : cell, cell, true);
    m_pressedAt = cell;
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
    // The press (and its drag) laid the stamp already; laid again at the release, it would
    // change what the stroke left, a random one anyway.
    if (std::exchange(m_pressedAt, std::nullopt) && m_context.state.paintsStamp())
        return;
    paintLine(cell, cell, true);
    // A click that came without a press of its own is a stroke of one cell.
    if (!m_stroking)
        endStroke();
}

void TBrushTool::leave()
{
    endStroke();
}

void TBrushTool::addOverlay(TOverlay& overlay) const
{
    const TEditorState& s = m_context.state;
    if (m_stroking || s.Dragging)
        return;
    const TViewport viewport = m_context.viewport();
    const QPoint cell = pointerCell();
    const TStamp stamp = fixedTile() ? TStamp::single(*fixedTile()) : s.currentStamp();
    const QRect cells(cell, QSize(stamp.width, stamp.height));
    if (fixedTile() || !s.RandomMode) {
        m_preview.add(overlay, viewport, stamp, cells, cell, true);
        return;
    }
    const QRect onMap = cells.intersected(QRect(0, 0, MapColumns, MapRows));
    if (!onMap.isEmpty())
        overlay.pointerFrames.push_back({viewport.levelPixelRect(onMap), TFrameStyle::Cells});
}

void TBrushTool::paintLine(QPoint from, QPoint to, bool withFrom)
{
    // Every try marks the level, also one outside the map.
    m_context.history.markTried();
    std::vector<QPoint> cells = LineCells(from, to);
    m_last = to;
    if (!m_stroke) {
        m_stroke = TChangeCellsCommand::newStroke();
        if (appliesRules())
            m_rules =
                std::make_unique<TRulesStroke>(m_context.autoTiling->tiler(), m_context.document);
    }
    if (!fixedTile() && m_context.state.paintsStamp()) {
        // One piece for each tile the stamp lays: all join the stroke's one step.
        const std::vector<TStampCell> laid = stampLine(cells, withFrom);
        std::map<std::uint8_t, std::vector<QPoint>> byTile;
        for (const TStampCell& c : laid)
            byTile[c.tile].push_back(c.cell);
        for (auto& [tile, tileCells] : byTile)
            pushPiece(tileCells, tile);
        return;
    }
    std::erase_if(cells, [&](QPoint cell) {
        return (cell == from && !withFrom) || cell.x() < 0 || cell.x() >= MapColumns ||
               cell.y() < 0 || cell.y() >= MapRows;
    });
    pushPiece(cells, fixedTile().value_or(std::uint8_t(m_context.state.CurrentTile & 0xff)));
}

std::vector<TStampCell> TBrushTool::stampLine(const std::vector<QPoint>& line, bool withFrom)
{
    const TStamp stamp = m_context.state.currentStamp();
    if (m_context.state.RandomMode) {
        static std::mt19937 random{std::random_device{}()};
        std::vector<QPoint> cells(line.begin() + (withFrom ? 0 : 1), line.end());
        return RandomCells(stamp, cells, random);
    }
    // A stroke's first stamp lies at its first cell; the later ones a stamp's size apart.
    const bool first = withFrom || !m_placed;
    std::vector<TStampCell> laid;
    for (QPoint place : StampSteps(stamp, line, m_placed.value_or(line.front()), first)) {
        std::vector<TStampCell> cells = StampCells(stamp, place);
        laid.insert(laid.end(), cells.begin(), cells.end());
        m_placed = place;
    }
    // A cell two stamps cover keeps the later one's tile.
    std::map<std::pair<int, int>, std::uint8_t> last;
    for (const TStampCell& c : laid)
        last[{c.cell.x(), c.cell.y()}] = c.tile;
    std::vector<TStampCell> result;
    for (auto& [cell, tile] : last)
        result.push_back({{cell.first, cell.second}, tile});
    return result;
}

void TBrushTool::pushPiece(const std::vector<QPoint>& cells, std::uint8_t tile)
{
    // The piece joins the stroke's step; the push must not end the stroke it belongs to.
    m_pushing = true;
    try {
        m_context.history.push(
            TChangeCellsCommand::paint(m_context.document, cells, tile, m_stroke));
        if (m_rules)
            for (const auto& [ruled, ruledCells] :
                 m_rules->painted(cells, tile, m_context.document))
                m_context.history.push(
                    TChangeCellsCommand::paint(m_context.document, ruledCells, ruled, m_stroke));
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
    // The whole stroke's reach decided once more from the painted level.
    if (std::unique_ptr<TRulesStroke> rules = std::move(m_rules); rules && m_stroke)
        for (const auto& [tile, cells] : rules->finish(m_context.document))
            pushPiece(cells, tile);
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
