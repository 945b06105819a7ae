#pragma once

#include "EditorState.h"

#include <QString>
#include <functional>

struct TSurfaceContext;

// The tile palette: five tiles stretched to 48 x 48 slots, scrolled by ItemScrollBar, the
// current tile framed when it shows.
class TTilePalette
{
public:
    static constexpr int SlotSize = 48;
    static constexpr int SlotCount = 5;

    explicit TTilePalette(TSurfaceContext& context);

    // Changes the tool (the editing tools' chooseTool); a palette that has none only shows.
    std::function<void(TEditMode)> chooseTool;

    // Draws the palette: its paint event and its scroll bar's change; Open draws it too. Also
    // puts the current tile's number into the palette's hint.
    void paint();
    // Records the slot under the pointer at x and shows "Current item %d" in the main window's
    // hint.
    void pointAt(int x);
    // The click: makes the tile of the recorded slot current, and the brush takes over.
    void chooseTile();

    // The current tile changed: the palette scrolls as little as it must to show it, and
    // marks it.
    void followCurrentTile();

    // The palette's hint, with the current tile's number in its status-line part.
    static QString hintText(int currentTile);

private:
    TSurfaceContext& m_context;
};
