/*
 * Undo steps for the level: one that changes cells and the object list together, and one that
 * rewrites the records of moved objects. TLevelEditCommand reads the records of the objects it
 * removes when it is built, so it must be built before the document changes. Forward, it writes
 * the cells, removes those objects, then appends the new ones; backward, it does the same steps in
 * reverse order. TMoveObjectsCommand swaps whole records by index, and merged nudges keep the
 * first before and the latest after.
 */
#include "BlockCommands.h"

TLevelEditCommand::TLevelEditCommand(TLevelDocument& document, TStep step, TCellChanges cells,
                                     std::vector<int> removed, std::vector<TLevelObject> appended)
    : TEditCommand(step), m_document(document), m_cells(std::move(cells)),
      m_removed(std::move(removed)), m_appended(std::move(appended))
{
    // The records are read now, from the list as it stands, so that undo can put back exactly what
    // was removed.
    m_removedObjects.reserve(m_removed.size());
    for (int index : m_removed)
        m_removedObjects.push_back(document.ObjectAt(index));
}

void TLevelEditCommand::changeObjects(bool remove, const std::vector<int>& indices,
                                      const std::vector<TLevelObject>& objects)
{
    // One object as the single operations report it; more in one report.
    if (indices.size() == 1 && remove)
        m_document.DeleteObject(indices.front());
    else if (indices.size() == 1)
        m_document.InsertObject(indices.front(), objects.front());
    else if (remove)
        m_document.DeleteObjects(indices);
    else
        m_document.InsertObjects(indices, objects);
}

void TLevelEditCommand::apply(bool forward)
{
    TLevelDocument& d = m_document;
    if (forward) {
        {
            TCellEdit edit(d);
            m_cells.apply(edit, true);
        }
        changeObjects(true, m_removed, m_removedObjects);
        // Removal comes first, so the appended indices follow the shrunken list: with 10 objects,
        // 2 removed and 3 appended, the new ones land at 8, 9 and 10.
        std::vector<int> appendedAt;
        for (std::size_t i = 0; i < m_appended.size(); ++i)
            appendedAt.push_back(d.ObjectListCount() + int(i));
        changeObjects(false, appendedAt, m_appended);
        return;
    }
    // Backward, the appended objects are the last ones in the list: with 11 objects and 3 appended
    // they sit at 8, 9 and 10. They go first, and then the removed ones are reinserted at their
    // ascending original indices.
    std::vector<int> appendedAt;
    for (std::size_t i = 0; i < m_appended.size(); ++i)
        appendedAt.push_back(d.ObjectListCount() - int(m_appended.size() - i));
    changeObjects(true, appendedAt, m_appended);
    changeObjects(false, m_removed, m_removedObjects);
    TCellEdit edit(d);
    m_cells.apply(edit, false);
}

TMoveObjectsCommand::TMoveObjectsCommand(TLevelDocument& document, std::vector<int> indices,
                                         std::vector<TLevelObject> before,
                                         std::vector<TLevelObject> after)
    : TEditCommand(TStep::MoveObjects), m_document(document), m_indices(std::move(indices)),
      m_before(std::move(before)), m_after(std::move(after))
{
}

TMoveObjectsCommand* TMoveObjectsCommand::nudge(TLevelDocument& document, std::vector<int> indices,
                                                std::vector<TLevelObject> after,
                                                std::uint64_t choice)
{
    std::vector<TLevelObject> before;
    for (int index : indices)
        before.push_back(document.ObjectAt(index));
    auto* command =
        new TMoveObjectsCommand(document, std::move(indices), std::move(before), std::move(after));
    command->m_nudgeOf = choice;
    return command;
}

bool TMoveObjectsCommand::mergeWith(const QUndoCommand* other)
{
    const auto* next = dynamic_cast<const TMoveObjectsCommand*>(other);
    // Only a nudge of the same choice over the same indices merges. id() is -1 for any other move,
    // so QUndoStack never offers those for merging.
    if (!next || next->m_nudgeOf != m_nudgeOf || next->m_indices != m_indices)
        return false;
    m_after = next->m_after;
    // Nudges that brought the objects back where they were leave no step.
    setObsolete(changesNothing());
    return true;
}

void TMoveObjectsCommand::apply(bool forward)
{
    const std::vector<TLevelObject>& records = forward ? m_after : m_before;
    for (std::size_t i = 0; i < m_indices.size(); ++i)
        m_document.ReplaceObject(m_indices[i], records[i]);
}
