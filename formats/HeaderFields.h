#pragma once

#include "LevelFile.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// How the formats other than the level file build a level: each gives the header fields it
// stores, and what it leaves out takes what a new level has.

// A name of the header as a format gives it back: the text the document keeps, and the field the
// level writer keeps byte for byte as long as that text is unchanged.
struct TLevelName
{
    QString text;
    char field[LevelNameFieldSize] = {};

    // The name as bytes, carried losslessly: one that fits goes into its field as well; one that
    // does not is left to the level writer to refuse.
    static TLevelName fromBytes(const QByteArray& bytes);
};

// What a new level has: zero bytes, tile metrics 16, 16 and 4.
struct TLevelHeaderFields
{
    TTileMetrics metrics;
    std::uint8_t prefix[8] = {};
    std::uint8_t fixedWidth = 0;
    std::uint8_t fixedHeight = 0;
    std::uint8_t spare[2] = {};
    std::int32_t width = 0;
    std::int32_t height = 0;
    TLevelName tileBitmapFile;
    TLevelName objectFile;
    std::uint8_t trailer[4] = {};
};

// Clears the document (every cell 0, no objects) and gives it the header and the names; the
// caller then sets the cells and appends the objects, and ends with FinishLevel.
void StartLevel(TLevelDocument& doc, const TLevelHeaderFields& fields);

// The sizes as a save stores them, so that every writer sees the level the level file would
// hold: the width and height of a side that is not fixed follow the cells, a fixed one is kept
// within the map, the object count is that of the list. The level is left unmodified, as a level
// just read from its file.
void FinishLevel(TLevelDocument& doc);

// The width and height the header holds (those a save stores: StoredSides).
TLevelExtent HeaderSides(const TLevelDocument& doc);

// Header bytes as the formats write them: lowercase hexadecimal digits.
QByteArray HexDigits(const void* bytes, int size);
