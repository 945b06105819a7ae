/*
 * Builds the two Replace commands. Tile replacement becomes a cell-change step, worked out once
 * when the command is made. Object replacement records each object's state before and after, and
 * swaps between the two when applied.
 */
#include "ReplaceCommands.h"

TReplaceTilesCommand::TReplaceTilesCommand(TLevelDocument& document, const TTileTable& table,
                                           const TCellRegion& region)
    : TChangeCellsCommand(document, TStep::ReplaceTiles, changesOf(document, table, region))
{
}

TCellChanges TReplaceTilesCommand::changesOf(const TLevelDocument& document,
                                             const TTileTable& table, const TCellRegion& region)
{
    std::vector<std::uint8_t> before, after;
    const QRect bounds = TilesThroughTable(document.Map(), table, region, before, after);
    // No cell changed, so the command gets an empty change set.
    if (bounds.isEmpty())
        return {};
    return TCellChanges::compared(bounds, std::move(before), std::move(after));
}

TReplaceObjectsCommand::TReplaceObjectsCommand(TLevelDocument& document, const TTypeTable& table,
                                               const TObjectChoice& choice)
    : TEditCommand(TStep::ReplaceObjects), m_document(document)
{
    // The object as it is before is read now, ahead of any apply, so that undo can restore it.
    for (const auto& [index, after] : ObjectsThroughTable(document, table, choice))
        m_changes.push_back({index, document.ObjectAt(index), after});
}

void TReplaceObjectsCommand::apply(bool forward)
{
    // Redo writes the after state and undo writes the before state, in the order the objects were
    // recorded.
    for (const Change& change : m_changes)
        m_document.ReplaceObject(change.index, forward ? change.after : change.before);
}
