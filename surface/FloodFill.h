#pragma once

#include "CellChanges.h"
#include "Overlay.h"

#include <QPoint>
#include <cstdint>
#include <optional>
#include <vector>

class TLevelDocument;

// Writes tile into the 4-connected region of cells that hold the tile of the start cell, bounded
// by the map, as one change of the level; returns what it changed. Nothing changes when start
// lies outside the map or already holds tile.
TCellChanges FloodFill(TLevelDocument& document, QPoint start, std::uint8_t tile);

// A run of cells of one row.
using TCellSpan = TCellOutline::Run;

// The region FloodFill would fill from start, found without changing the level: its runs row by
// row, each row's left to right. Nothing when start lies outside the map, or when the region
// holds more than budget cells (the search stops there, having looked at about that many).
std::optional<std::vector<TCellSpan>> FloodRegion(const TLevelDocument& document, QPoint start,
                                                  int budget);
// The outline of such a region: the sides its cells share with the map's edge or with a cell of
// another tile (a neighbour of the same tile would be in the region).
TCellOutline RegionOutline(const TLevelDocument& document, std::vector<TCellSpan> region);
