#pragma once

#include "LevelDocument.h"

#include <cstdint>

class QFile;
class TSafeSaveFile;

// Metrics read from a file may be 0, negative or absurd; everything that divides by them or
// multiplies level coordinates with them uses this form, each value brought into 1..MaxTileMetric.
constexpr std::int32_t MaxTileMetric = 4096;
TTileMetrics UsableMetrics(const TTileMetrics& metrics);

// Width and height that the writer stores for a dimension that is not fixed: one past the last
// column (row) holding a non-zero cell in any of the 1024 rows (columns), and at least 2.
struct TLevelExtent
{
    std::int32_t Width = 2;
    std::int32_t Height = 2;

    friend bool operator==(const TLevelExtent&, const TLevelExtent&) = default;
};
// One row-major pass over the map.
TLevelExtent TrimmedExtent(const TTileMap& map);

// The width and height a save stores: a fixed side as the header holds it, the others trimmed
// from the cells, each kept within the map.
TLevelExtent StoredSides(const TLevelDocument& doc);

// Size of one level file field on disk.
constexpr int LevelHeaderSize = 296;
constexpr int LevelObjectSize = 16;
constexpr int LevelNameFieldSize = 128;

// The most object records a level file may hold: one for every cell of a full map, a file of
// 16 MiB. The reader refuses more, so the writer and every edit that adds objects stop here.
constexpr std::int32_t MaxLevelObjects = MapColumns * MapRows;

// Writes the document to its level file name (non-empty) and clears Modified.
// Throws EFCreateError ("Cannot create file %s") when the file cannot be created, EWriteError
// when not every byte could be stored, a name does not fit its field with its NUL, or the level
// holds more than MaxLevelObjects objects; on any failure the previous file on disk is left as
// it was and Modified keeps its value.
void WriteLevel(TLevelDocument& doc, const TTileMetrics& metrics);
// The save of the level being edited: with the document's own tile metrics.
void WriteLevel(TLevelDocument& doc);

// Writes the level as WriteLevel does into file, which the caller commits, and returns the
// header as stored; the document is left alone (no header change, Modified as it was). Throws
// EWriteError, before writing anything, for a level WriteLevel refuses.
TLevelHeader WriteLevelData(const TLevelDocument& doc, const TTileMetrics& metrics,
                            TSafeSaveFile& file);

// Fills a document that Reset has just cleared from an opened file and returns the file's
// tile metrics as stored. A malformed file (sizes out of range, too short for what its header
// announces) throws EReadError naming the file and the fault, and leaves the document untouched.
TTileMetrics ReadLevel(QFile& file, TLevelDocument& doc);

// Opens a regular file for reading, throwing EFOpenError ("Cannot open file %s") when it cannot,
// naming the file and saying so when it is a FIFO, a device or a folder. The file is opened by
// descriptor (never waiting on a FIFO put in its place): ShownFileName() gives its name after.
void OpenForReading(QFile& file);
