// The level's drawing at the zooms other than 1: enlarged from the scale-1 drawing, or reduced
// from the tiles and pictures reduced beforehand.
#include "LevelDocument.h"
#include "LevelRenderer.h"
#include "ObjectImage.h"
#include "TileRows.h"
#include "TileSet.h"

#include <algorithm>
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
// pixels, and where the last one ends: as many as start inside it, plus that end.
void viewStarts(std::vector<int>& starts, TZoom zoom, qint64 origin, int step, int count, int limit)
{
    starts.clear();
    const qint64 first = zoom.toView(origin);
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
    const int width =
        int(std::min<qint64>(target.width(), qint64(std::max(area.columns, 0)) * m.TileWidth * f));
    const int height =
        int(std::min<qint64>(target.height(), qint64(std::max(area.rows, 0)) * m.TileHeight * f));
    if (width <= 0 || height <= 0)
        return;
    const QSize scaleOneSize(ceilDiv(width, f), ceilDiv(height, f));
    if (m_scaleOne.size() != scaleOneSize)
        m_scaleOne = QImage(scaleOneSize, QImage::Format_RGB32);
    TRenderOptions scaleOne = options;
    scaleOne.zoom = TZoom();
    scaleOne.tiles = TRasterOp::Copy;
    if (scaleOne.grid) {
        scaleOne.grid->right = ceilDiv(std::max(scaleOne.grid->right, 0), f);
        scaleOne.grid->bottom = ceilDiv(std::max(scaleOne.grid->bottom, 0), f);
    }
    // A picture that cannot be read: what was drawn before it is still shown.
    std::exception_ptr failure;
    try {
        draw(m_scaleOne, source, area, scaleOne);
    } catch (...) {
        failure = std::current_exception();
    }

    const QImage& from = m_scaleOne;
    uchar* bits = target.bits();
    const qsizetype bytesPerLine = target.bytesPerLine();
    const int bands = ceilDiv(scaleOneSize.height(), EnlargedBand);
    const auto enlargeBand = [&](int band, int) {
        const int last = std::min((band + 1) * EnlargedBand, scaleOneSize.height());
        for (int sy = band * EnlargedBand; sy < last; ++sy) {
            const auto* in = reinterpret_cast<const std::uint32_t*>(from.constScanLine(sy));
            auto* out = reinterpret_cast<std::uint32_t*>(bits + qsizetype(sy) * f * bytesPerLine);
            const int whole = width / f;
            for (int sx = 0; sx < whole; ++sx)
                std::fill_n(out + qsizetype(sx) * f, f, in[sx]);
            std::fill(out + qsizetype(whole) * f, out + width,
                      in[std::min(whole, from.width() - 1)]);
            for (int y = sy * f + 1; y < std::min((sy + 1) * f, height); ++y)
                std::memcpy(bits + y * bytesPerLine, out,
                            std::size_t(width) * sizeof(std::uint32_t));
        }
    };
    m_workers.run(bands, enlargeBand, qsizetype(height) * bytesPerLine >= SpreadBytes);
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
    viewStarts(m_columnStart, zoom, originX, m.TileWidth, std::max(area.columns, 0), width);
    viewStarts(m_rowStart, zoom, originY, m.TileHeight, std::max(area.rows, 0), height);
    const int columns = int(m_columnStart.size()) - 1;
    const int rows = int(m_rowStart.size()) - 1;

    m_objects.clear();
    m_pictures.clear();
    m_pictureOf.clear();
    std::exception_ptr failure;
    if (options.objects) {
        const QSize levelSize(int(zoom.toLevel(zoom.toView(originX) + width) - originX),
                              int(zoom.toLevel(zoom.toView(originY) + height) - originY));
        try {
            collectObjects(levelSize, source, QPoint(int(originX), int(originY)));
        } catch (...) {
            failure = std::current_exception();
        }
    }

    // Tiles, one band for each row of cells. Cells of a width that the zoom divides are all as
    // wide as a reduced tile, save one cut by the target's edge.
    const int tileWidth = reduced.tileSize(zoom).width();
    const bool evenColumns = m.TileWidth % zoom.divisor() == 0;
    int wholeColumns = 0;
    while (evenColumns && wholeColumns < columns &&
           m_columnStart[std::size_t(wholeColumns) + 1] -
                   m_columnStart[std::size_t(wholeColumns)] ==
               tileWidth)
        ++wholeColumns;
    m_scratch.resize(std::size_t(m_workers.slotCount()));
    for (SlotScratch& scratch : m_scratch)
        scratch.sources.resize(std::size_t(std::max(columns, 0)));
    uchar* bits = target.bits();
    const qsizetype bytesPerLine = target.bytesPerLine();
    const TTileMap& map = source.document.Map();
    const auto drawBand = [&](int r, int slot) {
        const std::uint32_t** sources = m_scratch[std::size_t(slot)].sources.data();
        const int row = area.firstCell.y() + r;
        const std::uint8_t* cells = row >= 0 && row < MapRows ? map.row(row) : nullptr;
        for (int c = 0; c < columns; ++c) {
            const int column = area.firstCell.x() + c;
            const int tile = cells && column >= 0 && column < MapColumns ? cells[column] : 0;
            sources[c] = reduced.tilePixels(tile, zoom);
        }
        const int top = m_rowStart[std::size_t(r)];
        for (int y = top; y < m_rowStart[std::size_t(r) + 1]; ++y) {
            auto* line = reinterpret_cast<std::uint32_t*>(bits + y * bytesPerLine);
            const qsizetype offset = (y - top) * stride;
            if (tileWidth == 1) {
                for (int c = 0; c < wholeColumns; ++c)
                    line[c] = sources[c][offset];
            } else if (tileWidth == 2) {
                for (int c = 0; c < wholeColumns; ++c) {
                    line[2 * c] = sources[c][offset];
                    line[2 * c + 1] = sources[c][offset + 1];
                }
            } else {
                copyTileRow(line, sources, offset, wholeColumns, tileWidth, TGridRow::None);
            }
            for (int c = wholeColumns; c < columns; ++c) {
                const int left = m_columnStart[std::size_t(c)];
                std::memcpy(line + left, sources[c] + offset,
                            std::size_t(m_columnStart[std::size_t(c) + 1] - left) *
                                sizeof(std::uint32_t));
            }
        }
    };
    m_workers.run(rows, drawBand, qsizetype(height) * bytesPerLine >= SpreadBytes);

    // The grid at 1/2: its lines on the first view pixel of each step, ORed in as at scale 1.
    if (options.grid && zoom == TZoom::fromExponent(-1)) {
        const TGridLines& grid = *options.grid;
        const int right = std::clamp(grid.right, 0, width);
        const int bottom = std::clamp(grid.bottom, 0, height);
        std::vector<int> lineColumns;
        std::vector<int> lineRows;
        // Enough steps to reach the edge, which ends each list and is no line.
        viewStarts(lineColumns, zoom, originX, std::max(grid.stepX, 1), 2 * right + 1, right);
        viewStarts(lineRows, zoom, originY, std::max(grid.stepY, 1), 2 * bottom + 1, bottom);
        lineColumns.pop_back();
        lineRows.pop_back();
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
    for (const DrawnObject& object : m_objects) {
        const qint64 x = originX + object.at.x();
        const qint64 y = originY + object.at.y();
        const QRect shown(QPoint(int(zoom.toView(x) - zoom.toView(originX)),
                                 int(zoom.toView(y) - zoom.toView(originY))),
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
