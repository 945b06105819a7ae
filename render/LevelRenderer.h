#pragma once

#include "BandWorkers.h"
#include "LevelFile.h"
#include "Raster.h"
#include "ReducedTiles.h"
#include "Zoom.h"

#include <QHash>
#include <QImage>
#include <QPoint>
#include <array>
#include <optional>
#include <vector>

class TLevelDocument;
class TObjectImages;
class TObjectIndex;
class TTileSet;

// What a drawing of a level is made of.
struct TRenderSource
{
    const TLevelDocument& document;
    const TTileSet& tiles;
    TObjectImages& objects;
    // Finds the objects a drawing meets without walking the list; without it, the list is
    // walked (still without reading the pictures of objects outside the drawing).
    TObjectIndex* index = nullptr;
    // The level at one pixel per cell in its tiles' mean colours, up to date with the tiles and
    // cells (see TCellColours): where a view pixel shows a whole cell, its rows are copied.
    const QImage* cellColours = nullptr;
};

// Grid lines in pure blue, ORed into what lies under them: along every multiple of the steps
// (level pixels), counted from the top-left corner of the drawing's first cell, as far as right
// and bottom (target pixels). Zoomed, they are scaled with the drawing (see
// TRenderOptions::zoom).
struct TGridLines
{
    int right = 0;
    int bottom = 0;
    int stepX = 1;
    int stepY = 1;

    friend bool operator==(const TGridLines&, const TGridLines&) = default;
};

// The cells drawn: firstCell at the target's top-left corner, then columns x rows of them
// (clipped to the target, whose pixels are view pixels at the drawing's zoom). Cells outside
// the map show tile 0. The target may start inside the first cell: offset view pixels of the
// zoomed drawing are left out above and left of it (each below the first cell's extent there),
// so that a view scrolled by single pixels, or any part of it, is drawn straight into place.
struct TRenderArea
{
    TRenderArea() = default;
    TRenderArea(QPoint firstCell, int columns, int rows, QPoint offset = {})
        : firstCell(firstCell), columns(columns), rows(rows), offset(offset)
    {
    }

    QPoint firstCell;
    int columns = 0;
    int rows = 0;
    QPoint offset;
};

struct TRenderOptions
{
    bool objects = true;
    // Lines ORed into the tiles; objects cover them.
    std::optional<TGridLines> grid;
    // Or: the tiles are ORed onto what the target already holds (at zoom 1 only; other zooms
    // copy them).
    TRasterOp tiles = TRasterOp::Copy;
    // From 1 up, the scale-1 drawing enlarged by whole pixels. Below 1, level pixel p falls on
    // view pixel floor(p x zoom) counted from level pixel 0, and each cell and object shows the
    // leading pixels of its reduced copy (see reducedImage) that fit its view pixels; the grid's
    // lines lie on the first view pixel of each step at 1/2 and are left off below. Pixels past
    // the area's cells are left alone (at zoom 1 objects may still reach into them).
    TZoom zoom;
    // Starts a new pass of the object pictures (their files are looked at again). Redraws of
    // parts of a view keep the pass of its last whole drawing: a pointer move costs no file
    // system calls, and a changed file shows at the next whole drawing.
    bool newPicturePass = true;
};

// Draws a rectangle of a level into an RGB32 image: the tiles of its cells, the grid's OR and
// the placed objects in list order over both, each object's picture copied without
// transparency. The one drawing code of the level view and of the command-line renderer.
class TLevelRenderer
{
public:
    // helpers: threads that draw bands of large images beside the caller; < 0 picks as many as
    // the machine has processors to spare.
    explicit TLevelRenderer(int helpers = -1);

    // Throws when an object picture cannot be read (and the object images have no failure
    // handler), once the tiles and the objects before that one are drawn.
    void draw(QImage& target, const TRenderSource& source, const TRenderArea& area,
              const TRenderOptions& options);

    // The tiles reduced for the zoom steps below 1, as the last drawing below 1 made them.
    const TReducedTiles& reducedTiles() const { return m_reducedTiles; }

    // The grid alone, ORed into image (which is black but for the lines it gets); the image
    // starts phase pixels into the grid's first step.
    static void orGridLines(QImage& image, const TGridLines& grid, QPoint phase = {});

private:
    struct DrawnObject
    {
        QPoint at;   // in target pixels
        int picture; // in m_pictures
        QRect rect;  // the part of the picture that shows the object
    };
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
    };
    struct SlotScratch
    {
        std::vector<int> tileOf;
        std::vector<const std::uint32_t*> sources;
        QImage target; // the target's pixels, for this slot alone
    };

    // size: the target's extent in level pixels.
    void collectObjects(QSize size, const TRenderSource& source, QPoint origin);
    void drawTiles(QImage& target, const TRenderSource& source, const TRenderArea& area,
                   const TRenderOptions& options);
    // Band b holds target rows from b * bandHeight - skipped on.
    void placeObjectsInBands(int bands, int bandHeight, int skipped, int height);
    // Where and how an object is drawn: target rows of width pixels, stride apart.
    struct Rows
    {
        std::uint32_t* bits;
        qsizetype stride;
        int width;
        int height;
    };
    void drawObject(QImage& target, const Rows& rows, const DrawnObject& object, int top,
                    int bottom) const;
    void updateTileSources(const TTileSet& tiles);

    // ZoomedDrawing.cpp: the drawing at the other zooms.
    void drawEnlarged(QImage& target, const TRenderSource& source, const TRenderArea& area,
                      const TRenderOptions& options);
    void drawReduced(QImage& target, const TRenderSource& source, const TRenderArea& area,
                     const TRenderOptions& options);

    TBandWorkers m_workers;
    TileSources m_tileSources;
    std::vector<SlotScratch> m_scratch;
    // The objects of the current drawing in list order, and for each band of cell rows the
    // ones that reach into it: each band gets its objects while its rows are still in the cache.
    std::vector<DrawnObject> m_objects;
    // The distinct pictures the objects of the current drawing show.
    std::vector<QImage> m_pictures;
    // For each picture its first pixel, its row stride and whether it covers its objects'
    // rectangle: one that does not is partly black.
    struct PictureRows
    {
        const std::uint32_t* bits;
        qsizetype stride;
        QSize size;
    };
    std::vector<PictureRows> m_pictureRows;
    QHash<qint64, int> m_pictureOf; // by cache key
    struct TypePicture
    {
        int picture;
        QRect rect;
    };
    QHash<std::int32_t, TypePicture> m_typePicture; // of this drawing
    std::vector<int> m_found;
    std::vector<int> m_bandFirst;
    std::vector<DrawnObject> m_bandObjects;
    std::vector<int> m_bandNext;
    std::vector<std::pair<int, int>> m_bandSpans;
    // Zoomed drawings: the scale-1 drawing that is enlarged, the reduced tiles and pictures,
    // and where each column and row of cells starts in the target.
    QImage m_scaleOne;
    TReducedTiles m_reducedTiles;
    TReducedPictures m_reducedPictures;
    std::vector<int> m_columnStart;
    std::vector<int> m_rowStart;
    // A row of tile 0s, for the cells past the map's edges.
    std::vector<std::uint8_t> m_tileZeros;
};
