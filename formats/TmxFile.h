#pragma once

#include "LevelFile.h"

#include <QByteArray>
#include <QString>

class TObjectCatalogue;

// A level as a Tiled map (TMX 1.8): one embedded tileset of 256 tiles cut from the tile bitmap,
// one tile layer in CSV, one object layer, and the header fields that TMX has no place for as
// map properties, so that reading the map back gives the level file that a resave would write.
//
// Names in a level are resolved against the current folder, names in a map against the map
// file's folder; both folders are given as absolute paths.

// The map of the given width and height (within the map) for a level; object sizes come from the
// catalogue as the view draws them.
QByteArray LevelToTmx(const TLevelDocument& doc, const TTileMetrics& metrics,
                      const TLevelExtent& sides, const TObjectCatalogue& catalogue,
                      const QString& mapFolder, const QString& currentFolder);

// Fills a document from a map that fits a level, as FinishLevel leaves it, and returns the tile
// metrics to write with.
// A map that is no valid XML, or that does not fit (more layers, tilesets or tiles, flipped
// tiles, an infinite map, an unknown layer encoding, more than 1024 x 1024 cells or
// MaxLevelObjects objects), or that a reader should not take in (a property holding elements
// nested deeper than a few levels, a tileset file of more than 4 MiB), throws EReadError naming
// mapName and what does not fit; the document is then left in an unspecified but valid state.
TTileMetrics LevelFromTmx(const QByteArray& tmx, const QString& mapName,
                          const QString& currentFolder, TLevelDocument& doc);
