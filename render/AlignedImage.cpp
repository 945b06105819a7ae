/*
 * Copies an image into memory from std::aligned_alloc with each row's stride rounded up to 64
 * bytes; the returned QImage frees that memory with std::free. A null image or a failed allocation
 * returns the input unchanged.
 */
#include "AlignedImage.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr qsizetype Line = 64;
}

QImage CacheLineAlignedCopy(const QImage& image)
{
    if (image.isNull())
        return image;
    // For example, a 400-byte row becomes 448, and the total size stays a multiple of the
    // alignment, as aligned_alloc requires.
    const qsizetype bytesPerLine = (image.bytesPerLine() + Line - 1) / Line * Line;
    const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(image.height());
    auto* bits = static_cast<uchar*>(std::aligned_alloc(Line, bytes));
    if (!bits)
        return image;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(bits + y * bytesPerLine, image.constScanLine(y),
                    std::size_t(image.bytesPerLine()));
    QImage aligned(
        bits, image.width(), image.height(), bytesPerLine, image.format(),
        [](void* data) { std::free(data); }, bits);
    if (image.format() == QImage::Format_Indexed8)
        aligned.setColorTable(image.colorTable());
    aligned.setDotsPerMeterX(image.dotsPerMeterX());
    aligned.setDotsPerMeterY(image.dotsPerMeterY());
    return aligned;
}
