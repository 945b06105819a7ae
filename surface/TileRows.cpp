#include "TileRows.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define ORDELIN_X86 1
#endif

namespace {

constexpr std::uint32_t Blue = 0xff0000ffu;

void copyAnyWidth(std::uint32_t* line, TTileCursor* cursors, int count, int width, TGridRow grid)
{
    for (int col = 0; col < count; ++col) {
        std::uint32_t* to = line + col * width;
        std::memcpy(to, cursors[col].pixels, std::size_t(width) * sizeof(std::uint32_t));
        cursors[col].pixels += cursors[col].stride;
        if (grid == TGridRow::Whole)
            for (int x = 0; x < width; ++x)
                to[x] |= Blue;
        else if (grid == TGridRow::CellEdges)
            to[0] |= Blue;
    }
}

#if ORDELIN_X86
template <int Width, bool Stream>
void copyFixedWidth(std::uint32_t* line, TTileCursor* cursors, int count, TGridRow grid)
{
    constexpr int Vectors = Width / 4;
    const __m128i whole = grid == TGridRow::Whole ? _mm_set1_epi32(int(Blue)) : _mm_setzero_si128();
    const __m128i first =
        grid == TGridRow::None ? _mm_setzero_si128() : _mm_setr_epi32(int(Blue), 0, 0, 0);
    for (int col = 0; col < count; ++col) {
        const auto* from = reinterpret_cast<const __m128i*>(cursors[col].pixels);
        auto* to = reinterpret_cast<__m128i*>(line + col * Width);
        for (int k = 0; k < Vectors; ++k) {
            __m128i v = _mm_or_si128(_mm_loadu_si128(from + k), whole);
            if (k == 0)
                v = _mm_or_si128(v, first);
            if constexpr (Stream)
                _mm_stream_si128(to + k, v);
            else
                _mm_storeu_si128(to + k, v);
        }
        cursors[col].pixels += cursors[col].stride;
    }
}

// The same with 32-byte moves, for processors that have them: half the instructions per cell,
// which is what a view that stays in the cache is bound by.
template <int Width>
__attribute__((target("avx2"))) void copyFixedWidthWide(std::uint32_t* line, TTileCursor* cursors,
                                                        int count, TGridRow grid)
{
    constexpr int Vectors = Width / 8;
    const __m256i whole =
        grid == TGridRow::Whole ? _mm256_set1_epi32(int(Blue)) : _mm256_setzero_si256();
    const __m256i first = grid == TGridRow::None
                              ? _mm256_setzero_si256()
                              : _mm256_setr_epi32(int(Blue), 0, 0, 0, 0, 0, 0, 0);
    for (int col = 0; col < count; ++col) {
        const auto* from = reinterpret_cast<const __m256i*>(cursors[col].pixels);
        auto* to = reinterpret_cast<__m256i*>(line + col * Width);
        for (int k = 0; k < Vectors; ++k) {
            __m256i v = _mm256_or_si256(_mm256_loadu_si256(from + k), whole);
            if (k == 0)
                v = _mm256_or_si256(v, first);
            _mm256_storeu_si256(to + k, v);
        }
        cursors[col].pixels += cursors[col].stride;
    }
}

const bool hasWideMoves = __builtin_cpu_supports("avx2");

template <int Width>
void copyFixedWidth(std::uint32_t* line, TTileCursor* cursors, int count, TGridRow grid,
                    bool stream)
{
    if constexpr (Width >= 8) {
        if (!stream && hasWideMoves)
            return copyFixedWidthWide<Width>(line, cursors, count, grid);
    }
    // Streaming stores need 16-byte alignment, which odd view widths do not give every row.
    if (stream && (reinterpret_cast<quintptr>(line) & 15) == 0)
        copyFixedWidth<Width, true>(line, cursors, count, grid);
    else
        copyFixedWidth<Width, false>(line, cursors, count, grid);
}
#endif

} // namespace

void copyTileRow(std::uint32_t* line, TTileCursor* cursors, int count, int width, TGridRow grid,
                 bool stream)
{
#if ORDELIN_X86
    switch (width) {
    case 8:
        return copyFixedWidth<8>(line, cursors, count, grid, stream);
    case 16:
        return copyFixedWidth<16>(line, cursors, count, grid, stream);
    case 32:
        return copyFixedWidth<32>(line, cursors, count, grid, stream);
    default:
        break;
    }
#else
    Q_UNUSED(stream);
#endif
    copyAnyWidth(line, cursors, count, width, grid);
}

void finishTileRows()
{
#if ORDELIN_X86
    _mm_sfence();
#endif
}
