#include "LevelRenderer.h"

#include "Divider.h"
#include "LevelDocument.h"
#include "ObjectImage.h"
#include "ObjectIndex.h"
#include "TileRows.h"
#include "TileSet.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

constexpr std::uint32_t Black = 0xff000000u;
constexpr std::uint32_t Blue = 0xff0000ffu;
// From about this many drawn bytes on (a part of a wider surface counts its own pixels, not the
// surface's rows), the drawing no longer fits a processor's own cache and is drawn faster by
// more than one; below it, waking a helper costs more than it saves.
constexpr qsizetype SpreadBytes = 2 * 1024 * 1024;

} // namespace

TLevelRenderer::TLevelRenderer(int helpers) : m_workers(helpers) {}

void TLevelRenderer::draw(QImage& target, const TRenderSource& source, const TRenderArea& area,
                          const TRenderOptions& options)
{
    if (target.isNull())
        return;
    if (options.newPicturePass)
        source.objects.beginPass();
    if (options.zoom.exponent() > 0)
        return drawEnlarged(target, source, area, options);
    if (options.zoom.exponent() < 0)
        return drawReduced(target, source, area, options);
    const TTileMetrics m = source.tiles.metrics();
    const QPoint origin =
        QPoint(area.firstCell.x() * m.TileWidth, area.firstCell.y() * m.TileHeight) +
        QPoint(std::clamp(area.offset.x(), 0, m.TileWidth - 1),
               std::clamp(area.offset.y(), 0, m.TileHeight - 1));
    m_objects.clear();
    m_pictures.clear();
    m_pictureRows.clear();
    m_pictureOf.clear();
    // A picture that cannot be read ends the objects there; its error follows once the tiles
    // and the objects before it are drawn.
    std::exception_ptr failure;
    if (options.objects) {
        try {
            collectObjects(target.size(), source, origin);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    drawTiles(target, source, area, options);
    m_objects.clear();
    m_pictures.clear();
    m_pictureRows.clear();
    m_pictureOf.clear();
    if (failure)
        std::rethrow_exception(failure);
}

void TLevelRenderer::drawTiles(QImage& surface, const TRenderSource& source,
                               const TRenderArea& area, const TRenderOptions& options)
{
    const TTileSet& tiles = source.tiles;
    const TTileMetrics m = tiles.metrics();
    const int tw = m.TileWidth;
    const int th = m.TileHeight;
    const QImage& bitmap = tiles.TileBitmap;
    const TRasterOp mode = options.tiles;

    updateTileSources(tiles);
    const TileSources& t = m_tileSources;

    const int width = surface.width();
    const int height = surface.height();
    // The target starts ox, oy pixels into the first cell: its first column and row of cells
    // show only their last pixels.
    const int ox = std::clamp(area.offset.x(), 0, tw - 1);
    const int oy = std::clamp(area.offset.y(), 0, th - 1);
    const int drawnColumns = std::max(0, std::min(area.columns, (width + ox + tw - 1) / tw));
    const int drawnRows = std::max(0, std::min(area.rows, (height + oy + th - 1) / th));
    // Pixels of the partly shown first column, then whole columns, then the part of the next.
    const int lead = ox > 0 && drawnColumns > 0 ? std::min(tw - ox, width) : 0;
    const int firstWhole = ox > 0 ? 1 : 0;
    const int wholeColumns = std::max(0, std::min(drawnColumns - firstWhole, (width - lead) / tw));
    const int lastColumn = firstWhole + wholeColumns;
    const int lastSpan =
        drawnColumns > lastColumn ? std::min(width - lead - wholeColumns * tw, tw) : 0;
    uchar* bits = surface.bits();
    const qsizetype bytesPerLine = surface.bytesPerLine();
    // A grid of the tile spacing that covers the image is drawn along with the tiles.
    const bool gridWithTiles = options.grid && mode == TRasterOp::Copy &&
                               options.grid->stepX == tw && options.grid->stepY == th &&
                               options.grid->right >= width && options.grid->bottom >= height;
    // Grid lines that are not drawn with the tiles are ORed in afterwards, and objects must
    // still cover them.
    const bool gridAfterTiles = options.grid && !gridWithTiles;
    // Objects are drawn band by band when the bands cover the whole image.
    const bool objectsInBands =
        !m_objects.empty() && drawnRows * th - oy >= height && !gridAfterTiles;
    if (objectsInBands)
        placeObjectsInBands(drawnRows, th, oy, height);

    // Each band of one cell row is drawn on its own, possibly on another thread, through its
    // slot's scratch and its own image over the target's pixels.
    m_scratch.resize(std::size_t(m_workers.slotCount()));
    for (SlotScratch& scratch : m_scratch) {
        scratch.tileOf.resize(std::size_t(drawnColumns));
        scratch.sources.resize(scratch.tileOf.size());
        if (scratch.target.constBits() != bits || scratch.target.size() != surface.size() ||
            scratch.target.bytesPerLine() != bytesPerLine)
            scratch.target = QImage(bits, width, height, bytesPerLine, QImage::Format_RGB32);
    }
    const TTileMap& map = source.document.Map();
    const auto drawBand = [&](int r, int slot) {
        SlotScratch& scratch = m_scratch[std::size_t(slot)];
        QImage& target = scratch.target;
        std::vector<int>& tileOf = scratch.tileOf;
        const std::uint32_t** sources = scratch.sources.data();
        const int row = area.firstCell.y() + r;
        const bool rowInMap = row >= 0 && row < MapRows;
        const std::uint8_t* cells = rowInMap ? map.row(row) : nullptr;
        bool anyCut = false;
        for (int col = 0; col < drawnColumns; ++col) {
            const int column = area.firstCell.x() + col;
            tileOf[col] = cells && column >= 0 && column < MapColumns ? cells[column] : 0;
            sources[col] = t.pixels[tileOf[col]];
            anyCut |= t.cut[tileOf[col]];
        }
        const int cellTop = r * th - oy; // may lie above the target
        const int top = std::max(cellTop, 0);
        const int bottom = std::min(cellTop + th, height);
        // Each row of the image is written once, left to right, from the tile rows of its cells.
        for (int y = top; y < bottom; ++y) {
            auto* line = reinterpret_cast<std::uint32_t*>(bits + y * bytesPerLine);
            const qsizetype offset = (y - cellTop) * t.stride;
            if (mode == TRasterOp::Or) {
                for (int col = 0; col < drawnColumns; ++col) {
                    const int left = col * tw - ox;
                    const std::uint32_t* pixels = sources[col] + offset;
                    for (int x = std::max(left, 0); x < std::min(left + tw, width); ++x)
                        line[x] |= pixels[x - left];
                }
                continue;
            }
            const TGridRow grid = !gridWithTiles ? TGridRow::None
                                  : y == cellTop ? TGridRow::Whole
                                                 : TGridRow::CellEdges;
            if (lead > 0) {
                std::memcpy(line, sources[0] + offset + ox,
                            std::size_t(lead) * sizeof(std::uint32_t));
                if (grid == TGridRow::Whole)
                    for (int x = 0; x < lead; ++x)
                        line[x] |= Blue;
            }
            copyTileRow(line + lead, sources + firstWhole, offset, wholeColumns, tw, grid);
            if (lastSpan > 0) {
                std::uint32_t* to = line + lead + wholeColumns * tw;
                std::memcpy(to, sources[lastColumn] + offset,
                            std::size_t(lastSpan) * sizeof(std::uint32_t));
                if (grid != TGridRow::None)
                    for (int x = 0; x < (grid == TGridRow::Whole ? lastSpan : 1); ++x)
                        to[x] |= Blue;
            }
        }
        for (int col = 0; anyCut && col < drawnColumns; ++col) {
            if (!t.cut[tileOf[col]])
                continue;
            const QPoint at(col * tw - ox, cellTop);
            copyPixels(target, at, bitmap, tiles.TileSourceRect(tileOf[col]), mode,
                       QRect(0, top, width, bottom - top));
            if (gridWithTiles) // its lines, as the rest of the row got them
                for (int y = top; y < bottom; ++y) {
                    auto* line = reinterpret_cast<std::uint32_t*>(bits + y * bytesPerLine);
                    for (int x = std::max(at.x(), 0); x < std::min(at.x() + tw, width); ++x)
                        if (y == cellTop || x == at.x())
                            line[x] |= Blue;
                }
        }
        if (objectsInBands) {
            const Rows rows{reinterpret_cast<std::uint32_t*>(bits),
                            bytesPerLine / qsizetype(sizeof(std::uint32_t)), width, height};
            for (int k = m_bandFirst[std::size_t(r)]; k < m_bandFirst[std::size_t(r) + 1]; ++k)
                drawObject(target, rows, m_bandObjects[std::size_t(k)], top, bottom);
        }
    };
    m_workers.run(drawnRows, drawBand,
                  qsizetype(height) * width * qsizetype(sizeof(std::uint32_t)) >= SpreadBytes);
    if (gridAfterTiles)
        orGridLines(surface, *options.grid, QPoint(ox, oy));
    if (!objectsInBands) {
        const Rows rows{reinterpret_cast<std::uint32_t*>(bits),
                        bytesPerLine / qsizetype(sizeof(std::uint32_t)), width, height};
        for (const DrawnObject& object : m_objects)
            drawObject(surface, rows, object, 0, height);
    }
}

// Kept while the bitmap and the metrics stay. A tile outside the bitmap reads a black tile; one
// cut by the bitmap's edge is drawn from it first and then the slow way.
void TLevelRenderer::updateTileSources(const TTileSet& tiles)
{
    const QImage& bitmap = tiles.TileBitmap;
    const TTileMetrics m = tiles.metrics();
    TileSources& t = m_tileSources;
    if (t.valid && t.bitmapKey == bitmap.cacheKey() && t.metrics == m)
        return;
    t.stride =
        bitmap.isNull() ? m.TileWidth : bitmap.bytesPerLine() / qsizetype(sizeof(std::uint32_t));
    t.black.clear();
    for (int n = 0; n < 256; ++n) {
        const QRect rect((n % m.TilesPerRow) * m.TileWidth, (n / m.TilesPerRow) * m.TileHeight,
                         m.TileWidth, m.TileHeight);
        t.cut[n] = false;
        if (bitmap.rect().contains(rect)) {
            t.pixels[n] = reinterpret_cast<const std::uint32_t*>(bitmap.constScanLine(rect.top())) +
                          rect.left();
            continue;
        }
        if (t.black.empty())
            t.black.assign(std::size_t((m.TileHeight - 1) * t.stride + m.TileWidth), Black);
        t.pixels[n] = t.black.data();
        t.cut[n] = bitmap.rect().intersects(rect);
    }
    t.bitmapKey = bitmap.cacheKey();
    t.metrics = m;
    t.valid = true;
}

// Only the lines are touched: the same as ORing in an image that is black but for them.
void TLevelRenderer::orGridLines(QImage& image, const TGridLines& grid, QPoint phase)
{
    const int right = std::min(grid.right, image.width());
    const int bottom = std::min(grid.bottom, image.height());
    const int stepX = std::max(grid.stepX, 1);
    const int stepY = std::max(grid.stepY, 1);
    // The first line at or right of the image's left edge.
    const int firstX = (stepX - phase.x() % stepX) % stepX;
    for (int y = 0; y < bottom; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        if ((y + phase.y()) % stepY == 0) {
            for (int x = 0; x < right; ++x)
                line[x] |= Blue;
        } else {
            for (int x = firstX; x < right; x += stepX)
                line[x] |= Blue;
        }
    }
}

// The objects the drawing meets, in list order; only their pictures are looked up.
void TLevelRenderer::collectObjects(QSize size, const TRenderSource& source, QPoint origin)
{
    m_objects.clear();
    m_pictures.clear();
    m_pictureRows.clear();
    m_pictureOf.clear();
    const TLevelDocument& document = source.document;
    if (document.ObjectListCount() == 0)
        return;
    // An object whose corner lies on the right or bottom edge shows nothing, and still its
    // picture is read, as an object one pixel further is not.
    const QRect area(origin, size + QSize(1, 1));
    m_found.clear();
    if (source.index) {
        source.index->objectsMeeting(area, m_found);
    } else {
        for (int i = 0; i < document.ObjectListCount(); ++i) {
            const TLevelObject& object = document.ObjectAt(i);
            const QSize drawn = source.objects.objectSize(object.Type);
            const qint64 x = object.X, y = object.Y;
            if (!drawn.isEmpty() && x < qint64(area.x()) + area.width() &&
                x + drawn.width() > area.x() && y < qint64(area.y()) + area.height() &&
                y + drawn.height() > area.y())
                m_found.push_back(i);
        }
    }
    if (m_found.empty())
        return;
    m_typePicture.clear();
    // Levels use a few types many times over: the last ones met are at hand without hashing.
    struct Recent
    {
        std::int32_t type = 0;
        bool known = false;
        TypePicture picture;
    };
    std::array<Recent, 64> recent{};
    QImage picture;
    for (const int i : m_found) {
        const TLevelObject& object = document.ObjectAt(i);
        Recent& slot = recent[std::uint32_t(object.Type) % recent.size()];
        if (slot.known && slot.type == object.Type) {
            if (!slot.picture.rect.isEmpty())
                m_objects.push_back({QPoint(object.X - origin.x(), object.Y - origin.y()),
                                     slot.picture.picture, slot.picture.rect});
            continue;
        }
        auto type = m_typePicture.constFind(object.Type);
        if (type == m_typePicture.constEnd()) {
            const QRect rect = source.objects.RenderObjectImage(object.Type, picture);
            // Objects of one type share their picture, and so may types.
            const qint64 key = picture.cacheKey();
            auto found = m_pictureOf.constFind(key);
            if (found == m_pictureOf.constEnd()) {
                found = m_pictureOf.insert(key, int(m_pictures.size()));
                m_pictures.push_back(picture);
                const QImage& kept = m_pictures.back();
                m_pictureRows.push_back({reinterpret_cast<const std::uint32_t*>(kept.constBits()),
                                         kept.bytesPerLine() / qsizetype(sizeof(std::uint32_t)),
                                         kept.size()});
            }
            type = m_typePicture.insert(object.Type, {*found, rect});
        }
        slot = {object.Type, true, *type};
        if (type->rect.isEmpty())
            continue;
        m_objects.push_back(
            {QPoint(object.X - origin.x(), object.Y - origin.y()), type->picture, type->rect});
    }
}

// For band b (rows b * bandHeight on), m_bandObjects[m_bandFirst[b]..m_bandFirst[b + 1]) are
// the objects reaching into it, in list order: copies, read in the order they are drawn.
void TLevelRenderer::placeObjectsInBands(int bands, int bandHeight, int skipped, int height)
{
    m_bandFirst.assign(std::size_t(bands) + 1, 0);
    // Each object's first and last band, worked out once for both passes.
    m_bandSpans.resize(m_objects.size());
    const TDivider band(std::uint32_t(std::max(bandHeight, 1)));
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        const DrawnObject& o = m_objects[i];
        const int first = int(band(std::uint32_t(std::max(o.at.y(), 0) + skipped)));
        const int bottom = std::min(o.at.y() + o.rect.height(), height);
        const int last =
            std::min(int(band(std::uint32_t(std::max(bottom - 1, 0) + skipped))), bands - 1);
        m_bandSpans[i] = {first, last};
        for (int b = first; b <= last; ++b)
            ++m_bandFirst[std::size_t(b) + 1];
    }
    for (int b = 0; b < bands; ++b)
        m_bandFirst[std::size_t(b) + 1] += m_bandFirst[std::size_t(b)];
    m_bandObjects.resize(std::size_t(m_bandFirst[std::size_t(bands)]));
    std::vector<int>& next = m_bandNext;
    next.assign(m_bandFirst.begin(), m_bandFirst.end() - 1);
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        const auto [first, last] = m_bandSpans[i];
        for (int b = first; b <= last; ++b)
            m_bandObjects[std::size_t(next[std::size_t(b)]++)] = m_objects[i];
    }
}

// Rows top..bottom of the target only, so that a band's objects stay within the band.
void TLevelRenderer::drawObject(QImage& target, const Rows& rows, const DrawnObject& object,
                                int top, int bottom) const
{
    const int left = std::max(object.at.x(), 0);
    const int right = std::min(object.at.x() + object.rect.width(), rows.width);
    const int first = std::max(object.at.y(), top);
    const int last = std::min(object.at.y() + object.rect.height(), std::min(bottom, rows.height));
    if (left >= right || first >= last)
        return;
    const PictureRows& picture = m_pictureRows[std::size_t(object.picture)];
    const int fromX = left - object.at.x() + object.rect.x();
    const int fromY = first - object.at.y() + object.rect.y();
    if (fromX < 0 || fromY < 0 || fromX + (right - left) > picture.size.width() ||
        fromY + (last - first) > picture.size.height()) { // partly black
        copyPixels(target, object.at, m_pictures[std::size_t(object.picture)], object.rect,
                   TRasterOp::Copy, QRect(0, top, rows.width, bottom - top));
        return;
    }
    copyPixelRows(rows.bits + qsizetype(first) * rows.stride + left, rows.stride,
                  picture.bits + qsizetype(fromY) * picture.stride + fromX, picture.stride,
                  right - left, last - first);
}
