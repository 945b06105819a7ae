#include "LevelView.h"

#include "LevelDocument.h"
#include "ObjectImage.h"
#include "Raster.h"
#include "SurfaceContext.h"
#include "TileRows.h"
#include "TileSet.h"

#include <QAction>
#include <QScrollBar>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t Black = 0xff000000u;
constexpr std::uint32_t Blue = 0xff0000ffu;
// From about this size on, a view no longer fits a processor's own cache and is drawn faster
// by more than one; below it, waking a helper costs more than it saves.
constexpr qsizetype SpreadBytes = 2 * 1024 * 1024;

} // namespace

TLevelView::TLevelView(TSurfaceContext& context, int drawingHelpers)
    : m_context(context), m_workers(drawingHelpers)
{
}

int TLevelView::scrollMaximum(int visible)
{
    // More than 1024 visible cells would ask for a negative maximum.
    return std::max(0, MapColumns - visible);
}

void TLevelView::PaintBoxPaint()
{
    TSurfaceContext& c = m_context;
    PaintBox* box = c.controls.paintBox;
    c.images.beginPass();

    const QRect clip = box->clipRect();
    const TTileMetrics m = c.tiles.metrics();
    const int columns = visibleCells(clip.width(), m.TileWidth);
    const int rows = visibleCells(clip.height(), m.TileHeight);

    // Lowering a maximum below the position moves the bar, whose change event redraws (nested);
    // this redraw then goes on with the lowered offsets.
    c.controls.bottomScrollBar->setMaximum(scrollMaximum(columns));
    c.controls.rightScrollBar->setMaximum(scrollMaximum(rows));
    c.state.ScrollX = c.controls.bottomScrollBar->value();
    c.state.ScrollY = c.controls.rightScrollBar->value();

    const bool grid = c.controls.viewGrid->isChecked();
    const bool wholeView = clip == box->surface().rect();
    if (grid && !wholeView) {
        copyPixels(box->surface(), clip.topLeft(), m_gridImage, clip, CopyMode::SrcCopy);
        box->setCopyMode(CopyMode::SrcPaint);
    }
    // An unreadable picture ends the objects there; its error follows once the tiles and the
    // objects before it are drawn.
    const std::exception_ptr failure = collectObjects(clip);
    // Over the whole view the grid copy and the OR of the tiles are done in one pass; the
    // objects, drawn with a plain copy, go with it too.
    drawTiles(columns, rows, grid && wholeView);
    box->setCopyMode(CopyMode::SrcCopy);
    m_objects.clear();
    m_pictures.clear();
    m_pictureOf.clear();
    box->surfaceChanged();
    if (failure)
        std::rethrow_exception(failure);
}

void TLevelView::drawTiles(int columns, int rows, bool fusedGrid)
{
    TSurfaceContext& c = m_context;
    PaintBox* box = c.controls.paintBox;
    QImage& surface = box->surface();
    if (surface.isNull())
        return;
    const CopyMode mode = box->copyMode();
    const TTileMetrics m = c.tiles.metrics();
    const int tw = m.TileWidth;
    const int th = m.TileHeight;
    const QImage& bitmap = c.tiles.TileBitmap;

    updateTileSources();
    const TileSources& t = m_tileSources;

    const int width = surface.width();
    const int height = surface.height();
    const int drawnColumns = std::min(columns, (width + tw - 1) / tw);
    const int drawnRows = std::min(rows, (height + th - 1) / th);
    const int wholeColumns = std::min(drawnColumns, width / tw);
    const int lastSpan = drawnColumns > wholeColumns ? width - wholeColumns * tw : 0;
    uchar* bits = surface.bits();
    const qsizetype bytesPerLine = surface.bytesPerLine();
    // A grid of the tile spacing that covers the view is drawn along with the tiles.
    const bool gridWithTiles = fusedGrid && m_grid.stepX == tw && m_grid.stepY == th &&
                               m_grid.right >= width && m_grid.bottom >= height;
    // Grid lines that are not drawn with the tiles are ORed in afterwards, and objects must
    // still cover them.
    const bool gridAfterTiles = fusedGrid && !gridWithTiles;
    // Objects are drawn band by band when the bands cover the whole view.
    const bool objectsInBands = !m_objects.empty() && drawnRows * th >= height && !gridAfterTiles;
    if (objectsInBands)
        placeObjectsInBands(drawnRows, th, height);

    // Each band of one cell row is drawn on its own, possibly on another thread, through its
    // slot's scratch and its own image over the surface's pixels.
    m_scratch.resize(std::size_t(m_workers.slotCount()));
    for (SlotScratch& scratch : m_scratch) {
        scratch.tileOf.resize(std::size_t(std::max(drawnColumns, 0)));
        scratch.sources.resize(scratch.tileOf.size());
        if (scratch.target.constBits() != bits || scratch.target.size() != surface.size() ||
            scratch.target.bytesPerLine() != bytesPerLine)
            scratch.target = QImage(bits, width, height, bytesPerLine, QImage::Format_RGB32);
    }
    const auto drawBand = [&](int r, int slot) {
        SlotScratch& scratch = m_scratch[std::size_t(slot)];
        QImage& target = scratch.target;
        std::vector<int>& tileOf = scratch.tileOf;
        const std::uint32_t** sources = scratch.sources.data();
        const int row = c.state.ScrollY + r;
        const bool rowInMap = row >= 0 && row < MapRows;
        const std::uint8_t* cells = rowInMap ? c.document.Map().row(row) : nullptr;
        bool anyCut = false;
        for (int col = 0; col < drawnColumns; ++col) {
            const int column = c.state.ScrollX + col;
            tileOf[col] = cells && column >= 0 && column < MapColumns ? cells[column] : 0;
            sources[col] = t.pixels[tileOf[col]];
            anyCut |= t.cut[tileOf[col]];
        }
        const int top = r * th;
        const int bottom = std::min(top + th, height);
        // Each view row is written once, left to right, from the tile rows of its cells.
        for (int y = top; y < bottom; ++y) {
            auto* line = reinterpret_cast<std::uint32_t*>(bits + y * bytesPerLine);
            const qsizetype offset = (y - top) * t.stride;
            if (mode == CopyMode::SrcPaint) {
                for (int col = 0; col < drawnColumns; ++col) {
                    const int span = std::min(tw, width - col * tw);
                    std::uint32_t* to = line + col * tw;
                    const std::uint32_t* from = sources[col] + offset;
                    for (int x = 0; x < span; ++x)
                        to[x] |= from[x];
                }
                continue;
            }
            const TGridRow grid = !gridWithTiles ? TGridRow::None
                                  : y == top     ? TGridRow::Whole
                                                 : TGridRow::CellEdges;
            copyTileRow(line, sources, offset, wholeColumns, tw, grid);
            if (lastSpan > 0) {
                std::uint32_t* to = line + wholeColumns * tw;
                std::memcpy(to, sources[wholeColumns] + offset,
                            std::size_t(lastSpan) * sizeof(std::uint32_t));
                if (grid != TGridRow::None)
                    for (int x = 0; x < (grid == TGridRow::Whole ? lastSpan : 1); ++x)
                        to[x] |= Blue;
            }
        }
        for (int col = 0; anyCut && col < drawnColumns; ++col) {
            if (!t.cut[tileOf[col]])
                continue;
            const QPoint at(col * tw, top);
            copyPixels(target, at, bitmap, c.tiles.TileSourceRect(tileOf[col]), mode);
            if (gridWithTiles) // its lines, as the rest of the row got them
                for (int y = top; y < bottom; ++y) {
                    auto* line = reinterpret_cast<std::uint32_t*>(bits + y * bytesPerLine);
                    for (int x = at.x(); x < std::min(at.x() + tw, width); ++x)
                        if (y == top || x == at.x())
                            line[x] |= Blue;
                }
        }
        if (objectsInBands) {
            const QRect band(0, top, width, bottom - top);
            for (int k = m_bandFirst[std::size_t(r)]; k < m_bandFirst[std::size_t(r) + 1]; ++k)
                drawObject(target, m_objects[std::size_t(m_bandObjects[std::size_t(k)])], band);
        }
    };
    m_workers.run(drawnRows, drawBand, qsizetype(height) * bytesPerLine >= SpreadBytes);
    if (gridAfterTiles)
        orGridLines(surface);
    if (!objectsInBands)
        for (const DrawnObject& object : m_objects)
            drawObject(surface, object, surface.rect());
}

// Kept while the bitmap and the metrics stay. A tile outside the bitmap reads a black tile; one
// cut by the bitmap's edge is drawn from it first and then the slow way.
void TLevelView::updateTileSources()
{
    const QImage& bitmap = m_context.tiles.TileBitmap;
    const TTileMetrics m = m_context.tiles.metrics();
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

// The same as ORing the whole grid image into the view, which is black but for its lines:
// only the lines are touched.
void TLevelView::orGridLines(QImage& surface) const
{
    const int right = std::min(m_grid.right, surface.width());
    const int bottom = std::min(m_grid.bottom, surface.height());
    for (int y = 0; y < bottom; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(surface.scanLine(y));
        if (y % m_grid.stepY == 0) {
            for (int x = 0; x < right; ++x)
                line[x] |= Blue;
        } else {
            for (int x = 0; x < right; x += m_grid.stepX)
                line[x] |= Blue;
        }
    }
}

// The objects the redraw draws, in list order. Those wholly outside the view are left out,
// though their pictures are still read.
std::exception_ptr TLevelView::collectObjects(const QRect& clip)
{
    TSurfaceContext& c = m_context;
    m_objects.clear();
    m_pictures.clear();
    m_pictureOf.clear();
    if (!c.controls.viewLevelObject->isChecked() || c.document.Header.ObjectCount == 0)
        return {};
    const QSize size = c.controls.paintBox->surface().size();
    const TTileMetrics m = c.tiles.metrics();
    const qint64 originX = qint64(c.state.ScrollX) * m.TileWidth;
    const qint64 originY = qint64(c.state.ScrollY) * m.TileHeight;
    const qint64 limitX = originX + clip.width();
    const qint64 limitY = originY + clip.height();
    try {
        for (int i = 0; i < c.document.ObjectListCount(); ++i) {
            const TLevelObject& object = c.document.ObjectAt(i);
            if (object.X > limitX || object.Y > limitY)
                continue;
            const QRect rect = c.images.RenderObjectImage(object.Type, c.objectImage);
            const qint64 x = object.X - originX;
            const qint64 y = object.Y - originY;
            if (rect.isEmpty() || x + rect.width() <= 0 || y + rect.height() <= 0 ||
                x >= size.width() || y >= size.height())
                continue;
            // Objects of one type share their picture.
            const qint64 key = c.objectImage.cacheKey();
            auto picture = m_pictureOf.constFind(key);
            if (picture == m_pictureOf.constEnd()) {
                picture = m_pictureOf.insert(key, int(m_pictures.size()));
                m_pictures.push_back(c.objectImage);
            }
            m_objects.push_back({QPoint(int(x), int(y)), *picture, rect});
        }
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

// For band b (view rows b * bandHeight on), m_bandObjects[m_bandFirst[b]..m_bandFirst[b + 1])
// are the objects reaching into it, in list order.
void TLevelView::placeObjectsInBands(int bands, int bandHeight, int height)
{
    m_bandFirst.assign(std::size_t(bands) + 1, 0);
    const auto span = [&](const DrawnObject& o) {
        const int first = std::max(o.at.y(), 0) / bandHeight;
        const int last = (std::min(o.at.y() + o.rect.height(), height) - 1) / bandHeight;
        return std::pair(first, std::min(last, bands - 1));
    };
    for (const DrawnObject& o : m_objects) {
        const auto [first, last] = span(o);
        for (int b = first; b <= last; ++b)
            ++m_bandFirst[std::size_t(b) + 1];
    }
    for (int b = 0; b < bands; ++b)
        m_bandFirst[std::size_t(b) + 1] += m_bandFirst[std::size_t(b)];
    m_bandObjects.resize(std::size_t(m_bandFirst[std::size_t(bands)]));
    std::vector<int>& next = m_bandNext;
    next.assign(m_bandFirst.begin(), m_bandFirst.end() - 1);
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        const auto [first, last] = span(m_objects[i]);
        for (int b = first; b <= last; ++b)
            m_bandObjects[std::size_t(next[std::size_t(b)]++)] = int(i);
    }
}

void TLevelView::drawObject(QImage& surface, const DrawnObject& object, const QRect& within) const
{
    const QImage& picture = m_pictures[std::size_t(object.picture)];
    const QRect target =
        QRect(object.at, object.rect.size()).intersected(within).intersected(surface.rect());
    if (target.isEmpty())
        return;
    const QRect source = target.translated(object.rect.topLeft() - object.at);
    if (!picture.rect().contains(source)) { // partly black
        copyPixels(surface, object.at, picture, object.rect, CopyMode::SrcCopy, within);
        return;
    }
    constexpr qsizetype Pixel = sizeof(std::uint32_t);
    copyPixelRows(reinterpret_cast<std::uint32_t*>(surface.scanLine(target.top())) + target.left(),
                  surface.bytesPerLine() / Pixel,
                  reinterpret_cast<const std::uint32_t*>(picture.constScanLine(source.top())) +
                      source.left(),
                  picture.bytesPerLine() / Pixel, target.width(), target.height());
}

void TLevelView::BuildGridImage()
{
    const QRect clip = m_context.controls.paintBox->clipRect();
    const TTileMetrics m = m_context.tiles.metrics();
    m_gridImage = QImage(clip.size(), QImage::Format_RGB32);
    // Lines run as far as clip's right and bottom edges, which for a clip away from the view's
    // corner lie beyond the image; only the part inside it exists.
    m_grid = {std::min(clip.x() + clip.width(), m_gridImage.width()),
              std::min(clip.y() + clip.height(), m_gridImage.height()), m.TileWidth, m.TileHeight};
    if (m_gridImage.isNull()) {
        m_grid.right = m_grid.bottom = 0;
        return;
    }
    m_gridImage.fill(Black);
    orGridLines(m_gridImage);
}

void TLevelView::ViewLevelObjectClick()
{
    QAction* item = m_context.controls.viewLevelObject;
    item->setChecked(!item->isChecked());
    PaintBoxPaint();
}

void TLevelView::ViewGridClick()
{
    QAction* item = m_context.controls.viewGrid;
    item->setChecked(!item->isChecked());
    BuildGridImage();
    PaintBoxPaint();
}
