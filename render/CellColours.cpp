/*
 * Keeps a picture of the level at one pixel per cell, together with the 256 tile colours it is
 * painted from. update() works out every tile's colour again from the tile bitmap only when the
 * bitmap's cacheKey or the metrics change, and then repaints every cell. cellsChanged() and
 * levelReset() repaint cells from the stored colours and do nothing until update() has succeeded
 * once.
 */
#include "CellColours.h"

#include "LevelDocument.h"
#include "ReducedTiles.h"
#include "TileSet.h"

#include <algorithm>
#include <cstdint>

TCellColours::TCellColours() : m_image(MapColumns, MapRows, QImage::Format_RGB32)
{
    m_image.fill(0xff000000u);
    m_colours.fill(0xff000000u);
}

bool TCellColours::update(const TLevelDocument& document, const TTileSet& tiles)
{
    const QImage& bitmap = tiles.TileBitmap;
    const TTileMetrics m = tiles.metrics();
    if (m_valid && m_bitmapKey == bitmap.cacheKey() && m_metrics == m)
        return false;
    // A divisor of the larger side reduces any tile to one pixel, averaged exactly as the
    // renderer's reduced tiles are.
    const int divisor = std::max(m.TileWidth, m.TileHeight);
    for (int n = 0; n < 256; ++n) {
        const QImage reduced = reducedImage(bitmap, tiles.TileSourceRect(n), divisor);
        // For example, a 32 x 16 tile reduced by 32 gives a single pixel, and that first pixel is
        // taken as the tile's colour.
        m_colours[std::size_t(n)] = reinterpret_cast<const QRgb*>(reduced.constScanLine(0))[0];
    }
    m_bitmapKey = bitmap.cacheKey();
    m_metrics = m;
    // The picture is marked valid only once all 256 colours are stored, so the redraw below and
    // any later partial redraw read a complete table.
    m_valid = true;
    redraw(document, QRect(0, 0, MapColumns, MapRows));
    return true;
}

void TCellColours::cellsChanged(const TLevelDocument& document, const QRect& cells)
{
    // Clipping keeps rows and columns off the map from being read or written; a rectangle wholly
    // outside becomes empty and redraw returns at once.
    if (m_valid)
        redraw(document, cells.intersected(QRect(0, 0, MapColumns, MapRows)));
}

void TCellColours::levelReset(const TLevelDocument& document)
{
    if (m_valid)
        redraw(document, QRect(0, 0, MapColumns, MapRows));
}

void TCellColours::redraw(const TLevelDocument& document, const QRect& cells)
{
    if (cells.isEmpty())
        return;
    // bits() once per change; it copies the picture only if a copy of image() is kept.
    std::uint8_t* bits = m_image.bits();
    const qsizetype stride = m_image.bytesPerLine();
    const TTileMap& map = document.Map();
    const QRgb* colours = m_colours.data();
    const int left = cells.left();
    const int width = cells.width();
    // QRect's bottom() is top + height - 1, so the inclusive loop covers each row of the rectangle
    // once.
    for (int y = cells.top(); y <= cells.bottom(); ++y) {
        const std::uint8_t* in = map.row(y) + left;
        auto* out = reinterpret_cast<QRgb*>(bits + y * stride) + left;
        // Each cell's byte indexes the 256-entry table directly, so every possible tile number has
        // a colour.
        for (int x = 0; x < width; ++x)
            out[x] = colours[in[x]];
    }
}
