/*
 * Copies a rectangle of 32-bit pixels from one image into another, either replacing the
 * destination pixels or OR-ing into them, clipped to the destination and to an optional rectangle;
 * where the source rectangle reaches past the source image, a replacing copy leaves those pixels
 * opaque black.
 */
#include "Raster.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Rows and columns of rect are inclusive, and rect must lie inside dest.
void fillBlack(QImage& dest, const QRect& rect)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(dest.scanLine(y));
        std::fill(line + rect.left(), line + rect.right() + 1, 0xff000000u);
    }
}

} // namespace

void copyPixels(QImage& dest, QPoint at, const QImage& source, const QRect& sourceRect,
                CopyMode mode)
{
    copyPixels(dest, at, source, sourceRect, mode, dest.rect());
}

void copyPixels(QImage& dest, QPoint at, const QImage& source, const QRect& sourceRect,
                CopyMode mode, const QRect& within)
{
    const QRect target = QRect(at, sourceRect.size()).intersected(dest.rect()).intersected(within);
    if (target.isEmpty())
        return;
    // For example, sourceRect at (10,5) copied to at (2,3) gives shift (8,2), so dest (2,3) reads
    // source (10,5).
    const QPoint shift = sourceRect.topLeft() - at; // dest pixel + shift = source pixel
    // The part of target whose source pixels exist; the rest of target gets no source pixels.
    const QRect inside = target.translated(shift).intersected(source.rect()).translated(-shift);
    // The whole target is blackened first, and the copy below then overwrites the part the source
    // covers.
    if (inside != target && mode == CopyMode::SrcCopy)
        fillBlack(dest, target); // OR with black changes nothing
    if (inside.isEmpty())
        return;
    const int width = inside.width();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        // Rows are read as 32-bit words, so both images need a four-byte pixel format.
        auto* to = reinterpret_cast<std::uint32_t*>(dest.scanLine(y)) + inside.left();
        const auto* from =
            reinterpret_cast<const std::uint32_t*>(source.constScanLine(y + shift.y())) +
            inside.left() + shift.x();
        if (mode == CopyMode::SrcCopy) {
            std::memcpy(to, from, std::size_t(width) * sizeof(std::uint32_t));
        } else {
            for (int x = 0; x < width; ++x)
                to[x] |= from[x];
        }
    }
}
