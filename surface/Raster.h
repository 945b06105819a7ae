#pragma once

#include "PaintBox.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstdint>

// Copies sourceRect of source onto dest at 'at' under mode, without a painter: both images are
// Format_RGB32. The copy is clipped to dest; parts of sourceRect outside source copy as black.
void copyPixels(QImage& dest, QPoint at, const QImage& source, const QRect& sourceRect,
                CopyMode mode);
// The same, changing only the pixels of dest inside within.
void copyPixels(QImage& dest, QPoint at, const QImage& source, const QRect& sourceRect,
                CopyMode mode, const QRect& within);

// Copies rows of width pixels from from (a row every fromStride pixels) to to (every toStride).
void copyPixelRows(std::uint32_t* to, qsizetype toStride, const std::uint32_t* from,
                   qsizetype fromStride, int width, int rows);
