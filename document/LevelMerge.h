#pragma once

#include "LevelDocument.h"

#include <QString>
#include <vector>

// A three-way merge of two levels that both started from a base: per header field, per cell and
// per object (matched as the diff matches them). A change on one side is taken, the same change
// on both once; a field, cell or object changed differently on both sides is a conflict, and
// ours is kept. The object count and the width and height of sides that are not fixed are no
// fields of their own: the save works them out from the merged level.
struct TLevelMerge
{
    // One line per conflict: header fields, cells as rectangles, objects with both versions.
    std::vector<QString> conflicts;
};

// Fills result, a document just made or Reset, with the merged level; it then holds what a level
// read from its file holds (its tile metrics the merged ones) and is unmodified. Its list keeps
// ours' order, with theirs' additions after it in their own order.
TLevelMerge MergeLevels(const TLevelDocument& base, const TLevelDocument& ours,
                        const TLevelDocument& theirs, TLevelDocument& result);
