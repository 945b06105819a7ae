#pragma once

#include "LevelFile.h"

#include <QImage>
#include <QRect>
#include <QRgb>
#include <array>

class TLevelDocument;
class TTileSet;

// The level at one pixel per cell: pixel (x, y) is the average colour of cell (x, y)'s tile, the
// one pixel that reducedImage gives for the whole tile, so that a view showing one pixel per cell
// can copy these pixels and match the renderer's reduced tiles. Kept up to date from the
// document's change reports by whoever owns it.
class TCellColours
{
public:
    TCellColours();

    // Redraws the whole picture when the tile bitmap (its cacheKey) or the metrics differ from
    // the last call's, or on the first call, and returns true; otherwise does nothing.
    bool update(const TLevelDocument& document, const TTileSet& tiles);
    // The cells in this rectangle (clipped to the map) may hold other tiles: only their pixels
    // are written again. Nothing happens before the first update().
    void cellsChanged(const TLevelDocument& document, const QRect& cells);
    // Every cell may have changed (a level read, New); the tiles' colours stay.
    void levelReset(const TLevelDocument& document);

    // 1024 x 1024, Format_RGB32; black before the first update(). Read it by reference: a copy
    // kept makes the next change copy the whole picture.
    const QImage& image() const { return m_image; }
    // Tile 0..255's colour.
    QRgb colourOf(int tile) const { return m_colours[std::size_t(tile & 0xff)]; }
    bool isValid() const { return m_valid; }

private:
    void redraw(const TLevelDocument& document, const QRect& cells);

    QImage m_image;
    std::array<QRgb, 256> m_colours{};
    bool m_valid = false;
    qint64 m_bitmapKey = 0;
    TTileMetrics m_metrics;
};
