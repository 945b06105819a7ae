// The level's drawing at the zooms other than 1: enlarged from the scale-1 drawing, or reduced
// from the tiles and pictures reduced beforehand.
#include "LevelDocument.h"
#include "LevelRenderer.h"
#include "ObjectImage.h"
#include "Raster.h"
#include "TileRows.h"
#include "TileSet.h"
#include "ZoomRows.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>

namespace {

constexpr std::uint32_t Blue = 0xff0000ffu;
// As for the scale-1 drawing: from about this size on, helpers draw bands beside the caller.
constexpr qsizetype SpreadBytes = 2 * 1024 * 1024;
// Scale-1 rows enlarged in one band.
constexpr int EnlargedBand = 16;

int ceilDiv(qint64 a, int b)
{
    return int((a + b - 1) / b);
}

// Where each of count steps of step level pixels from origin starts in a target of limit view
// pixels that begins skip view pixels after origin, and where the last one ends: as many as
// start inside it, plus that end. The first may start before the target (negative).
void viewStarts(std::vector<int>& starts, TZoom zoom, qint64 origin, int step, int count, int limit,
                int skip = 0)
{
    starts.clear();
    const qint64 first = zoom.toView(origin) + skip;
    for (int i = 0; i <= count; ++i) {
        const qint64 at = zoom.toView(origin + qint64(i) * step) - first;
        starts.push_back(int(std::min<qint64>(at, limit)));
        if (at >= limit)
            break;
    }
}

} // namespace

void TLevelRenderer::drawEnlarged(QImage& target, const TRenderSource& source,
                                  const TRenderArea& area, const TRenderOptions& options)
{
    const int f = options.zoom.factor();
    const TTileMetrics m = source.tiles.metrics();
    // The offset in scale-1 pixels, and how far into that pixel's square the target starts.
    const int offsetX = std::clamp(area.offset.x(), 0, m.TileWidth * f - 1);
    const int offsetY = std::clamp(area.offset.y(), 0, m.TileHeight * f - 1);
    const int sx = offsetX % f;
    const int sy = offsetY % f;
    const int width = int(std::min<qint64>(
        target.width(), qint64(std::max(area.columns, 0)) * m.TileWidth * f - offsetX));
    const int height = int(std::min<qint64>(
        target.height(), qint64(std::max(area.rows, 0)) * m.TileHeight * f - offsetY));
    if (width <= 0 || height <= 0)
        return;
    const QSize scaleOneSize(ceilDiv(width + sx, f), ceilDiv(height + sy, f));
    if (m_scaleOne.size() != scaleOneSize)
        m_scaleOne = QImage(scaleOneSize, QImage::Format_RGB32);
    TRenderOptions scaleOne = options;
    scaleOne.zoom = TZoom();
    scaleOne.tiles = TRasterOp::Copy;
    if (scaleOne.grid) {
        scaleOne.grid->right = ceilDiv(std::max(scaleOne.grid->right, 0) + sx, f);
        scaleOne.grid->bottom = ceilDiv(std::max(scaleOne.grid->bottom, 0) + sy, f);
    }
    TRenderArea scaleOneArea = area;
    scaleOneArea.offset = QPoint(offsetX / f, offsetY / f);
    // A picture that cannot be read: what was drawn before it is still shown.
    std::exception_ptr failure;
    try {
        draw(m_scaleOne, source, scaleOneArea, scaleOne);
    } catch (...) {
        failure = std::current_exception();
    }

    const QImage& from = m_scaleOne;
    uchar* bits = target.bits();
    const qsizetype bytesPerLine = target.bytesPerLine();
    const int bands = ceilDiv(scaleOneSize.height(), EnlargedBand);
    const auto enlargeBand = [&](int band, int) {
        const int last = std::min((band + 1) * EnlargedBand, scaleOneSize.height());
        for (int row = band * EnlargedBand; row < last; ++row) {
            // The target rows this scale-1 row becomes; the first may be cut by the offset.
            const int top = std::max(row * f - sy, 0);
            const int bottom = std::min((row + 1) * f - sy, height);
            if (top >= bottom)
                continue;
            const auto* in = reinterpret_cast<const std::uint32_t*>(from.constScanLine(row));
            auto* out = reinterpret_cast<std::uint32_t*>(bits + qsizetype(top) * bytesPerLine);
            enlargeRow(out, in, width, f, sx);
            // The library's copy of whole rows measured slower than plain moves here.
            copyPixelRows(out + bytesPerLine / qsizetype(sizeof(std::uint32_t)),
                          bytesPerLine / qsizetype(sizeof(std::uint32_t)), out, 0, width,
                          bottom - top - 1);
        }
    };
    m_workers.run(bands, enlargeBand,
                  qsizetype(height) * width * qsizetype(sizeof(std::uint32_t)) >= SpreadBytes);
    if (failure)
        std::rethrow_exception(failure);
}

void TLevelRenderer::drawReduced(QImage& target, const TRenderSource& source,
                                 const TRenderArea& area, const TRenderOptions& options)
{
    const TZoom zoom = options.zoom;
    const TTileMetrics m = source.tiles.metrics();
    m_reducedTiles.update(source.tiles);
    const TReducedTiles& reduced = m_reducedTiles;
    const qsizetype stride = reduced.stride(zoom);
    const int width = target.width();
    const int height = target.height();
    const qint64 originX = qint64(area.firstCell.x()) * m.TileWidth;
    const qint64 originY = qint64(area.firstCell.y()) * m.TileHeight;
    // The offset stays inside the first cell's view pixels.
    const int offsetX = std::clamp<qint64>(
        area.offset.x(), 0,
        std::max<qint64>(zoom.toView(originX + m.TileWidth) - zoom.toView(originX) - 1, 0));
    const int offsetY = std::clamp<qint64>(
        area.offset.y(), 0,
        std::max<qint64>(zoom.toView(originY + m.TileHeight) - zoom.toView(originY) - 1, 0));
    viewStarts(m_columnStart, zoom, originX, m.TileWidth, std::max(area.columns, 0), width,
               offsetX);
    viewStarts(m_rowStart, zoom, originY, m.TileHeight, std::max(area.rows, 0), height, offsetY);
    const int columns = int(m_columnStart.size()) - 1;
    const int rows = int(m_rowStart.size()) - 1;

    m_objects.clear();
    m_pictures.clear();
    m_pictureOf.clear();
    std::exception_ptr failure;
    // The level pixels of the target's first view pixel.
    const qint64 firstX = zoom.toLevel(zoom.toView(originX) + offsetX);
    const qint64 firstY = zoom.toLevel(zoom.toView(originY) + offsetY);
    if (options.objects) {
        const QSize levelSize(int(zoom.toLevel(zoom.toView(firstX) + width) - firstX),
                              int(zoom.toLevel(zoom.toView(firstY) + height) - firstY));
        try {
            collectObjects(levelSize, source, QPoint(int(firstX), int(firstY)));
        } catch (...) {
            failure = std::current_exception();
        }
    }

    // Tiles, one band for each row of cells. Cells of a width that the zoom divides are all as
    // wide as a reduced tile, save one cut by the target's edge or by the offset.
    const int tileWidth = reduced.tileSize(zoom).width();
    const bool evenColumns = m.TileWidth % zoom.divisor() == 0;
    const int firstWhole = columns > 0 && m_columnStart[0] < 0 ? 1 : 0;
    int wholeColumns = 0;
    while (evenColumns && firstWhole + wholeColumns < columns &&
           m_columnStart[std::size_t(firstWhole + wholeColumns) + 1] -
                   m_columnStart[std::size_t(firstWhole + wholeColumns)] ==
               tileWidth)
        ++wholeColumns;
    const int wholeLeft = columns > firstWhole ? m_columnStart[std::size_t(firstWhole)] : 0;
    m_scratch.resize(std::size_t(m_workers.slotCount()));
    for (SlotScratch& scratch : m_scratch)
        scratch.sources.resize(std::size_t(std::max(columns, 0)));
    uchar* bits = target.bits();
    const qsizetype bytesPerLine = target.bytesPerLine();
    const TTileMap& map = source.document.Map();
    const std::array<const std::uint32_t*, 256>& tilePixels = reduced.tileTable(zoom);
    // Where every cell is n x n view pixels (n 1, 2 or 4), whole rows of cells are drawn at
    // once from the packed tiles, row by row, and at one pixel per cell from the cells' colours
    // where given.
    const std::uint32_t* squareTiles = reduced.packedTiles(zoom);
    const bool squareCells =
        squareTiles && m.TileWidth == m.TileHeight && m.TileWidth % zoom.divisor() == 0;
    const int n = squareCells ? tileWidth : 0;
    if (n && m_tileZeros.size() < std::size_t(std::max(columns, 0)))
        m_tileZeros.resize(std::size_t(columns)); // tile 0 in every cell
    const QImage* colours =
        n == 1 && source.cellColours && source.cellColours->size() == QSize(MapColumns, MapRows)
            ? source.cellColours
            : nullptr;
    const auto drawBand = [&](int r, int slot) {
        const std::uint32_t** sources = m_scratch[std::size_t(slot)].sources.data();
        const int row = area.firstCell.y() + r;
        const std::uint8_t* cells = row >= 0 && row < MapRows ? map.row(row) : nullptr;
        const int top = m_rowStart[std::size_t(r)]; // may lie above the target
        const int bottom = m_rowStart[std::size_t(r) + 1];
        const bool wholeRows = n && top >= 0 && bottom == top + n;
        if (wholeRows) {
            // The whole columns that show the map, and those of tile 0 on either side.
            const int first = area.firstCell.x();
            const int from = firstWhole;
            const int to = firstWhole + wholeColumns;
            const int inFrom = cells ? std::clamp(-first, from, to) : to;
            const int inTo = cells ? std::clamp(MapColumns - first, inFrom, to) : to;
            std::uint32_t* lines[4];
            const auto at = [&](int c) {
                for (int y = 0; y < n; ++y)
                    lines[y] = reinterpret_cast<std::uint32_t*>(bits + (top + y) * bytesPerLine) +
                               m_columnStart[std::size_t(c)];
                return lines;
            };
            // Tile 0 past the map's edges; a view pixel of it is one colour where a cell is one.
            const auto outside = [&](int c, int count) {
                if (n == 1)
                    fillPixels(at(c)[0], squareTiles[0], count);
                else
                    copyCellRows(at(c), m_tileZeros.data(), count, squareTiles, n);
            };
            outside(from, inFrom - from);
            if (colours) {
                const auto* shown =
                    reinterpret_cast<const std::uint32_t*>(colours->constScanLine(row));
                copyPixelRows(at(inFrom)[0], 0, shown + first + inFrom, 0, inTo - inFrom, 1);
            } else if (inTo > inFrom) {
                copyCellRows(at(inFrom), cells + first + inFrom, inTo - inFrom, squareTiles, n);
            }
            outside(inTo, to - inTo);
        }
        // The cells cut by the offset or the target's edge, or all of them elsewhere; after the
        // first, the whole columns between are drawn already.
        const int cutFrom = wholeRows ? firstWhole + wholeColumns : 0;
        if (wholeRows && cutFrom == columns && firstWhole == 0)
            return;
        for (int c = 0; c < columns; c = c == 0 && cutFrom > 1 ? cutFrom : c + 1) {
            const int column = area.firstCell.x() + c;
            const int tile = cells && column >= 0 && column < MapColumns ? cells[column] : 0;
            sources[c] = tilePixels[std::size_t(tile)];
        }
        for (int y = std::max(top, 0); y < bottom; ++y) {
            auto* line = reinterpret_cast<std::uint32_t*>(bits + y * bytesPerLine);
            const qsizetype offset = (y - top) * stride;
            if (firstWhole) {
                const int skip = -m_columnStart[0];
                std::memcpy(line, sources[0] + offset + skip,
                            std::size_t(m_columnStart[1]) * sizeof(std::uint32_t));
            }
            // Whole rows of cells have their whole columns drawn above.
            std::uint32_t* whole = line + wholeLeft;
            const std::uint32_t** wholeSources = sources + firstWhole;
            if (!wholeRows && tileWidth == 1) {
                for (int c = 0; c < wholeColumns; ++c)
                    whole[c] = wholeSources[c][offset];
            } else if (!wholeRows && tileWidth == 2) {
                for (int c = 0; c < wholeColumns; ++c) {
                    whole[2 * c] = wholeSources[c][offset];
                    whole[2 * c + 1] = wholeSources[c][offset + 1];
                }
            } else if (!wholeRows) {
                copyTileRow(whole, wholeSources, offset, wholeColumns, tileWidth, TGridRow::None);
            }
            for (int c = firstWhole + wholeColumns; c < columns; ++c) {
                const int left = m_columnStart[std::size_t(c)];
                const int skip = std::max(-left, 0);
                std::memcpy(line + left + skip, sources[c] + offset + skip,
                            std::size_t(m_columnStart[std::size_t(c) + 1] - left - skip) *
                                sizeof(std::uint32_t));
            }
        }
    };
    m_workers.run(rows, drawBand,
                  qsizetype(height) * width * qsizetype(sizeof(std::uint32_t)) >= SpreadBytes);

    // The grid at 1/2: its lines on the first view pixel of each step, ORed in as at scale 1.
    if (options.grid && zoom == TZoom::fromExponent(-1)) {
        const TGridLines& grid = *options.grid;
        const int right = std::clamp(grid.right, 0, width);
        const int bottom = std::clamp(grid.bottom, 0, height);
        std::vector<int> lineColumns;
        std::vector<int> lineRows;
        // Enough steps to reach the edge, which ends each list and is no line.
        viewStarts(lineColumns, zoom, originX, std::max(grid.stepX, 1), 2 * (right + offsetX) + 1,
                   right, offsetX);
        viewStarts(lineRows, zoom, originY, std::max(grid.stepY, 1), 2 * (bottom + offsetY) + 1,
                   bottom, offsetY);
        lineColumns.pop_back();
        lineRows.pop_back();
        std::erase_if(lineColumns, [](int x) { return x < 0; });
        std::erase_if(lineRows, [](int y) { return y < 0; });
        std::size_t nextRow = 0;
        for (int y = 0; y < bottom; ++y) {
            auto* line = reinterpret_cast<std::uint32_t*>(bits + y * bytesPerLine);
            bool lineRow = false;
            for (; nextRow < lineRows.size() && lineRows[nextRow] <= y; ++nextRow)
                lineRow = true;
            if (lineRow) {
                for (int x = 0; x < right; ++x)
                    line[x] |= Blue;
            } else {
                for (int x : lineColumns)
                    line[x] |= Blue;
            }
        }
    }

    // Objects in list order over both, from their reduced pictures.
    const qint64 viewLeft = zoom.toView(originX) + offsetX;
    const qint64 viewTop = zoom.toView(originY) + offsetY;
    for (const DrawnObject& object : m_objects) {
        const qint64 x = firstX + object.at.x();
        const qint64 y = firstY + object.at.y();
        const QRect shown(QPoint(int(zoom.toView(x) - viewLeft), int(zoom.toView(y) - viewTop)),
                          QSize(int(zoom.toView(x + object.rect.width()) - zoom.toView(x)),
                                int(zoom.toView(y + object.rect.height()) - zoom.toView(y))));
        if (shown.isEmpty())
            continue;
        const QImage& picture =
            m_reducedPictures.reduced(m_pictures[std::size_t(object.picture)], object.rect, zoom);
        copyPixels(target, shown.topLeft(), picture, QRect(QPoint(0, 0), shown.size()),
                   TRasterOp::Copy);
    }
    m_objects.clear();
    m_pictures.clear();
    m_pictureOf.clear();
    m_reducedPictures.endDrawing();
    if (failure)
        std::rethrow_exception(failure);
}
