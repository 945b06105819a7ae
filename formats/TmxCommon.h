#pragma once

#include "LevelFile.h"

#include <QString>
#include <cstdint>

// What the TMX reader and writer agree on: the tileset's numbering, the map properties that
// carry the header fields TMX has no place for, and how names become XML text.
namespace Tmx {

constexpr int FirstGid = 1;
constexpr int TileCount = 256;

// Map properties for the header fields; the names are those of `ordelin-tool export`.
inline const QString PrefixProperty = QStringLiteral("prefix");
inline const QString FixedWidthProperty = QStringLiteral("fixedWidth");
inline const QString FixedHeightProperty = QStringLiteral("fixedHeight");
inline const QString SpareProperty = QStringLiteral("spare");
inline const QString TrailerProperty = QStringLiteral("trailer");
inline const QString TileBitmapProperty = QStringLiteral("tileBitmapFile");
inline const QString ObjectFileProperty = QStringLiteral("objectFile");
// The whole 128-byte name field, when its bytes do not follow from the name's text.
inline const QString FieldSuffix = QStringLiteral("Field");
// Stored tile metrics that the map cannot show, because TMX sizes are positive.
inline const QString TileWidthProperty = QStringLiteral("tileWidth");
inline const QString TileHeightProperty = QStringLiteral("tileHeight");
inline const QString TilesPerRowProperty = QStringLiteral("tilesPerRow");

// XML 1.0 has no place for most control characters nor for U+FFFE and U+FFFF; names are bytes of
// the local encoding and may hold anything, so such characters become U+FFFD.
QString xmlSafe(const QString& text);

// The name a field holds, up to its first NUL.
QString fieldName(const char (&field)[LevelNameFieldSize]);

QString absoluteIn(const QString& folder, const QString& name);

} // namespace Tmx
