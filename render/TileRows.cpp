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
// 16-byte moves, which every processor of the kind has: the view's rows start on 16 bytes
// whenever its width is a multiple of 4 pixels, so no store is split across cache lines.
template <int Width>
void copyFixedWidth(std::uint32_t* line, const std::uint32_t* const* sources, qsizetype offset,
                    int count, TGridRow grid)
{
    constexpr int Vectors = Width / 4;
    const __m128i whole = grid == TGridRow::Whole ? _mm_set1_epi32(int(Blue)) : _mm_setzero_si128();
    const __m128i first =
        grid == TGridRow::None ? _mm_setzero_si128() : _mm_setr_epi32(int(Blue), 0, 0, 0);
    auto* to = reinterpret_cast<__m128i*>(line);
    for (int col = 0; col < count; ++col, to += Vectors) {
        const auto* from = reinterpret_cast<const __m128i*>(sources[col] + offset);
        _mm_storeu_si128(to, _mm_or_si128(_mm_or_si128(_mm_loadu_si128(from), whole), first));
        for (int k = 1; k < Vectors; ++k)
            _mm_storeu_si128(to + k, _mm_or_si128(_mm_loadu_si128(from + k), whole));
    }
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define ORDELIN_TILE_ROWS_AVX2 1
#include <immintrin.h>

// The same with 32-byte moves, for processors that have them. Half of them cross a cache line
// on rows that start on 16 bytes only, and still they measure faster: a view that fits the
// cache is bound by the number of moves rather than by memory.
template <int Width>
__attribute__((target("avx2"))) void copyFixedWidthAvx2(std::uint32_t* line,
                                                        const std::uint32_t* const* sources,
                                                        qsizetype offset, int count, TGridRow grid)
{
    constexpr int Vectors = Width / 8;
    const __m256i whole =
        grid == TGridRow::Whole ? _mm256_set1_epi32(int(Blue)) : _mm256_setzero_si256();
    const __m256i first = grid == TGridRow::None
                              ? _mm256_setzero_si256()
                              : _mm256_setr_epi32(int(Blue), 0, 0, 0, 0, 0, 0, 0);
    auto* to = reinterpret_cast<__m256i*>(line);
    for (int col = 0; col < count; ++col, to += Vectors) {
        const auto* from = reinterpret_cast<const __m256i*>(sources[col] + offset);
        _mm256_storeu_si256(
            to, _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(from), whole), first));
        for (int k = 1; k < Vectors; ++k)
            _mm256_storeu_si256(to + k, _mm256_or_si256(_mm256_loadu_si256(from + k), whole));
    }
}

// Set up with the statics, so the detection is run here rather than relied upon.
const bool HasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

} // namespace

void copyTileRowBaseline(std::uint32_t* line, const std::uint32_t* const* sources, qsizetype offset,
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

void copyTileRow(std::uint32_t* line, const std::uint32_t* const* sources, qsizetype offset,
                 int count, int width, TGridRow grid)
{
#if defined(ORDELIN_TILE_ROWS_AVX2)
    if (HasAvx2 && (width == 8 || width == 16 || width == 32)) {
        using FixedWidth =
            void (*)(std::uint32_t*, const std::uint32_t* const*, qsizetype, int, TGridRow);
        static constexpr FixedWidth wide[] = {copyFixedWidthAvx2<8>, copyFixedWidthAvx2<16>,
                                              copyFixedWidthAvx2<32>};
        return wide[width == 8 ? 0 : width == 16 ? 1 : 2](line, sources, offset, count, grid);
    }
#endif
    copyTileRowBaseline(line, sources, offset, count, width, grid);
}
