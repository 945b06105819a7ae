/*
 * Copies rectangles of 32-bit pixels between images without QPainter. copyPixels clips the copy to
 * the target and the extra bounds, blackens what the source cannot supply, and then either copies
 * each row through copyPixelRows or ORs it in. copyPixelRows uses 32-byte moves when the processor
 * reports AVX2 and 16-byte moves otherwise, and finishes each row's remainder one pixel at a time.
 */
#include "Raster.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

void fillBlack(QImage& dest, const QRect& rect)
{
    // rect is inclusive: bottom() and right() are the last row and column filled.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(dest.scanLine(y));
        std::fill(line + rect.left(), line + rect.right() + 1, 0xff000000u);
    }
}

} // namespace

void copyPixels(QImage& dest, QPoint at, const QImage& source, const QRect& sourceRect,
                TRasterOp op)
{
    copyPixels(dest, at, source, sourceRect, op, dest.rect());
}

void copyPixels(QImage& dest, QPoint at, const QImage& source, const QRect& sourceRect,
                TRasterOp op, const QRect& within)
{
    const QRect target = QRect(at, sourceRect.size()).intersected(dest.rect()).intersected(within);
    if (target.isEmpty())
        return;
    const QPoint shift = sourceRect.topLeft() - at; // dest pixel + shift = source pixel
    // The part of target that has source pixels. With at (0,0) and sourceRect (-2,0,10,5), target
    // is (0,0,10,5) and shift is (-2,0), so inside becomes (2,0,8,5) and columns 0 and 1 have no
    // source.
    const QRect inside = target.translated(shift).intersected(source.rect()).translated(-shift);
    // A plain copy must blacken those pixels: the whole target is filled, and the covered part is
    // then overwritten.
    if (inside != target && op == TRasterOp::Copy)
        fillBlack(dest, target); // OR with black changes nothing
    if (inside.isEmpty())
        return;
    const int width = inside.width();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        auto* to = reinterpret_cast<std::uint32_t*>(dest.scanLine(y)) + inside.left();
        const auto* from =
            reinterpret_cast<const std::uint32_t*>(source.constScanLine(y + shift.y())) +
            inside.left() + shift.x();
        if (op == TRasterOp::Copy) {
            // Called for one row at a time, so both strides are zero.
            copyPixelRows(to, 0, from, 0, width, 1);
        } else {
            for (int x = 0; x < width; ++x)
                to[x] |= from[x];
        }
    }
}

namespace {

void copyRowsSse2(std::uint32_t* to, qsizetype toStride, const std::uint32_t* from,
                  qsizetype fromStride, int width, int rows)
{
    for (int y = 0; y < rows; ++y, to += toStride, from += fromStride) {
        int x = 0;
#if defined(__SSE2__)
        // The loads and stores are unaligned, so rows need not start on 16 bytes.
        for (; x + 4 <= width; x += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)));
#endif
        for (; x < width; ++x)
            to[x] = from[x];
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void copyRowsAvx2(std::uint32_t* to, qsizetype toStride,
                                                  const std::uint32_t* from, qsizetype fromStride,
                                                  int width, int rows)
{
    for (int y = 0; y < rows; ++y, to += toStride, from += fromStride) {
        int x = 0;
        // Width 15 takes one 8-pixel move, one 4-pixel move and three single pixels.
        for (; x + 8 <= width; x += 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x)));
        if (x + 4 <= width) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)));
            x += 4;
        }
        for (; x < width; ++x)
            to[x] = from[x];
    }
}

// Evaluated during static initialisation, which is why __builtin_cpu_init is called before the
// feature query.
const bool HasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

} // namespace

// Object pictures are small: a call of the library's copy for each of their short rows would
// cost more than the copy itself.
void copyPixelRows(std::uint32_t* to, qsizetype toStride, const std::uint32_t* from,
                   qsizetype fromStride, int width, int rows)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (HasAvx2)
        return copyRowsAvx2(to, toStride, from, fromStride, width, rows);
#endif
    copyRowsSse2(to, toStride, from, fromStride, width, rows);
}
