#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstdint>

// How a pixel copy combines with what the target holds.
enum class TRasterOp {
    Copy, // plain copy
    Or,   // source OR destination
};

// Copies sourceRect of source onto dest at 'at' under op, without a painter: both images are
// Format_RGB32. The copy is clipped to dest; parts of sourceRect outside source copy as black.
void copyPixels(QImage& dest, QPoint at, const QImage& source, const QRect& sourceRect,
                TRasterOp op);
// The same, changing only the pixels of dest inside within.
void copyPixels(QImage& dest, QPoint at, const QImage& source, const QRect& sourceRect,
                TRasterOp op, const QRect& within);

// Copies rows of width pixels from from (a row every fromStride pixels) to to (every toStride).
void copyPixelRows(std::uint32_t* to, qsizetype toStride, const std::uint32_t* from,
                   qsizetype fromStride, int width, int rows);
