#pragma once

#include "LevelObject.h"

#include <QRect>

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
};
