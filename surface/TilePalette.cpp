/*
 * Draws the tile palette from the scroll bar's value and turns pointer positions and clicks into
 * the current tile. pointAt records the slot under the pointer, and chooseTile reads it back
 * together with the scroll bar's value. followCurrentTile scrolls so that a tile set from
 * elsewhere shows, then repaints.
 */
#include "TilePalette.h"

#include "Hints.h"
#include "Overlay.h"
#include "PaintBox.h"
#include "Raster.h"
#include "SurfaceContext.h"
#include "TileSet.h"

#include <QCoreApplication>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

TTilePalette::TTilePalette(TSurfaceContext& context) : m_context(context) {}

QString TTilePalette::hintText(int currentTile)
{
    return QCoreApplication::translate(
               "TTilePalette", "Select tile | Click here for select tile     current tile=%1")
        .arg(currentTile);
}

void TTilePalette::paint()
{
    TSurfaceContext& c = m_context;
    const TTileMetrics m = c.tiles.metrics();
    QImage tile(m.TileWidth, m.TileHeight, QImage::Format_RGB32);
    // The first slot's tile follows the scroll bar; the frame test below counts slots from it.
    c.state.PaletteFirst = c.controls.itemScrollBar->value();

    PaintBox* box = c.controls.itemBox;
    QPainter p(&box->surface());
    for (int i = 0; i < SlotCount; ++i) {
        copyPixels(tile, QPoint(0, 0), c.tiles.TileBitmap,
                   c.tiles.TileSourceRect(c.state.PaletteFirst + i), TRasterOp::Copy);
        // Stretched as it is, without smoothing: tiles are pixel art.
        p.drawImage(QRect(SlotSize * i, 0, SlotSize, SlotSize), tile);
    }
    // The current tile, or every slot showing a tile of the stamp.
    const TStamp stamp = c.state.currentStamp();
    // A single tile frames its own slot only when it shows: with PaletteFirst 10, tile 12 frames
    // slot 2, while tile 16 would be slot 6, beyond the five, and frames none.
    for (int slot = 0; slot < SlotCount; ++slot)
        if (stamp.isSingle() ? slot == c.state.CurrentTile - c.state.PaletteFirst
                             : stamp.holds(c.state.PaletteFirst + slot))
            drawContrastFrame(p, QRect(SlotSize * slot, 0, SlotSize, SlotSize), Qt::white);
    p.end();
    box->surfaceChanged();
    setHint(box, hintText(c.state.CurrentTile));
}

void TTilePalette::pointAt(int x)
{
    TSurfaceContext& c = m_context;
    // Slots are 48 pixels wide, so x = 100 gives column 2.
    c.state.PaletteColumn = x / SlotSize;
    if (c.setHint)
        c.setHint(QCoreApplication::translate("TTilePalette", "Current item %1")
                      .arg(c.controls.itemScrollBar->value() + c.state.PaletteColumn));
}

void TTilePalette::chooseTile()
{
    TEditorState& state = m_context.state;
    state.CurrentTile = m_context.controls.itemScrollBar->value() + state.PaletteColumn;
    ++state.TileChoices;
    // A click on a slot replaces any dragged stamp with a stamp of this one tile and ends a drag
    // in progress.
    state.Stamp = TStamp::single(state.CurrentTile);
    state.Dragging = false;
    paint();
    if (chooseTool)
        chooseTool(emPutTile);
    else
        state.Mode = emPutTile;
}

void TTilePalette::followCurrentTile()
{
    QScrollBar* bar = m_context.controls.itemScrollBar;
    const int tile = m_context.state.CurrentTile;
    const int first = bar->value();
    // The smallest scroll that shows the tile: with the palette at 10, tile 20 moves it to 16,
    // which shows 16 to 20 with the tile in the last slot.
    if (tile < first)
        bar->setValue(tile);
    else if (tile >= first + SlotCount)
        bar->setValue(tile - SlotCount + 1);
    // The scroll bar's change redraws too, but the frame must move also when it stays.
    paint();
}
