#pragma once

#include "LevelDocument.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// What changed from one level to another, as the diff, the merge and the editor's comparison see
// it: the header field by field, the cells as rectangles, the objects matched between the lists.

// The header's fields in file order, named as the level's JSON names them.
enum class THeaderField {
    Prefix,
    FixedWidth,
    FixedHeight,
    Spare,
    TileWidth,
    TileHeight,
    TilesPerRow,
    Width,
    Height,
    ObjectCount,
    TileBitmapFile,
    ObjectFile,
    Trailer
};
constexpr int HeaderFieldCount = 13;

const char* HeaderFieldName(THeaderField field);
bool HeaderFieldIsNumber(THeaderField field);
// The field's value as text: numbers in decimal, bytes in lowercase hexadecimal, the names as the
// level holds them (their bytes kept as FileNameText keeps them). Two levels have the same field
// exactly when these texts are equal; the tile metrics are the level's own (tileMetrics()).
QString HeaderFieldValue(const TLevelDocument& doc, THeaderField field);

// A level's object list as it stands, valid until the list changes.
std::span<const TLevelObject> LevelObjects(const TLevelDocument& doc);

// For each object of a, the index of the object of b it stands for, or -1; every object of b is
// taken at most once. Identical objects (same type, x, y and param) are matched first, as many
// as both lists hold, in list order (where both lists run alike, along the runs); then those of
// the same type and position (the param changed), then those of the same type and param (it
// moved), each in list order; last, of those left, the objects at the same index of both lists.
std::vector<int> MatchObjects(std::span<const TLevelObject> a, std::span<const TLevelObject> b);

// The changed cells given as a mask of the map (non-zero where a cell counts), as rectangles that
// each cover cells joined by edges, merged until no two rectangles overlap or share an edge;
// sorted by top, then left.
std::vector<QRect> MaskRectangles(const std::vector<std::uint8_t>& mask);

struct TCellChange
{
    int x = 0;
    int y = 0;
    std::uint8_t before = 0;
    std::uint8_t after = 0;
};

// The most cells a mixed rectangle lists one by one; the rest are counted.
constexpr int ListedCellLimit = 16;

struct TChangedCells
{
    QRect rect;
    int changed = 0; // cells of rect whose tile differs
    // Every cell of rect went from one tile to one other.
    bool uniform = false;
    std::uint8_t before = 0;
    std::uint8_t after = 0;
    // A mixed rectangle's changed cells, row by row, at most ListedCellLimit.
    std::vector<TCellChange> cells;
};

struct THeaderChange
{
    THeaderField field;
    QString before;
    QString after;
};

struct TObjectChange
{
    enum class Kind { Moved, Changed, Added, Removed };
    Kind kind = Kind::Changed;
    int before = -1; // index in the first level's list, -1 for an added object
    int after = -1;  // index in the second level's, -1 for a removed one
    TLevelObject old;
    TLevelObject now;
};

struct TLevelDiff
{
    std::vector<THeaderChange> header;
    std::vector<TChangedCells> cells;
    // The moved and changed ones in the first list's order, then the added in the second's,
    // then the removed in the first's.
    std::vector<TObjectChange> objects;

    bool same() const { return header.empty() && cells.empty() && objects.empty(); }
};

TLevelDiff DiffLevels(const TLevelDocument& a, const TLevelDocument& b);

// One line of the diff as text, with the place it speaks of.
struct TDiffLine
{
    enum class Place { None, Cells, Pixel };
    QString text;
    Place place = Place::None;
    QRect cells;  // Place::Cells
    QPoint pixel; // Place::Pixel: the object's level pixel
};

// The lines, in the diff's order: "header NAME: OLD -> NEW", "cells X,Y WxH: OLD -> NEW" or
// "cells X,Y WxH: N of M changed" with "  cell X,Y: OLD -> NEW" lines and "  N more" below it,
// "moved object I -> J: ...", "changed object I -> J: ...", "added object J: ...",
// "removed object I: ...".
std::vector<TDiffLine> DiffLines(const TLevelDiff& diff);
// The same lines as UTF-8 text, each ended by a newline.
std::string DiffText(const TLevelDiff& diff);

// "type T param P at X,Y"
QString ObjectText(const TLevelObject& object);

// Reads a level file named by its bytes into a fresh document: what the editor's Open reads.
// Throws EFOpenError or EReadError naming it.
void ReadLevelFile(const QByteArray& name, TLevelDocument& doc);
