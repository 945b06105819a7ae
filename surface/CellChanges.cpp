/*
 * Records the cells one edit changes, in the cheapest of three forms: a list of cells with their
 * tiles before and after, a rectangle holding every tile of a box on both sides, or row spans
 * where one tile replaced another. A list is built with recordBefore or recordDistinct while the
 * edit runs, and finish then reads the after tiles from the map and drops cells that ended where
 * they started. compared and filled build a finished record directly. apply writes either side
 * back through a TCellEdit.
 */
#include "CellChanges.h"

#include "LevelDocument.h"

#include <algorithm>
#include <cstring>

void TCellChanges::recordBefore(int x, int y, std::uint8_t before)
{
    // Cells are numbered row by row from 0. A cell already recorded keeps its first before tile,
    // so a cell written twice in one edit still undoes to its original tile.
    const std::uint32_t index = std::uint32_t(y) * MapColumns + std::uint32_t(x);
    // A list of a few cells is searched; a longer one gets a bit per map cell.
    constexpr std::size_t SearchedCells = 64;
    if (!m_seen) {
        if (m_cells.size() < SearchedCells) {
            for (const Cell& cell : m_cells)
                if (cell.index == index)
                    return;
            m_cells.push_back({index, before, before});
            return;
        }
        // One bit per map cell; the cells listed so far are marked in it before the new cell is
        // checked.
        m_seen = std::make_unique<std::uint64_t[]>(TTileMap::ByteCount / 64);
        for (const Cell& cell : m_cells)
            m_seen[cell.index / 64] |= std::uint64_t(1) << (cell.index % 64);
    }
    std::uint64_t& word = m_seen[index / 64];
    const std::uint64_t bit = std::uint64_t(1) << (index % 64);
    if (word & bit)
        return;
    word |= bit;
    m_cells.push_back({index, before, before});
}

// The caller must give each cell only once. A repeated cell would be written back twice on undo,
// and the later entry's tile would win.
void TCellChanges::recordDistinct(int x, int y, std::uint8_t before)
{
    m_cells.push_back({std::uint32_t(y) * MapColumns + std::uint32_t(x), before, before});
}

// A cell that this record already holds keeps the tile it had before this edit, so the joined
// record undoes to the state before both edits.
void TCellChanges::absorb(const TCellChanges& later)
{
    for (const Cell& cell : later.m_cells)
        recordBefore(int(cell.index % MapColumns), int(cell.index / MapColumns), cell.before);
}

void TCellChanges::paintRecorded(TCellEdit& edit, std::uint8_t tile) const
{
    for (const Cell& cell : m_cells)
        edit.set(int(cell.index % MapColumns), int(cell.index / MapColumns), tile);
}

void TCellChanges::finish(const TTileMap& map)
{
    m_seen.reset();
    const std::uint8_t* tiles = map.data();
    for (Cell& cell : m_cells)
        cell.after = tiles[cell.index];
    // A cell written and then set back to its old tile is no change; with none left, the record is
    // empty.
    std::erase_if(m_cells, [](const Cell& cell) { return cell.before == cell.after; });
    if (m_cells.empty()) {
        m_cells.shrink_to_fit();
        return;
    }
    const QRect box = bounds();
    const qsizetype area = qsizetype(box.width()) * box.height();
    // A 10 by 10 box costs 2*100+160 = 360 bytes, so it replaces the list once the list takes more
    // than that.
    if (rectangleIsSmaller(area, m_cells.size() * sizeof(Cell))) {
        // Over the rectangle, a cell the edit left alone has the same tile before and after.
        auto rectangle = std::make_unique<Rectangle>();
        rectangle->cells = box;
        rectangle->after = tilesIn(map, box);
        rectangle->before = rectangle->after;
        for (const Cell& cell : m_cells) {
            const int x = int(cell.index % MapColumns) - box.left();
            const int y = int(cell.index / MapColumns) - box.top();
            rectangle->before[std::size_t(y) * box.width() + x] = cell.before;
        }
        m_rectangle = std::move(rectangle);
        m_cells.clear();
    }
    m_cells.shrink_to_fit();
}

std::vector<std::uint8_t> TCellChanges::tilesIn(const TTileMap& map, const QRect& cells)
{
    std::vector<std::uint8_t> tiles(std::size_t(cells.width()) * cells.height());
    for (int y = 0; y < cells.height(); ++y)
        std::memcpy(tiles.data() + std::size_t(y) * cells.width(),
                    map.row(cells.top() + y) + cells.left(), std::size_t(cells.width()));
    return tiles;
}

// Two tile bytes per cell of the area are weighed against the list's bytes; the result is true
// only when the rectangle is strictly cheaper.
bool TCellChanges::rectangleIsSmaller(qsizetype area, std::size_t listBytes)
{
    // The rectangle's own record and its two blocks cost about this much beside its tiles.
    constexpr qsizetype RectangleOverhead = 160;
    return area * 2 + RectangleOverhead < qsizetype(listBytes);
}

// before and after run row by row over cells, width times height bytes each; they are stored as
// given, without comparison.
TCellChanges TCellChanges::rectangle(const QRect& cells, std::vector<std::uint8_t> before,
                                     std::vector<std::uint8_t> after)
{
    TCellChanges changes;
    changes.m_rectangle =
        std::make_unique<Rectangle>(Rectangle{cells, std::move(before), std::move(after)});
    return changes;
}

// The differing cells are counted first. With none, the result is empty; otherwise they go into a
// list in row order, unless the whole rectangle costs less.
TCellChanges TCellChanges::compared(const QRect& cells, std::vector<std::uint8_t> before,
                                    std::vector<std::uint8_t> after)
{
    TCellChanges changes;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        changed += before[i] != after[i];
    if (changed == 0)
        return changes;
    const qsizetype area = qsizetype(cells.width()) * cells.height();
    if (rectangleIsSmaller(area, changed * sizeof(Cell))) {
        changes.m_rectangle =
            std::make_unique<Rectangle>(Rectangle{cells, std::move(before), std::move(after)});
        return changes;
    }
    changes.m_cells.reserve(changed);
    for (int y = 0; y < cells.height(); ++y)
        for (int x = 0; x < cells.width(); ++x) {
            const std::size_t i = std::size_t(y) * cells.width() + x;
            if (before[i] != after[i])
                changes.m_cells.push_back(
                    {std::uint32_t(cells.top() + y) * MapColumns + std::uint32_t(cells.left() + x),
                     before[i], after[i]});
        }
    return changes;
}

// Each span covers left up to right, exclusive, on row y. The map must already hold the fill,
// because the rectangle form reads its after tiles from it.
TCellChanges TCellChanges::filled(std::vector<Span> spans, std::uint8_t before, std::uint8_t after,
                                  const TTileMap& map)
{
    TCellChanges changes;
    if (spans.empty() || before == after)
        return changes;
    int left = MapColumns, top = MapRows, right = 0, bottom = 0;
    for (const Span& span : spans) {
        left = std::min<int>(left, span.left);
        right = std::max<int>(right, span.right);
        top = std::min<int>(top, span.y);
        bottom = std::max<int>(bottom, span.y + 1);
    }
    // right is already one past the last cell and bottom one past the last row: spans on row 3
    // over 2..5 and row 4 over 1..3 give a box at 1,3 sized 4 by 2.
    const QRect box(left, top, right - left, bottom - top);
    const qsizetype area = qsizetype(box.width()) * box.height();
    if (!rectangleIsSmaller(area, spans.size() * sizeof(Span))) {
        spans.shrink_to_fit();
        changes.m_spans = std::make_unique<Spans>(Spans{box, std::move(spans), before, after});
        return changes;
    }
    // Many short spans in a small box: over the box, a cell outside them kept its tile.
    auto rectangle = std::make_unique<Rectangle>();
    rectangle->cells = box;
    rectangle->after = tilesIn(map, box);
    rectangle->before = rectangle->after;
    for (const Span& span : spans)
        std::memset(rectangle->before.data() + std::size_t(span.y - box.top()) * box.width() +
                        (span.left - box.left()),
                    before, std::size_t(span.right - span.left));
    changes.m_rectangle = std::move(rectangle);
    return changes;
}

QRect TCellChanges::bounds() const
{
    if (m_spans)
        return m_spans->cells;
    if (m_rectangle)
        return m_rectangle->cells;
    if (m_cells.empty())
        return {};
    int left = MapColumns, top = MapRows, right = -1, bottom = -1;
    for (const Cell& cell : m_cells) {
        const int x = int(cell.index % MapColumns);
        const int y = int(cell.index / MapColumns);
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // A QRect built from two corners includes both, so a single cell at 5,7 gives a 1 by 1 box.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// after picks the side that is written: true redoes, false undoes. Spans and rectangles are
// written straight into rows, so their box is handed to touch; a list goes cell by cell through
// set.
void TCellChanges::apply(TCellEdit& edit, bool after) const
{
    if (m_spans) {
        const std::uint8_t tile = after ? m_spans->after : m_spans->before;
        for (const Span& span : m_spans->spans)
            std::memset(edit.row(span.y) + span.left, tile, std::size_t(span.right - span.left));
        edit.touch(m_spans->cells);
        return;
    }
    if (m_rectangle) {
        const QRect& rect = m_rectangle->cells;
        const std::vector<std::uint8_t>& tiles = after ? m_rectangle->after : m_rectangle->before;
        for (int y = 0; y < rect.height(); ++y)
            std::memcpy(edit.row(rect.top() + y) + rect.left(),
                        tiles.data() + std::size_t(y) * rect.width(), std::size_t(rect.width()));
        edit.touch(rect);
        return;
    }
    for (const Cell& cell : m_cells)
        edit.set(int(cell.index % MapColumns), int(cell.index / MapColumns),
                 after ? cell.after : cell.before);
}

// The search bits take ByteCount / 8 bytes. The rectangle's vectors hold one byte per tile, so
// their capacity is their size in bytes.
std::size_t TCellChanges::heapBytes() const
{
    std::size_t bytes = m_cells.capacity() * sizeof(Cell);
    if (m_seen)
        bytes += TTileMap::ByteCount / 8;
    if (m_rectangle)
        bytes += sizeof(Rectangle) + m_rectangle->before.capacity() + m_rectangle->after.capacity();
    if (m_spans)
        bytes += sizeof(Spans) + m_spans->spans.capacity() * sizeof(Span);
    return bytes;
}
