#pragma once

#include "BandWorkers.h"
#include "LevelFile.h"
#include "TileRows.h"

#include <QHash>
#include <QImage>
#include <array>
#include <exception>
#include <vector>

struct TSurfaceContext;

// The level view: the grid overlay, the tiles of the visible cells and the placed objects.
// Every redraw is a full redraw of the visible cells.
class TLevelView
{
public:
    // drawingHelpers: threads that draw bands of the view beside the caller; < 0 picks as
    // many as the machine has processors to spare.
    explicit TLevelView(TSurfaceContext& context, int drawingHelpers = -1);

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
    struct DrawnObject
    {
        QPoint at;   // in view pixels
        int picture; // in m_pictures
        QRect rect;  // the part of the picture that shows the object
    };

    void drawTiles(int columns, int rows, bool fusedGrid);
    std::exception_ptr collectObjects(const QRect& clip);
    void placeObjectsInBands(int bands, int bandHeight, int height);
    void drawObject(QImage& surface, const DrawnObject& object, const QRect& within) const;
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
    TBandWorkers m_workers;
    struct SlotScratch
    {
        std::vector<int> tileOf;
        std::vector<const std::uint32_t*> sources;
        QImage target; // the surface's pixels, for this slot alone
    };
    std::vector<SlotScratch> m_scratch;
    // The objects of the current redraw in list order, and for each band of cell rows the ones
    // that reach into it: each band gets its objects while its rows are still in the cache.
    std::vector<DrawnObject> m_objects;
    // The distinct pictures the objects of the current redraw show.
    std::vector<QImage> m_pictures;
    QHash<qint64, int> m_pictureOf; // by cache key
    std::vector<int> m_bandFirst;
    std::vector<int> m_bandObjects;
    std::vector<int> m_bandNext;
};
