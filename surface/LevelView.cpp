#include "LevelView.h"

#include "LevelDocument.h"
#include "ObjectImage.h"
#include "Raster.h"
#include "SurfaceContext.h"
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

// Where each tile's pixel rows come from: a row pointer and the step to the next row. A tile
// wholly outside the bitmap reads one black row again and again; one partly inside has no
// pointer and is copied the slow way.
struct TileSource
{
    const std::uint32_t* pixels = nullptr;
    qsizetype stride = 0; // in pixels
};

// One pixel row of a cell, plain or ORed with the grid row at the same view pixels.
inline void copySpan(std::uint32_t* to, const std::uint32_t* from, int width,
                     const std::uint32_t* grid)
{
    if (!grid) {
        std::memcpy(to, from, std::size_t(width) * sizeof(std::uint32_t));
        return;
    }
    for (int x = 0; x < width; ++x)
        to[x] = from[x] | grid[x];
}

} // namespace

TLevelView::TLevelView(TSurfaceContext& context) : m_context(context) {}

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
    // Over the whole view the grid copy and the OR of the tiles are done in one pass.
    drawTiles(columns, rows, grid && wholeView);
    box->setCopyMode(CopyMode::SrcCopy);
    box->surfaceChanged();
    drawObjects(clip);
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

    std::vector<std::uint32_t> blackRow(std::size_t(tw), Black);
    std::array<TileSource, 256> sources;
    for (int n = 0; n < 256; ++n) {
        const QRect rect = c.tiles.TileSourceRect(n);
        if (bitmap.rect().contains(rect))
            sources[n] = {reinterpret_cast<const std::uint32_t*>(bitmap.constScanLine(rect.top())) +
                              rect.left(),
                          bitmap.bytesPerLine() / qsizetype(sizeof(std::uint32_t))};
        else if (!bitmap.rect().intersects(rect))
            sources[n] = {blackRow.data(), 0};
    }

    const int width = surface.width();
    const int height = surface.height();
    const int drawnColumns = std::min(columns, (width + tw - 1) / tw);
    const int drawnRows = std::min(rows, (height + th - 1) / th);
    uchar* bits = surface.bits();
    const qsizetype bytesPerLine = surface.bytesPerLine();
    const int gridWidth = std::min(m_gridImage.width(), width);

    std::vector<int> cellRow(std::size_t(std::max(drawnColumns, 0)));
    for (int r = 0; r < drawnRows; ++r) {
        for (int col = 0; col < drawnColumns; ++col)
            cellRow[col] = c.document.Cell(c.state.ScrollX + col, c.state.ScrollY + r);
        const int top = r * th;
        const int bottom = std::min(top + th, height);
        for (int y = top; y < bottom; ++y) {
            auto* line = reinterpret_cast<std::uint32_t*>(bits + y * bytesPerLine);
            const std::uint32_t* gridLine =
                fusedGrid && y < m_gridImage.height()
                    ? reinterpret_cast<const std::uint32_t*>(m_gridImage.constScanLine(y))
                    : nullptr;
            for (int col = 0; col < drawnColumns; ++col) {
                const TileSource& source = sources[cellRow[col]];
                if (!source.pixels)
                    continue;
                const int left = col * tw;
                const int span = std::min(tw, width - left);
                const std::uint32_t* from = source.pixels + (y - top) * source.stride;
                std::uint32_t* to = line + left;
                if (mode == CopyMode::SrcPaint) {
                    for (int x = 0; x < span; ++x)
                        to[x] |= from[x];
                } else if (gridLine && left < gridWidth) {
                    const int inGrid = std::min(span, gridWidth - left);
                    copySpan(to, from, inGrid, gridLine + left);
                    copySpan(to + inGrid, from + inGrid, span - inGrid, nullptr);
                } else {
                    copySpan(to, from, span, nullptr);
                }
            }
        }
        // Tiles cut across the bitmap's edge: black where the bitmap has no pixels.
        for (int col = 0; col < drawnColumns; ++col) {
            if (sources[cellRow[col]].pixels)
                continue;
            const QPoint at(col * tw, top);
            const QRect cell(at, QSize(tw, th));
            if (fusedGrid) {
                copyPixels(surface, at, m_gridImage, cell, CopyMode::SrcCopy);
                copyPixels(surface, at, bitmap, c.tiles.TileSourceRect(cellRow[col]),
                           CopyMode::SrcPaint);
            } else {
                copyPixels(surface, at, bitmap, c.tiles.TileSourceRect(cellRow[col]), mode);
            }
        }
    }
}

void TLevelView::drawObjects(const QRect& clip)
{
    TSurfaceContext& c = m_context;
    if (!c.controls.viewLevelObject->isChecked() || c.document.Header.ObjectCount == 0)
        return;
    PaintBox* box = c.controls.paintBox;
    QImage& surface = box->surface();
    const TTileMetrics m = c.tiles.metrics();
    const qint64 originX = qint64(c.state.ScrollX) * m.TileWidth;
    const qint64 originY = qint64(c.state.ScrollY) * m.TileHeight;
    const qint64 limitX = originX + clip.width();
    const qint64 limitY = originY + clip.height();
    // Drawn as they go, so an unreadable picture leaves the objects before it on screen.
    struct Changed
    {
        PaintBox* box;
        ~Changed() { box->surfaceChanged(); }
    } changed{box};
    for (int i = 0; i < c.document.ObjectListCount(); ++i) {
        const TLevelObject& object = c.document.ObjectAt(i);
        if (object.X > limitX || object.Y > limitY)
            continue;
        const QRect rect = c.images.RenderObjectImage(object.Type, c.objectImage);
        const qint64 x = object.X - originX;
        const qint64 y = object.Y - originY;
        if (x + rect.width() <= 0 || y + rect.height() <= 0)
            continue; // wholly left of or above the view
        copyPixels(surface, QPoint(int(x), int(y)), c.objectImage, rect, CopyMode::SrcCopy);
    }
}

void TLevelView::BuildGridImage()
{
    const QRect clip = m_context.controls.paintBox->clipRect();
    const TTileMetrics m = m_context.tiles.metrics();
    m_gridImage = QImage(clip.size(), QImage::Format_RGB32);
    if (m_gridImage.isNull())
        return;
    m_gridImage.fill(Black);
    // Lines run as far as clip's right and bottom edges, which for a clip away from the view's
    // corner lie beyond the image; only the part inside it exists.
    const int right = std::min(clip.x() + clip.width(), m_gridImage.width());
    const int bottom = std::min(clip.y() + clip.height(), m_gridImage.height());
    for (int y = 0; y < bottom; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(m_gridImage.scanLine(y));
        if (y % m.TileHeight == 0) {
            std::fill(line, line + right, Blue);
            continue;
        }
        for (int x = 0; x < right; x += m.TileWidth)
            line[x] = Blue;
    }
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
