#pragma once

struct TSurfaceContext;

// The tile palette: five tiles stretched to 48 x 48 slots, scrolled by ItemScrollBar.
class TTilePalette
{
public:
    static constexpr int SlotSize = 48;
    static constexpr int SlotCount = 5;

    explicit TTilePalette(TSurfaceContext& context);

    // The palette's paint event and its scroll bar's change event; Open calls it too.
    void ItemBoxPaint();
    // Records the slot under the pointer and shows "Current item %d" in the main window's hint.
    void ItemBoxMouseMove(int X);
    // Makes the tile of the recorded slot current and switches to put-tile mode.
    void ItemBoxClick();

private:
    TSurfaceContext& m_context;
};
