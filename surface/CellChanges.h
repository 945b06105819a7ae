#pragma once

#include <QRect>
#include <cstdint>
#include <memory>
#include <vector>

class TCellEdit;
class TTileMap;

// The cells one edit changed, each with its tile before and after. Kept as a list of cells
// while that is small, and as the tiles before and after over their bounding rectangle once
// that is the smaller form (a paste, an edit of the whole map); a flood fill, whose cells all
// held one tile and now hold another, keeps the spans of rows it filled.
class TCellChanges
{
public:
    // Cells left to right - 1 of row y.
    struct Span
    {
        std::uint16_t y;
        std::uint16_t left;
        std::uint16_t right;
    };

    // While an edit writes the map: a cell about to be written, with the tile it holds. Only a
    // cell's first tile counts. x and y lie inside the map.
    void recordBefore(int x, int y, std::uint8_t before);
    // The same for a cell not recorded yet, which is not looked for.
    void recordDistinct(int x, int y, std::uint8_t before);
    // While recording: the cells another recording holds, each with its first tile before
    // unless this one holds the cell already.
    void absorb(const TCellChanges& later);
    // While recording: writes tile into the cells recorded.
    void paintRecorded(TCellEdit& edit, std::uint8_t tile) const;
    // Ends the recording: the tiles after are read from the map, cells that kept their tile are
    // dropped, and the smaller form is taken.
    void finish(const TTileMap& map);

    // A rectangle of cells, row by row: before and after hold its width() * height() tiles.
    static TCellChanges rectangle(const QRect& cells, std::vector<std::uint8_t> before,
                                  std::vector<std::uint8_t> after);
    // The same for an edit still to be made: cells that keep their tile are dropped (none left:
    // no change), and the smaller form is taken.
    static TCellChanges compared(const QRect& cells, std::vector<std::uint8_t> before,
                                 std::vector<std::uint8_t> after);
    // Cells, given as spans within the map, that all held before and hold after in map now.
    static TCellChanges filled(std::vector<Span> spans, std::uint8_t before, std::uint8_t after,
                               const TTileMap& map);

    // The tiles of a rectangle of cells within the map, row by row.
    static std::vector<std::uint8_t> tilesIn(const TTileMap& map, const QRect& cells);

    bool isEmpty() const { return m_cells.empty() && !m_rectangle && !m_spans; }
    QRect bounds() const;
    // Writes the tiles before (undo) or after (redo) through one edit.
    void apply(TCellEdit& edit, bool after) const;
    // Heap bytes held.
    std::size_t heapBytes() const;

private:
    struct Cell
    {
        std::uint32_t index; // y * 1024 + x
        std::uint8_t before;
        std::uint8_t after;
    };
    static_assert(sizeof(Cell) == 8);

    struct Rectangle
    {
        QRect cells;
        std::vector<std::uint8_t> before;
        std::vector<std::uint8_t> after;
    };
    struct Spans
    {
        QRect cells; // their bounds
        std::vector<Span> spans;
        std::uint8_t before;
        std::uint8_t after;
    };

    // Whether tiles before and after over a rectangle of this many cells take less room than a
    // list of that many cells.
    static bool rectangleIsSmaller(qsizetype area, std::size_t listBytes);

    // A history holds many small steps: the forms not in use take a pointer each.
    std::vector<Cell> m_cells;
    std::unique_ptr<std::uint64_t[]> m_seen; // while recording a long list: a bit per map cell
    std::unique_ptr<Rectangle> m_rectangle;
    std::unique_ptr<Spans> m_spans;
};
