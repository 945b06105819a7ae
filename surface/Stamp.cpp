/*
 * Builds tile stamps and expands them into lists of cells for painting. A stamp is a small grid of
 * tile numbers: either one tile, or a rectangle cut from a palette laid out a given number of
 * columns wide. The helpers repeat the stamp over an area, pick random tiles from it, or space
 * stamp positions along a line. Each drops cells that lie outside the map.
 */
#include "Stamp.h"

#include "LevelFile.h"

#include <algorithm>
#include <cstdlib>

TStamp TStamp::single(int tile)
{
    TStamp stamp;
    // Only the low byte is kept, so any int maps to a tile 0 to 255.
    stamp.tiles = {std::uint8_t(tile & 0xff)};
    stamp.source = QRect(0, 0, 1, 1);
    return stamp;
}

TStamp TStamp::cut(QPoint corner, QPoint other, int columns)
{
    // At least one column, so the row count below never divides by zero.
    columns = std::max(columns, 1);
    const QRect cells(QPoint(std::min(corner.x(), other.x()), std::min(corner.y(), other.y())),
                      QPoint(std::max(corner.x(), other.x()), std::max(corner.y(), other.y())));
    // The palette holds tiles 0 to 255. Example: 10 columns gives 26 rows, and the last of them
    // holds only tiles 250 to 255.
    QRect area = cells.intersected(QRect(0, 0, columns, (255 / columns) + 1));
    // The last row may hold fewer than columns tiles: the rectangle keeps to the rows that are full
    // under it.
    while (area.height() > 1 && (area.bottom() * columns + area.right()) > 255)
        area.setBottom(area.bottom() - 1);
    TStamp stamp;
    // A rectangle wholly outside the palette gives the single tile 0.
    if (area.isEmpty())
        return single(0);
    stamp.width = area.width();
    stamp.height = area.height();
    stamp.source = area;
    stamp.tiles.clear();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            stamp.tiles.push_back(std::uint8_t(std::min(y * columns + x, 255)));
    return stamp;
}

std::uint8_t TStamp::at(int x, int y) const
{
    // Wraps negative coordinates too. Example: x = -1 with width 3 gives ((-1 % 3) + 3) % 3 = 2.
    const int sx = ((x % width) + width) % width;
    const int sy = ((y % height) + height) % height;
    return tiles[std::size_t(sy * width + sx)];
}

bool TStamp::holds(int tile) const
{
    // The range check rejects numbers whose low byte matches a stamp tile, such as 300.
    return std::find(tiles.begin(), tiles.end(), std::uint8_t(tile)) != tiles.end() && tile >= 0 &&
           tile <= 255;
}

static bool insideMap(QPoint cell)
{
    return cell.x() >= 0 && cell.x() < MapColumns && cell.y() >= 0 && cell.y() < MapRows;
}

std::vector<TStampCell> StampCells(const TStamp& stamp, QPoint topLeft)
{
    return StampFill(stamp, QRect(topLeft, QSize(stamp.width, stamp.height)));
}

std::vector<TStampCell> StampFill(const TStamp& stamp, const QRect& area)
{
    std::vector<TStampCell> cells;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (insideMap({x, y}))
                cells.push_back({{x, y}, stamp.at(x - area.left(), y - area.top())});
    return cells;
}

std::vector<TStampCell> RandomCells(const TStamp& stamp, const std::vector<QPoint>& cells,
                                    std::mt19937& random)
{
    // Every entry has an equal chance, so a tile listed twice is picked twice as often. The stamp
    // needs at least one tile.
    std::uniform_int_distribution<std::size_t> pick(0, stamp.tiles.size() - 1);
    std::vector<TStampCell> result;
    result.reserve(cells.size());
    for (QPoint cell : cells)
        if (insideMap(cell))
            result.push_back({cell, stamp.tiles[pick(random)]});
    return result;
}

std::vector<QPoint> StampSteps(const TStamp& stamp, const std::vector<QPoint>& line,
                               QPoint lastPlaced, bool withFirst)
{
    std::vector<QPoint> steps;
    QPoint last = lastPlaced;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const QPoint cell = line[i];
        const bool first = i == 0;
        // A later cell becomes a step only once it lies a full stamp width or height away from the
        // last one placed. Example: width 2 from (0,0) along x gives steps at 2 and 4.
        if ((first && withFirst) || (!first && (std::abs(cell.x() - last.x()) >= stamp.width ||
                                                std::abs(cell.y() - last.y()) >= stamp.height))) {
            steps.push_back(cell);
            last = cell;
        }
    }
    return steps;
}
