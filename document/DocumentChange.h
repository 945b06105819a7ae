#pragma once

#include "LevelObject.h"

#include <QRect>
#include <vector>

// What one operation of the level document changed. Every listener switches on the kind; the
// fields that a kind does not name are left at their defaults.
struct TDocumentChange
{
    enum class Kind {
        // The cells inside `cells` (within the map) may hold other tiles.
        Cells,
        // An object now stands at `index`.
        ObjectInserted,
        // The object that stood at `index`, `object`, is gone.
        ObjectRemoved,
        // The object at `index` was `object` before.
        ObjectReplaced,
        // The objects `objects` were removed from the list at `indices` (ascending, as the list
        // stood before).
        ObjectsRemoved,
        // The objects `objects` now stand at `indices` (ascending, in the list as it is now).
        ObjectsInserted,
        // Header fields (setHeader, a save).
        Header,
        // The level's tile metrics.
        TileMetrics,
        // The level, tile bitmap or catalogue file name.
        Names,
        // The catalogue's entries.
        Catalogue,
        // Whether the level counts as modified.
        Modified,
        // Whether the catalogue counts as modified.
        CatalogueModified,
        // Everything may have changed: New, or a level read from a file.
        Reset,
    };

    Kind kind;
    QRect cells;
    int index = -1;
    TLevelObject object;
    std::vector<int> indices{};
    std::vector<TLevelObject> objects{};
};
