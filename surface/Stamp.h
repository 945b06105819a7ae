#pragma once

#include <QPoint>
#include <QRect>
#include <cstdint>
#include <random>
#include <vector>

// A rectangle of tiles the brush and the rectangle fill lay down in place of the current tile,
// chosen by a drag over the Tiles panel. Its top-left tile is the current tile; a stamp of one
// tile paints as the current tile always did.
struct TStamp
{
    int width = 1;
    int height = 1;
    std::vector<std::uint8_t> tiles{0}; // row by row, width * height of them
    // Where it was cut from in the Tiles panel's grid, in tiles: what the panel frames.
    QRect source{0, 0, 1, 1};

    static TStamp single(int tile);
    // The tiles of the grid rectangle between two corner cells (tile n at column n % columns),
    // those beyond 255 left out of the rectangle.
    static TStamp cut(QPoint corner, QPoint other, int columns);

    bool isSingle() const { return width == 1 && height == 1; }
    // The tile at (x, y) of the stamp repeated in both directions.
    std::uint8_t at(int x, int y) const;
    bool holds(int tile) const;
};

// A cell to write and the tile it takes.
struct TStampCell
{
    QPoint cell;
    std::uint8_t tile;
};

// The stamp laid with its top-left tile at topLeft: the cells inside the map.
std::vector<TStampCell> StampCells(const TStamp& stamp, QPoint topLeft);
// The cells of area (inside the map), each with the stamp's tile repeated from area's corner.
std::vector<TStampCell> StampFill(const TStamp& stamp, const QRect& area);
// Each cell with a tile of the stamp picked at random.
std::vector<TStampCell> RandomCells(const TStamp& stamp, const std::vector<QPoint>& cells,
                                    std::mt19937& random);
// The places along a line's cells (the first one included) where a stamp laid at each leaves no
// gap and no overlap along the line: each next one a stamp's width or height from the one before.
std::vector<QPoint> StampSteps(const TStamp& stamp, const std::vector<QPoint>& line,
                               QPoint lastPlaced, bool withFirst);
