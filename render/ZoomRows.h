#pragma once

#include <QtGlobal>
#include <cstdint>

// The inner loops of the zoomed drawings (all pixels Format_RGB32).

// count pixels of value.
void fillPixels(std::uint32_t* to, std::uint32_t value, qsizetype count);

// A row of count cells whose reduced tiles are n x n pixels (n 1, 2 or 4), each cell's tile
// number taken from cells: the n view rows lines[0..n) from the tiles' pixels, tile t's row r
// being tiles[t * n * n + r * n ..] (n pixels).
void copyCellRows(std::uint32_t* const* lines, const std::uint8_t* cells, int count,
                  const std::uint32_t* tiles, int n);

// Each pixel of in as f pixels of out (f a power of two), the first one cut to f - skip; width
// pixels in all.
void enlargeRow(std::uint32_t* out, const std::uint32_t* in, int width, int f, int skip);
