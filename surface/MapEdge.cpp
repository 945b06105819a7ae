#include "MapEdge.h"

#include "LevelDocument.h"
#include "Viewport.h"

#include <QImage>
#include <algorithm>
#include <cstring>

namespace {

constexpr int DashLength = 4; // view pixels

void fill(QImage& target, const QRect& rect, QRgb colour)
{
    const QRect inside = rect.intersected(target.rect());
    if (inside.isEmpty())
        return;
    // An image over the rectangle's pixels: its fill writes whole rows with vector stores.
    QImage(target.bits() + qsizetype(inside.top()) * target.bytesPerLine() +
               qsizetype(inside.left()) * qsizetype(sizeof(QRgb)),
           inside.width(), inside.height(), target.bytesPerLine(), QImage::Format_RGB32)
        .fill(colour);
}

// A dashed line along a row (or a column) of target: its pixel i is dash pixel first + i.
void dashRow(QImage& target, int y, int left, int right, qint64 first, const TMapEdgeColours& c)
{
    if (y < 0 || y >= target.height())
        return;
    const int from = std::max(left, 0);
    const int to = std::min(right, target.width() - 1);
    auto* row = reinterpret_cast<QRgb*>(target.scanLine(y));
    for (int x = from; x <= to; ++x)
        row[x] = ((first + x) / DashLength) % 2 == 0 ? c.dashA : c.dashB;
}

void dashColumn(QImage& target, int x, int top, int bottom, qint64 first, const TMapEdgeColours& c)
{
    if (x < 0 || x >= target.width())
        return;
    const int from = std::max(top, 0);
    const int to = std::min(bottom, target.height() - 1);
    for (int y = from; y <= to; ++y)
        reinterpret_cast<QRgb*>(target.scanLine(y))[x] =
            ((first + y) / DashLength) % 2 == 0 ? c.dashA : c.dashB;
}

// The view pixel (of the viewport's view) of the first level pixel past a number of cells.
QPoint pastCells(const TViewport& viewport, QSize cells)
{
    const TZoom zoom = viewport.zoom();
    return {
        int(zoom.toView(qint64(cells.width()) * viewport.tileWidth()) - viewport.zoomedOriginX()),
        int(zoom.toView(qint64(cells.height()) * viewport.tileHeight()) -
            viewport.zoomedOriginY())};
}

// A coordinate clamped into what an int of view pixels can carry around the target.
int near(qint64 v)
{
    return int(std::clamp<qint64>(v, -(1 << 30), 1 << 30));
}

} // namespace

void drawMapEdge(QImage& target, const TViewport& viewport, QSize extent,
                 const TMapEdgeColours& colours)
{
    const TZoom zoom = viewport.zoom();
    const qint64 mapRight =
        zoom.toView(qint64(MapColumns) * viewport.tileWidth()) - viewport.zoomedOriginX();
    const qint64 mapBottom =
        zoom.toView(qint64(MapRows) * viewport.tileHeight()) - viewport.zoomedOriginY();
    const qint64 frameRight =
        zoom.toView(qint64(extent.width()) * viewport.tileWidth()) - viewport.zoomedOriginX();
    const qint64 frameBottom =
        zoom.toView(qint64(extent.height()) * viewport.tileHeight()) - viewport.zoomedOriginY();
    const int w = target.width();
    const int h = target.height();
    // Most drawings lie inside the extent: nothing to do.
    if (frameRight >= w && frameBottom >= h && mapRight >= w && mapBottom >= h)
        return;
    const int fr = near(frameRight);
    const int fb = near(frameBottom);
    const int mr = near(mapRight);
    const int mb = near(mapBottom);
    // The extent's line, where it lies inside the map; the dashes count from the level's corner.
    if (fr < mr)
        dashColumn(target, fr, 0, std::min(fb, mb - 1), viewport.zoomedOriginY(), colours);
    if (fb < mb)
        dashRow(target, fb, 0, std::min(fr, mr - 1), viewport.zoomedOriginX(), colours);
    // The map's edge, then all beyond it.
    fill(target, QRect(QPoint(mr, 0), QPoint(mr, std::min(mb, h - 1))), colours.edge);
    fill(target, QRect(QPoint(0, mb), QPoint(std::min(mr, w - 1), mb)), colours.edge);
    fill(target, QRect(QPoint(mr + 1, 0), QPoint(w - 1, h - 1)), colours.background);
    fill(target, QRect(QPoint(0, mb + 1), QPoint(std::min(mr, w - 1), h - 1)), colours.background);
}

void extentLineRects(const TViewport& viewport, QSize extent, QSize view, QRect& column, QRect& row)
{
    const QPoint past = pastCells(viewport, extent);
    const int right = std::clamp(past.x(), -1, view.width());
    const int bottom = std::clamp(past.y(), -1, view.height());
    column = QRect(right, 0, 1, std::max(bottom, 0));
    row = QRect(0, bottom, std::max(right + 1, 0), 1);
}

QSize TStoredExtent::extent(const TLevelDocument& document)
{
    if (!m_valid) {
        m_trimmed = TrimmedExtent(document.Map());
        m_valid = true;
    }
    const TLevelHeader& header = document.Header();
    const auto side = [](std::int32_t v) { return std::clamp<std::int32_t>(v, 0, MapColumns); };
    return {header.FixedWidth ? side(header.Width) : m_trimmed.Width,
            header.FixedHeight ? side(header.Height) : m_trimmed.Height};
}

bool TStoredExtent::cellsChanged(const TLevelDocument& document, const QRect& changed)
{
    const QRect cells = changed.intersected(QRect(0, 0, MapColumns, MapRows));
    if (!m_valid || cells.isEmpty())
        return false;
    const TLevelExtent before = m_trimmed;
    // Cells inside, short of the last column and row, move neither.
    if (cells.right() < before.Width - 1 && cells.bottom() < before.Height - 1)
        return false;
    const TTileMap& map = document.Map();
    // A large change: one pass over the map, a word at a time, costs less than one over it.
    if (qint64(cells.width()) * cells.height() >= MapColumns * MapRows / 16) {
        m_trimmed = TrimmedExtent(map);
        return !(m_trimmed == before);
    }
    // What the changed cells reach now.
    int lastColumn = -1;
    int lastRow = -1;
    for (int y = cells.top(); y <= cells.bottom(); ++y) {
        const std::uint8_t* row = map.row(y);
        for (int x = cells.right(); x >= std::max(cells.left(), lastColumn + 1); --x)
            if (row[x] != 0) {
                lastColumn = x;
                break;
            }
        if (lastRow < y && std::any_of(row + cells.left(), row + cells.right() + 1,
                                       [](std::uint8_t v) { return v != 0; }))
            lastRow = y;
    }
    TLevelExtent after{std::max(before.Width, lastColumn + 1),
                       std::max(before.Height, lastRow + 1)};
    // The last column or row may have lost its last cell.
    const int columnBefore = before.Width - 1;
    const int rowBefore = before.Height - 1;
    bool shrinks = false;
    if (after.Width == before.Width && cells.left() <= columnBefore &&
        columnBefore <= cells.right()) {
        shrinks = true;
        for (int y = 0; y < MapRows && shrinks; ++y)
            shrinks = map.row(y)[columnBefore] == 0;
    }
    if (!shrinks && after.Height == before.Height && cells.top() <= rowBefore &&
        rowBefore <= cells.bottom()) {
        const std::uint8_t* row = map.row(rowBefore);
        shrinks = std::all_of(row, row + MapColumns, [](std::uint8_t v) { return v == 0; });
    }
    m_trimmed = shrinks ? TrimmedExtent(map) : after;
    return !(m_trimmed == before);
}
