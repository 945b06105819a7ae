/*
 * Loads the tile bitmap and finds each tile's rectangle in it.
 */
#include "TileSet.h"

#include "AlignedImage.h"
#include "BitmapFile.h"

void TTileSet::LoadTileBitmap(const QString& fileName)
{
    TileBitmap = CacheLineAlignedCopy(LoadBitmapFile(fileName));
}

QRect TTileSet::TileSourceRect(int n) const
{
    const TTileMetrics& m = m_metrics;
    // Tiles run row by row: with 16 per row, tile 35 is column 3, row 2.
    return QRect((n % m.TilesPerRow) * m.TileWidth, (n / m.TilesPerRow) * m.TileHeight, m.TileWidth,
                 m.TileHeight);
}
