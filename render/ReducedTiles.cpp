/*
 * Builds box-averaged reductions of tiles and object pictures for zooms below 1. reducedImage
 * averages each divisor-square block. TReducedTiles::update runs it over all 256 tiles once per
 * zoom step, keeping row pointers and, for tiny tiles, a packed copy. TReducedPictures keeps
 * reductions across drawings and prunes them in endDrawing.
 */
#include "ReducedTiles.h"

#include "TileSet.h"

#include <algorithm>
#include <cstring>
#include <vector>

QImage reducedImage(const QImage& source, const QRect& rect, int divisor)
{
    if (rect.isEmpty())
        return {};
    const int d = std::max(divisor, 1);
    const int width = (rect.width() + d - 1) / d;
    const int height = (rect.height() + d - 1) / d;
    QImage reduced(width, height, QImage::Format_RGB32);
    // The part of rect that has pixels; the rest adds black, which is nothing.
    const QRect inside = rect.intersected(source.rect());
    // Holds one red, green and blue sum per output column, cleared for each output row.
    std::vector<std::uint32_t> sums(std::size_t(width) * 3);
    for (int row = 0; row < height; ++row) {
        std::fill(sums.begin(), sums.end(), 0u);
        const int top = rect.top() + row * d;
        const int bottom = std::min(top + d, rect.top() + rect.height()); // exclusive
        for (int y = std::max(top, inside.top()); y < std::min(bottom, inside.bottom() + 1); ++y) {
            const auto* line = reinterpret_cast<const std::uint32_t*>(source.constScanLine(y));
            for (int x = inside.left(); x <= inside.right(); ++x) {
                // (x - rect.left) / d picks the block: with d 2, pixels 0 and 1 of rect go to
                // column 0.
                std::uint32_t* sum = &sums[std::size_t((x - rect.left()) / d) * 3];
                const std::uint32_t pixel = line[x];
                sum[0] += (pixel >> 16) & 0xff;
                sum[1] += (pixel >> 8) & 0xff;
                sum[2] += pixel & 0xff;
            }
        }
        auto* out = reinterpret_cast<std::uint32_t*>(reduced.scanLine(row));
        for (int column = 0; column < width; ++column) {
            const int left = rect.left() + column * d;
            const int right = std::min(left + d, rect.left() + rect.width());
            // The count is the block's whole area, including pixels outside source, so those add
            // black. With rect 5 wide and d 2, the last column is one pixel wide, so its count is
            // just the block's rows.
            const std::uint32_t count = std::uint32_t((right - left) * (bottom - top));
            const std::uint32_t* sum = &sums[std::size_t(column) * 3];
            // Adding half the count rounds to nearest: a sum of 5 over 2 pixels gives 3.
            const auto mean = [count](std::uint32_t s) { return (s + count / 2) / count; };
            out[column] = 0xff000000u | mean(sum[0]) << 16 | mean(sum[1]) << 8 | mean(sum[2]);
        }
    }
    return reduced;
}

void TReducedTiles::update(const TTileSet& tiles)
{
    const QImage& bitmap = tiles.TileBitmap;
    const TTileMetrics m = tiles.metrics();
    // cacheKey changes whenever the bitmap's pixels do, so an unchanged key and unchanged metrics
    // mean every step is current.
    if (m_valid && m_bitmapKey == bitmap.cacheKey() && m_metrics == m)
        return;
    for (std::size_t s = 0; s < m_steps.size(); ++s) {
        Step& step = m_steps[s];
        // Step s reduces by 2 << s (2, 4, 8 and so on), which matches step() mapping exponent -1
        // to step 0.
        const int d = 2 << s;
        step.tileSize = QSize((m.TileWidth + d - 1) / d, (m.TileHeight + d - 1) / d);
        QImage black;
        for (int n = 0; n < 256; ++n) {
            const QRect rect = tiles.TileSourceRect(n);
            if (rect.intersects(bitmap.rect())) {
                step.tiles[std::size_t(n)] = reducedImage(bitmap, rect, d);
                continue;
            }
            // One black tile per step, made only when some tile lies wholly off the bitmap.
            if (black.isNull()) {
                black = QImage(step.tileSize, QImage::Format_RGB32);
                black.fill(0xff000000u);
            }
            step.tiles[std::size_t(n)] = black;
        }
        // Every tile of a step has the same size and format, so tile 0's row length serves all of
        // them.
        step.stride = step.tiles[0].bytesPerLine() / qsizetype(sizeof(std::uint32_t));
        for (int n = 0; n < 256; ++n)
            step.pixels[std::size_t(n)] =
                reinterpret_cast<const std::uint32_t*>(step.tiles[std::size_t(n)].constBits());
        const int side = step.tileSize.width();
        step.packed.clear();
        if (side == step.tileSize.height() && side <= 4) {
            // Tile n starts at n x side x side: with side 2, tile 3 starts at 12.
            step.packed.resize(std::size_t(256 * side * side));
            for (int n = 0; n < 256; ++n)
                for (int y = 0; y < side; ++y)
                    std::memcpy(&step.packed[std::size_t((n * side + y) * side)],
                                step.pixels[std::size_t(n)] + y * step.stride,
                                std::size_t(side) * sizeof(std::uint32_t));
        }
    }
    m_bitmapKey = bitmap.cacheKey();
    m_metrics = m;
    m_valid = true;
}

const QImage& TReducedPictures::reduced(const QImage& picture, const QRect& rect, TZoom zoom)
{
    const Key key{picture.cacheKey(), rect, zoom.divisor()};
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        it = m_entries.insert(key, {reducedImage(picture, rect, zoom.divisor()), 0});
    it->drawing = m_drawing;
    return it->image;
}

void TReducedPictures::endDrawing()
{
    // Enough for the pictures of any one level many times over.
    constexpr qsizetype MaxEntries = 4096;
    // Pruning waits until the hash is large, then drops each copy the finished drawing did not ask
    // for. m_drawing advances afterwards, so the next drawing's marks differ.
    if (m_entries.size() > MaxEntries)
        m_entries.removeIf(
            [this](QHash<Key, Entry>::iterator entry) { return entry->drawing != m_drawing; });
    ++m_drawing;
}
