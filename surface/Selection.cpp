/*
 * Holds the selected cells and object indices. It listens to the document so that the indices
 * follow objects as they are inserted and removed, and a reset clears everything. Object indices
 * stay ascending and unique: setObjects sorts and dedupes them, and each shift keeps the order.
 * The binary search in holdsObject depends on that order. Setters emit changed only when the
 * stored value differs.
 */
#include "Selection.h"

#include "LevelDocument.h"

#include <algorithm>

TSelection::TSelection(TLevelDocument& document, QObject* parent) : QObject(parent)
{
    document.listen(this, [this](const TDocumentChange& change) {
        switch (change.kind) {
        case TDocumentChange::Kind::ObjectInserted:
            objectInserted(change.index);
            break;
        case TDocumentChange::Kind::ObjectRemoved:
            objectRemoved(change.index);
            break;
        case TDocumentChange::Kind::ObjectsInserted:
            objectsInserted(change.indices);
            break;
        case TDocumentChange::Kind::ObjectsRemoved:
            objectsRemoved(change.indices);
            break;
        case TDocumentChange::Kind::Reset:
            clear();
            break;
        default:
            break;
        }
    });
}

void TSelection::setCells(const QRegion& cells)
{
    // The cells are clipped to the map before the comparison, so a region that differs only
    // outside the map changes nothing.
    const QRegion inside = cells & QRect(0, 0, MapColumns, MapRows);
    if (inside == m_cells)
        return;
    m_cells = inside;
    Q_EMIT changed();
}

void TSelection::setObjects(std::vector<int> objects)
{
    std::sort(objects.begin(), objects.end());
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    // The counter grows even when the list is unchanged, so choosing the same objects again still
    // counts as a new choice.
    ++m_objectChoice;
    if (objects == m_objects)
        return;
    m_objects = std::move(objects);
    Q_EMIT changed();
}

bool TSelection::holdsObject(int index) const
{
    return std::binary_search(m_objects.begin(), m_objects.end(), index);
}

void TSelection::clear()
{
    if (isEmpty())
        return;
    m_cells = QRegion();
    m_objects.clear();
    // Clearing the objects counts as a new choice as well.
    ++m_objectChoice;
    Q_EMIT changed();
}

void TSelection::objectInserted(int index)
{
    // Objects at and after the new one moved one place on.
    bool moved = false;
    for (int& object : m_objects)
        if (object >= index) {
            ++object;
            moved = true;
        }
    if (moved)
        Q_EMIT changed();
}

void TSelection::objectRemoved(int index)
{
    // A removed object that was selected leaves the selection, and the selected objects after it
    // move one place down.
    const auto removed = std::find(m_objects.begin(), m_objects.end(), index);
    bool changedAny = removed != m_objects.end();
    if (changedAny)
        m_objects.erase(removed);
    for (int& object : m_objects)
        if (object > index) {
            --object;
            changedAny = true;
        }
    if (changedAny)
        Q_EMIT changed();
}

void TSelection::objectsInserted(const std::vector<int>& indices)
{
    // indices are those of the list afterwards: an object keeps its place among the others and
    // moves on by the inserted ones before it.
    if (m_objects.empty() || indices.front() > m_objects.back())
        return;
    std::size_t before = 0;
    for (int& object : m_objects) {
        // Example: selected {2,5} and inserted {0,4}. Object 2 passes index 0 and becomes 3.
        // Object 5 passes 0 and then 4 (since 4 <= 5+1) and becomes 7.
        while (before < indices.size() && indices[before] <= object + int(before))
            ++before;
        object += int(before);
    }
    Q_EMIT changed();
}

void TSelection::objectsRemoved(const std::vector<int>& indices)
{
    if (m_objects.empty() || indices.front() > m_objects.back())
        return;
    std::size_t before = 0;
    std::size_t kept = 0;
    for (int object : m_objects) {
        // Here the indices are positions before the removal. Example: selected {1,3,6} and removed
        // {3,4}. Object 1 stays 1, object 3 is dropped, and object 6 passes two removals and
        // becomes 4.
        while (before < indices.size() && indices[before] < object)
            ++before;
        if (before < indices.size() && indices[before] == object)
            continue;
        m_objects[kept++] = object - int(before);
    }
    m_objects.resize(kept);
    // Reaching this point means the last selected object is at or past the first removal, so it
    // was either dropped or shifted. The selection did change.
    Q_EMIT changed();
}
