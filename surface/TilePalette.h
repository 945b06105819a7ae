#pragma once

#include <QString>

struct TSurfaceContext;

// The tile palette: five tiles stretched to 48 x 48 slots, scrolled by ItemScrollBar, the
// current tile framed when it shows.
class TTilePalette
{
public:
    static constexpr int SlotSize = 48;
    static constexpr int SlotCount = 5;

    explicit TTilePalette(TSurfaceContext& context);

    // The palette's paint event and its scroll bar's change event; Open calls it too. Also
    // puts the current tile's number into the palette's hint.
    void ItemBoxPaint();
    // Records the slot under the pointer and shows "Current item %d" in the main window's hint.
    void ItemBoxMouseMove(int X);
    // Makes the tile of the recorded slot current and switches to put-tile mode.
    void ItemBoxClick();

    // The current tile changed: the palette scrolls as little as it must to show it, and
    // marks it.
    void followCurrentTile();

    // The palette's hint, with the current tile's number in its status-line part.
    static QString hintText(int currentTile);

private:
    TSurfaceContext& m_context;
};
