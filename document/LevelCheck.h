#pragma once

#include "LevelDocument.h"
#include "LevelFile.h"

#include <QRect>
#include <QString>
#include <vector>

// One finding of the level check. Its kind is one of the fixed names below; it names an object
// (its index in the list, and the object as it stood when found), a rectangle of cells, or
// neither (a file).
struct TLevelIssue
{
    QLatin1String kind; // one of IssueKind's
    int object = -1;
    TLevelObject found;
    QRect cells; // null unless the finding is of cells
    // What the message names beside the object or cells: the sizes the object lies outside of,
    // the earlier object, the bitmap's size.
    std::int64_t numbers[2] = {};
    QString detail; // the param's faults, a file's trouble, the tiles of a rectangle

    // "object 3", "cells 4,0,2,1" or "level"
    QString place() const;
    // Worded when asked for: a check that finds thousands of things words none of them.
    QString message() const;
};

namespace IssueKind {
inline const char ObjectOutsideMap[] = "object-outside-map";
inline const char ObjectOutsideExtent[] = "object-outside-extent";
inline const char UnknownType[] = "unknown-type";
inline const char DuplicateObject[] = "duplicate-object";
inline const char TileOutsideBitmap[] = "tile-outside-bitmap";
inline const char ParamOutsideSchema[] = "param-outside-schema";
inline const char MissingTileBitmap[] = "missing-tile-bitmap";
inline const char MissingCatalogue[] = "missing-catalogue";
} // namespace IssueKind

// What the caller found of the files the level names: document/ reads no pictures, so the tile
// bitmap's size comes as plain numbers.
struct TCheckFiles
{
    QString tileBitmapName;    // as the level names it; empty for none
    QString tileBitmapProblem; // why it cannot be read; empty when it was read
    int bitmapWidth = -1;      // its size in pixels, or -1 when unknown
    int bitmapHeight = -1;
    QString catalogueName;
    QString catalogueProblem;
};

// The findings about the named files.
std::vector<TLevelIssue> CheckFileIssues(const TCheckFiles& files);
// Cells of the stored extent naming a tile that does not lie wholly inside the tile bitmap, as
// rectangles in row order; nothing while the bitmap's size is unknown.
std::vector<TLevelIssue> CheckCellIssues(const TLevelDocument& doc, const TCheckFiles& files);
// The findings about objects, in list order. A catalogue that cannot be read leaves out the
// unknown-type finding, which would name every object.
std::vector<TLevelIssue> CheckObjectIssues(const TLevelDocument& doc, const TCheckFiles& files);
// All of them: files, cells, objects.
std::vector<TLevelIssue> CheckLevel(const TLevelDocument& doc, const TCheckFiles& files);
// As above with the stored extent known (StoredSides), for a caller that has it.
std::vector<TLevelIssue> CheckCellIssues(const TLevelDocument& doc, const TCheckFiles& files,
                                         const TLevelExtent& extent);
std::vector<TLevelIssue> CheckObjectIssues(const TLevelDocument& doc, const TCheckFiles& files,
                                           const TLevelExtent& extent);

// The mend of a finding where it is plain: a duplicate deleted, an object off the map moved
// inside it.
struct TIssueFix
{
    enum class Kind { None, Delete, Move };
    Kind kind = Kind::None;
    TLevelObject moved; // for Move: the object as it should stand
};
TIssueFix PlainFix(const TLevelDocument& doc, const TLevelIssue& issue);
