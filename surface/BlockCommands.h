#pragma once

#include "EditCommands.h"

#include <cstdint>
#include <vector>

// Cells and the object list changed as one step (Cut, Erase Selection, Paste, deleting the
// selected objects): the cells change, some objects leave the list, others join it at its end.
// Undone, the objects that left go back to their places in the list.
class TLevelEditCommand : public TEditCommand
{
public:
    // removed: indices in the list as it is now, ascending.
    TLevelEditCommand(TLevelDocument& document, TStep step, TCellChanges cells,
                      std::vector<int> removed, std::vector<TLevelObject> appended);
    bool changesNothing() const override
    {
        return m_cells.isEmpty() && m_removed.empty() && m_appended.empty();
    }

private:
    void apply(bool forward) override;
    void changeObjects(bool remove, const std::vector<int>& indices,
                       const std::vector<TLevelObject>& objects);
    TLevelDocument& m_document;
    TCellChanges m_cells;
    std::vector<int> m_removed;
    std::vector<TLevelObject> m_removedObjects;
    std::vector<TLevelObject> m_appended;
};

// Placed objects moved by the move tool; each keeps its place in the list. Nudges with the arrow
// keys of one choice of objects merge into one step.
class TMoveObjectsCommand : public TEditCommand
{
public:
    // before and after: the objects' records, in the order of indices.
    TMoveObjectsCommand(TLevelDocument& document, std::vector<int> indices,
                        std::vector<TLevelObject> before, std::vector<TLevelObject> after);
    // A nudge of the objects as they stand, of the given choice of objects (see
    // TSelection::objectChoice).
    static TMoveObjectsCommand* nudge(TLevelDocument& document, std::vector<int> indices,
                                      std::vector<TLevelObject> after, std::uint64_t choice);

    int id() const override { return m_nudgeOf ? NudgeId : -1; }
    bool changesNothing() const override { return m_before == m_after; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    static constexpr int NudgeId = 1301;
    void apply(bool forward) override;
    TLevelDocument& m_document;
    std::vector<int> m_indices;
    std::vector<TLevelObject> m_before;
    std::vector<TLevelObject> m_after;
    std::uint64_t m_nudgeOf = 0; // the choice of objects nudged; 0: no nudge
};
