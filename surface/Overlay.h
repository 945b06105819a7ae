#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QRegion>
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
    // Following the pointer: outlines, and a block's tiles shown where a paste would put them.
    std::vector<TOverlayFrame> pointerFrames;
    std::shared_ptr<const TLevelBlock> pointerBlock;
    QRect pointerBlockRect; // the level pixels the block's cells cover

    bool isEmpty() const;
    TOverlay withoutPointerParts() const;

    friend bool operator==(const TOverlay&, const TOverlay&) = default;
};

// Draws the overlay over a view's surface where the viewport shows the level. face is the view's
// own colour, that of the plain frames. Zoomed out, a block's tiles are drawn from the reduced
// tiles as the view draws its cells (made on the spot when none are given).
void drawOverlay(QImage& target, const TOverlay& overlay, const TViewport& viewport,
                 const TTileSet& tiles, const QColor& face, const TReducedTiles* reduced = nullptr);

// The rectangles of view pixels the overlay's drawing covers (the strips of its frames, the
// block): redrawing the level there takes the overlay away.
std::vector<QRect> overlayViewRects(const TOverlay& overlay, const TViewport& viewport);

// A frame that shows on any colour: two pixels inside rect, dark outside and inner inside.
void drawContrastFrame(QPainter& painter, const QRect& rect, const QColor& inner);
