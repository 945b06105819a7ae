#pragma once

#include "EditorControls.h"
#include "EditorState.h"
#include "Viewport.h"

#include <QImage>
#include <QString>
#include <functional>

class TAutoTiling;
class TCellColours;
class TEditHistory;
class TLevelDocument;
class TObjectCatalogue;
class TObjectImages;
class TObjectIndex;
class TSelection;
class TTileSet;

// What the view, the palette and the tools share: the document and catalogue they work on, the
// edit history, the selection, the surface's own state, and the main window's controls and hint.
struct TSurfaceContext
{
    TLevelDocument& document;
    const TObjectCatalogue& catalogue;
    TTileSet& tiles;
    TObjectImages& images;
    TObjectIndex& objects;     // the placed objects by area
    TCellColours& cellColours; // the level at one pixel per cell
    TEditorState& state;
    QImage& objectImage; // the scratch object image
    TEditHistory& history;
    TSelection& selection;
    TEditorControls controls;
    std::function<void(const QString&)> setHint; // the main window's own hint text
    TAutoTiling* autoTiling = nullptr;           // the rules of the tile bitmap, set by the editor

    // Where the view stands now.
    TViewport viewport() const;
    // The level pixel of the state's Preview position.
    QPoint previewLevel() const;
    // The level pixel the hit tests take for the pointer: zoomed out, the last one its view
    // pixel shows, so that the object drawn there is the one found.
    QPoint pointerHitLevel() const;
};
