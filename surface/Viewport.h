#pragma once

#include "LevelFile.h"
#include "Zoom.h"

#include <QPoint>
#include <QRect>
#include <algorithm>

// Where the level view stands: the level cell shown in its top-left corner, the tile size, the
// zoom step and how far into that cell the view starts (view pixels of the zoomed level, from 0
// up to the cell's size there). The one place that turns view pixels into level pixels and
// cells, and back, at every zoom.
class TViewport
{
public:
    TViewport(QPoint scroll, const TTileMetrics& metrics, TZoom zoom = {}, QPoint offset = {})
        : m_scroll(scroll), m_metrics(metrics), m_zoom(zoom), m_offset(offset)
    {
    }

    QPoint scroll() const { return m_scroll; }
    int tileWidth() const { return m_metrics.TileWidth; }
    int tileHeight() const { return m_metrics.TileHeight; }
    TZoom zoom() const { return m_zoom; }
    QPoint offset() const { return m_offset; }

    // Level pixel of the view's top-left corner.
    QPoint origin() const { return levelPixel({0, 0}); }
    // The top-left corner of the scroll cell, in level pixels: positions counted from it are
    // what the original view's pixels were, and snap to tile edges as they do.
    QPoint corner() const { return levelPixelOfCell(m_scroll); }
    // The level pixel a view pixel shows, counted from the scroll cell's corner.
    QPoint fromCorner(QPoint view) const { return levelPixel(view) - corner(); }

    // The view pixel of the whole zoomed level that the view's top-left pixel is.
    qint64 zoomedOriginX() const
    {
        return m_zoom.toView(qint64(m_scroll.x()) * m_metrics.TileWidth) + m_offset.x();
    }
    qint64 zoomedOriginY() const
    {
        return m_zoom.toView(qint64(m_scroll.y()) * m_metrics.TileHeight) + m_offset.y();
    }
    // The view that starts at pixel (x, y) of the whole zoomed level: the cell drawn there and
    // how far into it.
    static TViewport atZoomedPixel(qint64 x, qint64 y, const TTileMetrics& metrics, TZoom zoom)
    {
        const auto cellAt = [zoom](qint64 at, int tile) {
            // The cell of the last level pixel the view pixel shows, as drawn there.
            const qint64 last = std::max(zoom.toLevel(at), zoom.toLevel(at + 1) - 1);
            return int(last >= 0 ? last / tile : -((-last + tile - 1) / tile));
        };
        const int column = cellAt(x, metrics.TileWidth);
        const int row = cellAt(y, metrics.TileHeight);
        const QPoint offset(int(x - zoom.toView(qint64(column) * metrics.TileWidth)),
                            int(y - zoom.toView(qint64(row) * metrics.TileHeight)));
        return TViewport(QPoint(column, row), metrics, zoom, offset);
    }
    // The view whose top-left pixel is this one's view pixel 'view'.
    TViewport atViewPixel(QPoint view) const
    {
        return atZoomedPixel(zoomedOriginX() + view.x(), zoomedOriginY() + view.y(), m_metrics,
                             m_zoom);
    }
    // The first level pixel that a view pixel shows.
    QPoint levelPixel(QPoint view) const
    {
        return {int(m_zoom.toLevel(zoomedOriginX() + view.x())),
                int(m_zoom.toLevel(zoomedOriginY() + view.y()))};
    }
    // The first view pixel that shows a level pixel (counted from the view's top left).
    QPoint viewPixel(QPoint level) const
    {
        return {int(m_zoom.toView(level.x()) - zoomedOriginX()),
                int(m_zoom.toView(level.y()) - zoomedOriginY())};
    }

    // The last level pixel that a view pixel shows: zoomed out, it shows several.
    QPoint lastLevelPixel(QPoint view) const
    {
        const QPoint starts = levelPixel(view);
        const QPoint before = levelPixel(view + QPoint(1, 1)) - QPoint(1, 1);
        return {std::max(starts.x(), before.x()), std::max(starts.y(), before.y())};
    }

    // The view cell under a view pixel, counted from the scroll cell: the one drawn there, whose
    // pixels the view pixel ends with. The division truncates toward zero, so a point less than
    // a tile left of or above the view still lies in view column or row 0.
    QPoint viewCell(QPoint view) const
    {
        const QPoint fromCorner = lastLevelPixel(view) - levelPixelOfCell(m_scroll);
        return {fromCorner.x() / m_metrics.TileWidth, fromCorner.y() / m_metrics.TileHeight};
    }
    QPoint levelCell(QPoint view) const { return m_scroll + viewCell(view); }
    // The view pixels a view cell covers.
    QRect viewCellRect(QPoint cell) const
    {
        return viewRect(levelPixelRect(QRect(m_scroll + cell, QSize(1, 1))));
    }
    // The view pixels that show a rectangle of level pixels (at zoom steps below 1, a rectangle
    // narrower than a view pixel may cover none).
    QRect viewRect(const QRect& level) const
    {
        const QPoint first = viewPixel(level.topLeft());
        const QPoint end = viewPixel(level.topLeft() + QPoint(level.width(), level.height()));
        return {first, end - QPoint(1, 1)};
    }
    // The level pixels that a rectangle of view pixels shows, each at least partly.
    QRect levelRect(const QRect& view) const
    {
        return {levelPixel(view.topLeft()), lastLevelPixel(view.bottomRight())};
    }

    // Level pixels and level cells. A pixel left of or above the map lies in a negative cell:
    // the division rounds down.
    QPoint levelCellAt(QPoint level) const
    {
        return {floorDivide(level.x(), m_metrics.TileWidth),
                floorDivide(level.y(), m_metrics.TileHeight)};
    }
    QPoint levelPixelOfCell(QPoint cell) const
    {
        return {cell.x() * m_metrics.TileWidth, cell.y() * m_metrics.TileHeight};
    }
    // The level pixels a rectangle of level cells covers.
    QRect levelPixelRect(const QRect& cells) const
    {
        return {levelPixelOfCell(cells.topLeft()),
                QSize(cells.width() * m_metrics.TileWidth, cells.height() * m_metrics.TileHeight)};
    }

    friend bool operator==(const TViewport&, const TViewport&) = default;

private:
    static int floorDivide(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

    QPoint m_scroll;
    TTileMetrics m_metrics;
    TZoom m_zoom;
    QPoint m_offset;
};
