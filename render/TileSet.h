#pragma once

#include "LevelFile.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>

// The tile bitmap and its metrics. The three numbers are kept as the options dialog or a level
// file gave them; everything that divides by them reads metrics(), which is always usable.
class TTileSet
{
public:
    QImage TileBitmap; // Format_RGB32 once loaded; empty until then
    std::int32_t TileWidth = 16;
    std::int32_t TileHeight = 16;
    std::int32_t TilesPerRow = 4;

    // Replaces the bitmap with the file's pixels, converted once to the view's format.
    // Throws as LoadBitmapFile does, keeping the previous bitmap.
    void LoadTileBitmap(const QString& fileName);

    void setMetrics(const TTileMetrics& metrics);
    TTileMetrics storedMetrics() const { return {TileWidth, TileHeight, TilesPerRow}; }
    // The metrics with each value brought into 1..MaxTileMetric.
    TTileMetrics metrics() const;

    // Where tile n (0..255, or any non-negative number) lies in the tile bitmap; may reach
    // beyond the bitmap, which copies as black.
    QRect TileSourceRect(int n) const;
};
