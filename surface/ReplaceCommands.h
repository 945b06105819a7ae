#pragma once

#include "EditCommands.h"
#include "ObjectReplace.h"
#include "TileReplace.h"

#include <utility>
#include <vector>

// Edit > Replace Tiles: the cells of a region through a table, as one step. The tiles before
// and after are worked out when it is made, from the level as it stands.
class TReplaceTilesCommand : public TChangeCellsCommand
{
public:
    TReplaceTilesCommand(TLevelDocument& document, const TTileTable& table,
                         const TCellRegion& region);

private:
    static TCellChanges changesOf(const TLevelDocument& document, const TTileTable& table,
                                  const TCellRegion& region);
};

// Edit > Replace Objects: the objects of a choice through a type table, as one step; undone,
// each object is as it was.
class TReplaceObjectsCommand : public TEditCommand
{
public:
    TReplaceObjectsCommand(TLevelDocument& document, const TTypeTable& table,
                           const TObjectChoice& choice);
    bool changesNothing() const override { return m_changes.empty(); }
    int changedCount() const { return int(m_changes.size()); }

private:
    void apply(bool forward) override;
    TLevelDocument& m_document;
    // Each object changed: its index, and the object before and after.
    struct Change
    {
        int index;
        TLevelObject before;
        TLevelObject after;
    };
    std::vector<Change> m_changes;
};
