#pragma once

#include <QtGlobal>
#include <cstdint>

// The level view's inner loop: one pixel row across a row of cells, each cell copied from its
// tile's pixels in the tile bitmap (all Format_RGB32).

// A cell's next pixel row in the tile bitmap and the step to the row after it, in pixels.
struct TTileCursor
{
    const std::uint32_t* pixels;
    qsizetype stride;
};

// Which grid lines cross a pixel row when the grid's spacing is the tile size: only each cell's
// left pixel, or the whole row.
enum class TGridRow { None, CellEdges, Whole };

// Copies count cells of width pixels into line and moves each cursor on by one row, ORing in
// the grid's blue as grid says. With stream, the stores bypass the cache: worth it for a view
// larger than the cache, where the pixels would only be written back anyway.
void copyTileRow(std::uint32_t* line, TTileCursor* cursors, int count, int width, TGridRow grid,
                 bool stream);
// Orders streamed stores before anything reads the view.
void finishTileRows();
