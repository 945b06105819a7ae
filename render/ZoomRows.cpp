/*
 * Writes runs of 32-bit pixels for the zoomed drawings. fillPixels repeats one value, copyCellRows
 * lays the reduced n x n tiles of a row of cells across n view rows, and enlargeRow repeats each
 * input pixel f times. Each uses SSE2 stores when the compiler enables them and finishes any
 * remainder with plain loops, so the pixels written are the same either way.
 */
#include "ZoomRows.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void fillPixels(std::uint32_t* to, std::uint32_t value, qsizetype count)
{
    qsizetype x = 0;
#if defined(__SSE2__)
    const __m128i pixels = _mm_set1_epi32(int(value));
    // Eight pixels a pass as two unaligned 16-byte stores; the loop below writes the last 0 to 7.
    for (; x + 8 <= count; x += 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), pixels);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x + 4), pixels);
    }
#endif
    for (; x < count; ++x)
        to[x] = value;
}

void copyCellRows(std::uint32_t* const* lines, const std::uint8_t* cells, int count,
                  const std::uint32_t* tiles, int n)
{
    switch (n) {
    case 1: {
        std::uint32_t* line = lines[0];
        for (int c = 0; c < count; ++c)
            line[c] = tiles[cells[c]];
        return;
    }
#if defined(__SSE2__)
    case 2: {
        // Two cells at a time: their two rows are one 16-byte row of each view row.
        const auto* table = reinterpret_cast<const __m128i*>(tiles);
        std::uint32_t* upper = lines[0];
        std::uint32_t* lower = lines[1];
        int c = 0;
        // A tile here is four pixels: row 0 is pixels 0-1 and row 1 is pixels 2-3, one 16-byte
        // load at table + tile. unpacklo joins row 0 of both cells and unpackhi joins row 1.
        for (; c + 2 <= count; c += 2) {
            const __m128i a = _mm_loadu_si128(table + cells[c]);
            const __m128i b = _mm_loadu_si128(table + cells[c + 1]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(upper + 2 * c), _mm_unpacklo_epi64(a, b));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(lower + 2 * c), _mm_unpackhi_epi64(a, b));
        }
        // An odd count leaves one cell, copied as its two 2-pixel rows.
        if (c < count) {
            std::memcpy(upper + 2 * c, tiles + 4 * cells[c], 2 * sizeof(std::uint32_t));
            std::memcpy(lower + 2 * c, tiles + 4 * cells[c] + 2, 2 * sizeof(std::uint32_t));
        }
        return;
    }
    case 4: {
        // A view row at a time: four rows written side by side measured slower.
        const auto* table = reinterpret_cast<const __m128i*>(tiles);
        // Tile t's row r is four pixels at tiles[t * 16 + r * 4], which is the single load at
        // table + 4 * t + r.
        for (int r = 0; r < 4; ++r) {
            auto* line = reinterpret_cast<__m128i*>(lines[r]);
            for (int c = 0; c < count; ++c)
                _mm_storeu_si128(line + c, _mm_loadu_si128(table + 4 * cells[c] + r));
        }
        return;
    }
#endif
    default:
        // Any other n, and 2 or 4 without SSE2: each cell copies n pixels into each of the n rows,
        // with offsets reckoned in qsizetype.
        for (int c = 0; c < count; ++c)
            for (int r = 0; r < n; ++r)
                std::memcpy(lines[r] + qsizetype(n) * c, tiles + (qsizetype(cells[c]) * n + r) * n,
                            std::size_t(n) * sizeof(std::uint32_t));
    }
}

void enlargeRow(std::uint32_t* out, const std::uint32_t* in, int width, int f, int skip)
{
    // The first input pixel is cut to f - skip pixels, and to width if that is less. With f = 4
    // and skip 1, out[0..3) take in[0] and in[1] starts at x = 3.
    int x = std::min(f - skip, width);
    std::fill_n(out, x, in[0]);
    const std::uint32_t* pixel = in + 1;
#if defined(__SSE2__)
    if (f == 2) {
        // Four pixels become eight.
        for (; x + 8 <= width; x += 8, pixel += 4) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_unpacklo_epi32(four, four));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4),
                             _mm_unpackhi_epi32(four, four));
        }
    } else if (f >= 4) {
        // f is a power of two of at least 4, so it is a multiple of four and the inner stores fill
        // exactly f pixels.
        for (; x + f <= width; x += f, ++pixel) {
            const __m128i square = _mm_set1_epi32(int(*pixel));
            for (int k = 0; k < f; k += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + k), square);
        }
    }
#endif
    // Finishes what the SSE2 paths left, or does all of the work when f is 1 or SSE2 is absent.
    for (; x + f <= width; x += f, ++pixel)
        std::fill_n(out + x, f, *pixel);
    // The last input pixel may be cut by width. With width 10, f 4 and skip 0, x goes 0, 4, 8, and
    // two pixels remain.
    if (x < width)
        std::fill(out + x, out + width, *pixel);
}
