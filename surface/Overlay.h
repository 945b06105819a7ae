#pragma once

#include "TileReplace.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QRgb>
#include <memory>
#include <vector>

class QImage;
class QPainter;
class TReducedTiles;
class TTileSet;
class TViewport;
struct TLevelBlock;

// How a frame of the overlay is drawn: in view pixels around the view pixels that show its
// rectangle, so that it looks the same at every zoom.
enum class TFrameStyle {
    // One pixel inside the rectangle in the view's own colour: the object tools' outlines.
    Plain,
    // Two pixels inside the rectangle, dark outside and light inside, so that it shows on any
    // tile: cells being filled, selected or pasted.
    Cells,
    // Two pixels around the rectangle, bright next to it and dark outside: selected objects.
    Objects,
};

// The alpha (of 255) of tiles shown where a tool would lay them.
constexpr int PreviewAlpha = 140;
// The translucent colours laid over what a tool works on: selected cells, the object a click
// would delete, the object the move tool would take.
constexpr QRgb SelectionFill = qRgba(40, 120, 230, 80);
constexpr QRgb DeleteFill = qRgba(230, 40, 40, 100);
constexpr QRgb HoverFill = qRgba(40, 120, 230, 100);
// The cells a replace would change.
constexpr QRgb MarkedFill = qRgba(255, 150, 0, 140);

// A translucent fill over an area of level pixels; the colour's alpha says how much of it shows.
struct TOverlayFill
{
    QRegion area;
    QRgb colour = SelectionFill;

    friend bool operator==(const TOverlayFill&, const TOverlayFill&) = default;
};

// The outline of a region of cells: the cell sides between a cell of the region and one outside
// it, as runs of cells. It is drawn in the Cells frame style, two pixels inside the region.
struct TCellOutline
{
    struct Run
    {
        int y;
        int left;
        int right; // inclusive
    };
    std::vector<Run> spans;            // the region, row by row, each row's runs left to right
    std::vector<Run> tops, bottoms;    // runs of cells whose top (bottom) side is on the outline
    std::vector<QPoint> lefts, rights; // cells whose left (right) side is on it
    QRect bounds;                      // cells

    bool contains(QPoint cell) const;
};

struct TOverlayFrame
{
    QRect rect; // level pixels
    TFrameStyle style = TFrameStyle::Plain;

    friend bool operator==(const TOverlayFrame&, const TOverlayFrame&) = default;
};

// What the tools show over the level, in level pixels. Some parts stay where they are on the
// level; the parts that follow the pointer belong to the scroll position they were made at, and
// a view scrolled since drops them until the pointer moves again.
struct TOverlay
{
    // The frame that stays around the selected cells.
    QRegion selectedCells;
    std::vector<TOverlayFrame> frames;
    std::vector<TOverlayFill> fills;
    // Tiles shown where a drag would lay them (rectangle fill), at blockAlpha.
    std::shared_ptr<const TLevelBlock> block;
    QRect blockRect; // the level pixels the block's cells cover
    int blockAlpha = PreviewAlpha;
    // Following the pointer: outlines, and a block's tiles shown where a paste, the brush or the
    // eraser would put them (at pointerBlockAlpha: 255 is opaque).
    std::vector<TOverlayFrame> pointerFrames;
    std::vector<TOverlayFill> pointerFills;
    std::shared_ptr<const TLevelBlock> pointerBlock;
    QRect pointerBlockRect; // the level pixels the block's cells cover
    int pointerBlockAlpha = 255;
    // The region a flood fill would fill.
    std::shared_ptr<const TCellOutline> pointerOutline;
    // Cells marked in MarkedFill (those a replace would change); it stays where it is.
    std::shared_ptr<const TCellMarks> marks;

    bool isEmpty() const;
    TOverlay withoutPointerParts() const;

    friend bool operator==(const TOverlay&, const TOverlay&) = default;
};

// Draws the overlay over a view's surface where the viewport shows the level. Translucent parts
// blend with what is there: a pixel is drawn over once after each redraw of the level there. face
// is the view's own colour, that of the plain frames. Zoomed out, a block's tiles are drawn from
// the reduced tiles as the view draws its cells (made on the spot when none are given).
void drawOverlay(QImage& target, const TOverlay& overlay, const TViewport& viewport,
                 const TTileSet& tiles, const QColor& face, const TReducedTiles* reduced = nullptr);

// The rectangles of view pixels the overlay's drawing covers (the strips of its frames, the
// block): redrawing the level there takes the overlay away.
std::vector<QRect> overlayViewRects(const TOverlay& overlay, const TViewport& viewport);

// A frame that shows on any colour: two pixels inside rect, dark outside and inner inside.
void drawContrastFrame(QPainter& painter, const QRect& rect, const QColor& inner);
