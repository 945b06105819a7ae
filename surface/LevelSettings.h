#pragma once

#include "LevelFile.h"
#include "ObjectCatalogue.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

class TLevelDocument;
class TTileSet;

// What the options dialog sets: the tile metrics and bitmap, the catalogue the level names
// (with the descriptions that came with it), and the fixed size. An options step keeps these
// as they were before and after.
struct TLevelSettings
{
    TTileMetrics metrics;
    QImage tileBitmap;
    QString tileBitmapFileName;
    QString objectFileName;
    std::vector<TObjectInfo> catalogueEntries;
    bool catalogueModified = false;
    std::uint8_t fixedWidth = 0;
    std::uint8_t fixedHeight = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool sameAs(const TLevelSettings& other) const;
};

// Where the settings live.
struct TLevelSettingsTarget
{
    TLevelDocument* document = nullptr;
    TTileSet* tiles = nullptr;
    TObjectCatalogue* catalogue = nullptr;

    TLevelSettings capture() const;
    void apply(const TLevelSettings& settings) const;
};
