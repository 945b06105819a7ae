/*
 * Copies one pixel row across a row of cells. Each cell comes from its own source pointer at a
 * shared offset and goes into the next width-pixel run of line. The grid colour is ORed into each
 * run's first pixel or into the whole run. Widths of 4, 8, 16 and 32 take unrolled SSE2 copies
 * when the build targets SSE2; any other width, or a build without SSE2, takes the plain memcpy
 * loop.
 */
#include "TileRows.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint32_t Blue = 0xff0000ffu;

void copyAnyWidth(std::uint32_t* line, const std::uint32_t* const* sources, qsizetype offset,
                  int count, int width, TGridRow grid)
{
    for (int col = 0; col < count; ++col) {
        std::uint32_t* to = line + qsizetype(col) * width;
        std::memcpy(to, sources[col] + offset, std::size_t(width) * sizeof(std::uint32_t));
        if (grid == TGridRow::Whole)
            for (int x = 0; x < width; ++x)
                to[x] |= Blue;
        else if (grid == TGridRow::CellEdges)
            to[0] |= Blue;
    }
}

#if defined(__SSE2__)
// 16-byte moves: the view's rows start on 16 bytes whenever its width is a multiple of 4
// pixels, so no store is split across cache lines, which wider moves on such rows would be.
template <int Width>
void copyFixedWidth(std::uint32_t* line, const std::uint32_t* const* sources, qsizetype offset,
                    int count, TGridRow grid)
{
    constexpr int Vectors = Width / 4;
    // The two masks cover all three grid cases with no branch in the loop: None ORs nothing,
    // CellEdges ORs only lane 0 of each cell's first vector, and Whole ORs every lane.
    const __m128i whole = grid == TGridRow::Whole ? _mm_set1_epi32(int(Blue)) : _mm_setzero_si128();
    const __m128i first =
        grid == TGridRow::None ? _mm_setzero_si128() : _mm_setr_epi32(int(Blue), 0, 0, 0);
    auto* to = reinterpret_cast<__m128i*>(line);
    // A cell of Width pixels is Width / 4 vectors: for 16 pixels that is four 16-byte stores, and
    // to moves on by four.
    for (int col = 0; col < count; ++col, to += Vectors) {
        const auto* from = reinterpret_cast<const __m128i*>(sources[col] + offset);
        _mm_storeu_si128(to, _mm_or_si128(_mm_or_si128(_mm_loadu_si128(from), whole), first));
        for (int k = 1; k < Vectors; ++k)
            _mm_storeu_si128(to + k, _mm_or_si128(_mm_loadu_si128(from + k), whole));
    }
}
#endif

} // namespace

void copyTileRow(std::uint32_t* line, const std::uint32_t* const* sources, qsizetype offset,
                 int count, int width, TGridRow grid)
{
#if defined(__SSE2__)
    switch (width) {
    case 4:
        return copyFixedWidth<4>(line, sources, offset, count, grid);
    case 8:
        return copyFixedWidth<8>(line, sources, offset, count, grid);
    case 16:
        return copyFixedWidth<16>(line, sources, offset, count, grid);
    case 32:
        return copyFixedWidth<32>(line, sources, offset, count, grid);
    default:
        break;
    }
#endif
    copyAnyWidth(line, sources, offset, count, width, grid);
}
