#pragma once

#include <QtGlobal>
#include <cstdint>

// The level view's inner loop: one pixel row across a row of cells, each cell copied from its
// tile's pixels in the tile bitmap (all Format_RGB32).

// Which grid lines cross a pixel row when the grid's spacing is the tile size: only each cell's
// left pixel, or the whole row.
enum class TGridRow { None, CellEdges, Whole };

// Copies count cells of width pixels into line, cell col from sources[col] + offset (offset in
// pixels, the same for every cell: the pixel row inside the tiles times the bitmap's stride),
// ORing in the grid's blue as grid says. Uses the widest moves the processor has.
void copyTileRow(std::uint32_t* line, const std::uint32_t* const* sources, qsizetype offset,
                 int count, int width, TGridRow grid);
// The same with the moves every processor of the kind has.
void copyTileRowBaseline(std::uint32_t* line, const std::uint32_t* const* sources, qsizetype offset,
                         int count, int width, TGridRow grid);
