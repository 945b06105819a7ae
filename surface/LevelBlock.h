#pragma once

#include "LevelDocument.h"

#include <QRect>
#include <cstdint>
#include <vector>

// A block of a level as Copy takes it and Paste puts it: a rectangle of cells, some of which may
// be absent (outside a selection that is no rectangle), and objects placed relative to its
// top-left corner.
struct TLevelBlock
{
    int width = 0; // cells
    int height = 0;
    std::vector<std::uint8_t> tiles;   // width * height, row by row
    std::vector<std::uint8_t> present; // 1 for each cell the block holds; empty: all of them
    // X and Y in pixels from the block's top-left corner, in level order.
    std::vector<TLevelObject> objects;

    bool holds(int x, int y) const
    {
        return present.empty() || present[std::size_t(y) * width + x] != 0;
    }
    std::uint8_t tile(int x, int y) const { return tiles[std::size_t(y) * width + x]; }
    bool isEmpty() const { return (width == 0 || height == 0) && objects.empty(); }
};
