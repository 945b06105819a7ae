#pragma once

#include "LevelDocument.h"
#include "LevelFile.h"
#include "ObjectCatalogue.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

class TLevelDocument;
class TTileSet;

// What the options dialog sets: the tile metrics and bitmap, the catalogue the level names
// (with the descriptions that came with it), and the fixed size in the header. An options step
// keeps these as they were before and after; the header is kept whole, so that undoing the step
// gives back the very bytes a save wrote before it.
struct TLevelSettings
{
    TTileMetrics metrics;
    QImage tileBitmap;
    QString tileBitmapFileName;
    QString objectFileName;
    std::vector<TObjectInfo> catalogueEntries;
    bool catalogueModified = false;
    TLevelHeader header{};

    bool sameAs(const TLevelSettings& other) const;
};

// Where the settings live.
struct TLevelSettingsTarget
{
    TLevelDocument* document = nullptr;
    TTileSet* tiles = nullptr;

    TLevelSettings capture() const;
    void apply(const TLevelSettings& settings) const;
};
