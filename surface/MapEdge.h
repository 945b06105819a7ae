#pragma once

#include "LevelFile.h"

#include <QRect>
#include <QRgb>
#include <QSize>

class QImage;
class TLevelDocument;
class TViewport;

// The view's marks around the level's cells: beyond the map a plain background, the map's
// right and bottom edges as a line just outside it, and the extent a save would store now as a
// dashed line just outside that extent. Only the view draws them: a picture of the level has
// none.
struct TMapEdgeColours
{
    QRgb background = 0xff808080u;
    QRgb edge = 0xff000000u;
    // The extent's dashes alternate between the two, so that they show on any tile.
    QRgb dashA = 0xffffffffu;
    QRgb dashB = 0xff000000u;
};

// Draws the marks into target, whose top-left pixel is the viewport's. The dashes are counted
// from the level's corner, so a part drawn on its own matches a whole drawing.
void drawMapEdge(QImage& target, const TViewport& viewport, QSize extent,
                 const TMapEdgeColours& colours);

// The view pixels of the extent's line (as two strips that do not overlap), for a view that
// must redraw them when the extent moves.
void extentLineRects(const TViewport& viewport, QSize extent, QSize view, QRect& column,
                     QRect& row);

// The width and height (cells) a save would store now: the fixed sides as set, the others up
// to the last cell that is not 0; kept up to date from the cells' changes without a pass over
// the whole map for each.
class TStoredExtent
{
public:
    QSize extent(const TLevelDocument& document);
    // Cells of a rectangle (within the map) changed: true when the extent moved.
    bool cellsChanged(const TLevelDocument& document, const QRect& cells);
    // The header or the whole level changed.
    void reset() { m_valid = false; }

private:
    bool m_valid = false;
    TLevelExtent m_trimmed;
};
