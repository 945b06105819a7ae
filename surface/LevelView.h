#pragma once

#include "LevelFile.h"
#include "TileRows.h"

#include <QImage>
#include <array>
#include <vector>

struct TSurfaceContext;

// The level view: the grid overlay, the tiles of the visible cells and the placed objects.
// Every redraw is a full redraw of the visible cells.
class TLevelView
{
public:
    explicit TLevelView(TSurfaceContext& context);

    // The redraw: the view's paint event, both scroll bars' change event, and the main
    // window's FormPaint. Throws when an object picture cannot be read, leaving the tiles
    // and the objects before it drawn.
    void PaintBoxPaint();
    // Rebuilds the grid image for the view's current size and tile size.
    void BuildGridImage();
    // View > "Level Objects" and its button: inverts the tick, then redraws.
    void ViewLevelObjectClick();
    // View > "Grid Lines" and its button: inverts the tick, rebuilds the grid, redraws.
    void ViewGridClick();

    const QImage& gridImage() const { return m_gridImage; }

    // Cells shown across an extent of the view: the partly visible last one counts, and so
    // does one more when the extent is a whole number of tiles.
    static int visibleCells(int extent, int tileSize) { return extent / tileSize + 1; }
    // A scroll bar's maximum for that many visible cells; never below 0.
    static int scrollMaximum(int visible);

private:
    void drawTiles(int columns, int rows, bool fusedGrid);
    void drawObjects(const QRect& clip);
    void orGridLines(QImage& surface) const;
    void updateTileSources();

    TSurfaceContext& m_context;
    QImage m_gridImage;
    // How the grid image was drawn: blue where x < right and y < bottom and x or y lies on a
    // multiple of its step; black elsewhere.
    struct GridLines
    {
        int right = 0;
        int bottom = 0;
        int stepX = 1;
        int stepY = 1;
    } m_grid;
    // Where each tile number's pixels start; pixel row y of a tile lies y * stride further on.
    struct TileSources
    {
        bool valid = false;
        qint64 bitmapKey = 0;
        TTileMetrics metrics;
        qsizetype stride = 0;
        std::vector<std::uint32_t> black; // a black tile laid out with the bitmap's stride
        std::array<const std::uint32_t*, 256> pixels{};
        std::array<bool, 256> cut{};
    } m_tileSources;
    std::vector<int> m_tileOf;
    std::vector<const std::uint32_t*> m_sources;
};
