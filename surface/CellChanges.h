#pragma once

#include <QRect>
#include <cstdint>
#include <memory>
#include <vector>

class TCellEdit;
class TTileMap;

// The cells one edit changed, each with its tile before and after. Kept as a list of cells
// while that is small, and as the tiles before and after over their bounding rectangle once
// that is the smaller form (a fill, a paste, an edit of the whole map).
class TCellChanges
{
public:
    // While an edit writes the map: a cell about to be written, with the tile it holds. Only a
    // cell's first tile counts. x and y lie inside the map.
    void recordBefore(int x, int y, std::uint8_t before);
    // Ends the recording: the tiles after are read from the map, cells that kept their tile are
    // dropped, and the smaller form is taken.
    void finish(const TTileMap& map);

    // A rectangle of cells, row by row: before and after hold its width() * height() tiles.
    static TCellChanges rectangle(const QRect& cells, std::vector<std::uint8_t> before,
                                  std::vector<std::uint8_t> after);

    bool isEmpty() const { return m_cells.empty() && !m_rectangle; }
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

    // A history holds many small steps: the forms not in use take a pointer each.
    std::vector<Cell> m_cells;
    std::unique_ptr<std::uint64_t[]> m_seen; // while recording a long list: a bit per map cell
    std::unique_ptr<Rectangle> m_rectangle;
};
