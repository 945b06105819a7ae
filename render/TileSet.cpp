#include "TileSet.h"

#include "BitmapFile.h"

void TTileSet::LoadTileBitmap(const QString& fileName)
{
    TileBitmap = LoadBitmapFile(fileName);
}

void TTileSet::setMetrics(const TTileMetrics& metrics)
{
    TileWidth = metrics.TileWidth;
    TileHeight = metrics.TileHeight;
    TilesPerRow = metrics.TilesPerRow;
}

TTileMetrics TTileSet::metrics() const
{
    return UsableMetrics(storedMetrics());
}

QRect TTileSet::TileSourceRect(int n) const
{
    const TTileMetrics m = metrics();
    return QRect((n % m.TilesPerRow) * m.TileWidth, (n / m.TilesPerRow) * m.TileHeight, m.TileWidth,
                 m.TileHeight);
}
