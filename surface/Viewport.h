#pragma once

#include "LevelFile.h"

#include <QPoint>
#include <QRect>

// Where the level view stands: the level cell shown in its top-left corner and the tile size.
// The one place that turns view pixels into level pixels and cells, and back.
class TViewport
{
public:
    TViewport(QPoint scroll, const TTileMetrics& metrics) : m_scroll(scroll), m_metrics(metrics) {}

    QPoint scroll() const { return m_scroll; }
    int tileWidth() const { return m_metrics.TileWidth; }
    int tileHeight() const { return m_metrics.TileHeight; }

    // Level pixel of the view's top-left corner.
    QPoint origin() const
    {
        return {m_scroll.x() * m_metrics.TileWidth, m_scroll.y() * m_metrics.TileHeight};
    }
    QPoint levelPixel(QPoint view) const { return origin() + view; }
    QPoint viewPixel(QPoint level) const { return level - origin(); }

    // The view cell under a view pixel: the division truncates toward zero, so a point less
    // than a tile left of or above the view still lies in view column or row 0.
    QPoint viewCell(QPoint view) const
    {
        return {view.x() / m_metrics.TileWidth, view.y() / m_metrics.TileHeight};
    }
    QPoint levelCell(QPoint view) const { return m_scroll + viewCell(view); }
    // The view pixels a view cell covers.
    QRect viewCellRect(QPoint cell) const
    {
        return {cell.x() * m_metrics.TileWidth, cell.y() * m_metrics.TileHeight,
                m_metrics.TileWidth, m_metrics.TileHeight};
    }
    QRect viewRect(const QRect& level) const { return level.translated(-origin()); }
    QRect levelRect(const QRect& view) const { return view.translated(origin()); }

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

private:
    static int floorDivide(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

    QPoint m_scroll;
    TTileMetrics m_metrics;
};
