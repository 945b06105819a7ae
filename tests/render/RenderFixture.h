#pragma once

// Catalogue entries and tile bitmaps for the tests of drawing code.

#include "LevelDocument.h"
#include "LevelRenderer.h"
#include "ObjectCatalogue.h"
#include "ObjectImage.h"
#include "TileSet.h"

#include <QImage>
#include <QRandomGenerator>
#include <cstdint>

inline TObjectInfo objectInfo(std::int32_t type, const char* name, int width, int height,
                              const char* picture = "", std::int32_t param = 0)
{
    TObjectInfo info;
    info.Type = type;
    info.DefaultParam = param;
    SetFieldText(info.Name, sizeof info.Name, name);
    info.Width = std::uint8_t(width);
    info.Height = std::uint8_t(height);
    SetFieldText(info.BitmapFile, sizeof info.BitmapFile, picture);
    return info;
}

inline void addObjectInfo(TObjectCatalogue& catalogue, const TObjectInfo& info)
{
    catalogue.AddOrReplace(info, FieldText(info.Name, sizeof info.Name));
}

// The same for the catalogue a document owns.
inline void addObjectInfo(TLevelDocument& document, const TObjectInfo& info)
{
    document.addOrReplaceObjectInfo(info, FieldText(info.Name, sizeof info.Name));
}

// A tile bitmap of 4 tiles per row whose every pixel tells its tile and place:
// red = tile number, green = x inside the tile, blue = y inside the tile.
inline QImage numberedTiles(int tileWidth, int tileHeight, int tilesPerRow = 4, int count = 256)
{
    const int rows = (count + tilesPerRow - 1) / tilesPerRow;
    QImage image(tileWidth * tilesPerRow, tileHeight * rows, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int n = 0; n < count; ++n)
        for (int y = 0; y < tileHeight; ++y)
            for (int x = 0; x < tileWidth; ++x)
                image.setPixel((n % tilesPerRow) * tileWidth + x,
                               (n / tilesPerRow) * tileHeight + y,
                               qRgb(n, x * 8 % 256, y * 8 % 256));
    return image;
}

// What a drawing of a level takes: the level, its tile set, its catalogue and object images.
struct RenderScene
{
    TLevelDocument document;
    TObjectCatalogue catalogue;
    TTileSet tiles;
    TObjectImages images{catalogue, tiles};

    TRenderSource source() { return {document, tiles, images}; }
};

// Empty when the two images show the same pixels, else the first pixel that differs.
inline QString imageDifference(const QImage& actualImage, const QImage& expected)
{
    const QImage actual = actualImage.convertToFormat(QImage::Format_RGB32);
    if (actual.size() != expected.size())
        return QStringLiteral("size %1 x %2, expected %3 x %4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("pixel (%1, %2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y), 8, 16)
                    .arg(expected.pixel(x, y), 8, 16);
    return {};
}

// A bitmap of random pixels, every tile of it a colour of its own whose mean rounds differently
// in each channel; never pure black or white, the colours of frames drawn over it.
inline QImage randomPixels(QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(
                x, y, qRgb(random.bounded(1, 255), random.bounded(1, 255), random.bounded(1, 255)));
    return image;
}
