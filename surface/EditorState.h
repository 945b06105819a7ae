#pragma once

#include "Stamp.h"
#include "Zoom.h"

#include <QPoint>
#include <Qt>
#include <cstdint>

// The tool the pointer works with on the level view. There is no value 4. The tool registry
// maps each mode to its tool; a tool added later takes a number of its own in its traits.
enum TEditMode : std::int32_t {
    emNone = 0, // no tool: at start and after New
    emPutTile = 1,
    emPutObject = 2,
    emDeleteObject = 3,
    emIdle = 5, // tool dropped
    emRectangleFill = 6,
    emFloodFill = 7,
    emEyedropper = 8, // picks one tile, then returns to the tile tool before it
    emRectangleSelect = 9,
    emMoveObjects = 10,
    emPaste =
        11, // places a copy of the clipboard's block at each click, until Esc or the right button
};

// How placed objects snap to tile edges (Edit > Vertical / Horizontal Align).
enum class TVerticalAlign { None, Top, Bottom };
enum class THorizontalAlign { None, Left, Right };

struct TEditorState
{
    TEditMode Mode = emNone;
    std::int32_t CurrentTile = 0;
    std::int32_t PaletteFirst = 0;
    std::int32_t PaletteColumn = 0;
    std::int32_t ObjectType = 0;
    std::int32_t ObjectWidth = 0;
    std::int32_t ObjectHeight = 0;
    std::int32_t ObjectParam = 0;
    // The view cell under the pointer, counted from the scroll cell.
    std::int32_t CursorCellX = 0;
    std::int32_t CursorCellY = 0;
    // The pointer's level pixel counted from the scroll cell's corner (after snapping in the
    // put-object tool): at zoom 1 with the view on a cell's corner, the view pixel.
    std::int32_t PreviewX = 0;
    std::int32_t PreviewY = 0;
    // The level cell shown in the view's top-left pixel (the scroll bars' positions), and how far
    // into it the view starts, in view pixels at the zoom (below the cell's size there).
    std::int32_t ScrollX = 0;
    std::int32_t ScrollY = 0;
    std::int32_t OffsetX = 0;
    std::int32_t OffsetY = 0;
    TZoom Zoom;     // View > Zoom In, Zoom Out, Normal Size, Zoom to Level
    QPoint Pointer; // the pointer's last position over the view, view pixels
    bool Dragging = false;
    std::int32_t PropertiesIndex = 0;
    // The tool a one-shot tool (eyedropper, paste) returns to.
    TEditMode ResumeMode = emNone;
    // Counts the tiles chosen (the palette, the Tiles panel, the eyedropper), the same one again
    // included.
    std::uint32_t TileChoices = 0;

    // The view's settings; the menu items mirror them.
    bool ShowObjects = true; // View > "Level Objects"
    bool ShowGrid = false;   // View > "Grid Lines"
    TVerticalAlign VerticalAlign = TVerticalAlign::None;
    THorizontalAlign HorizontalAlign = THorizontalAlign::None;

    // The Tiles panel's stamp; it counts while its top-left tile is the current tile, so that a
    // tile chosen elsewhere (palette, eyedropper) paints alone.
    TStamp Stamp;
    // Tools > Random Mode: each painted cell takes a tile of the stamp at random.
    bool RandomMode = false;

    // The stamp the brush and the rectangle fill lay down.
    TStamp currentStamp() const
    {
        return Stamp.tiles.front() == std::uint8_t(CurrentTile & 0xff)
                   ? Stamp
                   : TStamp::single(CurrentTile);
    }
    // Whether painting takes more than the current tile alone.
    bool paintsStamp() const { return RandomMode || !currentStamp().isSingle(); }
};
