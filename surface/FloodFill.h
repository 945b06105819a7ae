#pragma once

#include "CellChanges.h"

#include <QPoint>
#include <cstdint>

class TLevelDocument;

// Writes tile into the 4-connected region of cells that hold the tile of the start cell, bounded
// by the map, as one change of the level; returns what it changed. Nothing changes when start
// lies outside the map or already holds tile.
TCellChanges FloodFill(TLevelDocument& document, QPoint start, std::uint8_t tile);
