#pragma once

#include "Tool.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <memory>
#include <optional>

class TViewport;
struct TCellOutline;
struct TLevelBlock;
struct TStamp;

// What the tools that paint with the current tile share: they work on the cell under the
// pointer, and an Alt+press in any of them picks the tile under it instead (the eyedropper).
class TTileTool : public TCellTool
{
public:
    using TCellTool::TCellTool;

protected:
    // A left press with Alt: the tile under the pointer becomes current. True when this press
    // picked; m_picked says so until the next press.
    bool pickOnAltPress(const TPointerEvent& event);
    bool m_picked = false;
};

// The rectangle of cells with corners a and b, whichever way round.
QRect CellsBetween(QPoint a, QPoint b);

// A rectangle of cells dragged out from the pressed cell to the pointer's.
struct TCellDrag
{
    bool active = false;
    QPoint start;
    QPoint end;

    void begin(QPoint cell)
    {
        active = true;
        start = end = cell;
    }
    QRect cells() const { return CellsBetween(start, end); }
    // The frame that shows it over the level.
    void addFrame(TOverlay& overlay, const TViewport& viewport) const;
};

// The tiles a tool would lay, shown translucent: the stamp repeated from corner over the cells of
// area that lie in the map. The block of the last call is handed back while its tiles stay the
// same, so that an overlay made again equals the one before.
class TTilePreview
{
public:
    // Adds the tiles as the overlay's block, or (pointer) as the pointer's block with the Cells
    // frame round it. Nothing when area lies beyond the map.
    void add(TOverlay& overlay, const TViewport& viewport, const TStamp& stamp, const QRect& area,
             QPoint corner, bool pointer) const;

private:
    mutable std::shared_ptr<const TLevelBlock> m_block;
};

// The cell's tile (0 outside the map) becomes current, and the palette shows it.
void PickTile(TSurfaceContext& context, QPoint cell);

// Press, drag, release: the rectangle of cells between press and release gets the current tile.
class TRectangleFillTool : public TTileTool
{
public:
    using TTileTool::TTileTool;
    static constexpr TToolTraits traits{.mode = emRectangleFill,
                                        .name = "ToolRectangleFill",
                                        .caption = QT_TRANSLATE_NOOP("TTool", "&Rectangle Fill"),
                                        .key = Qt::Key_P,
                                        .icon = ":/ordelin/tools/rectangle-fill.xpm",
                                        .tileTool = true,
                                        .cursor = Qt::CrossCursor};
    void moved() override;
    void press(const TPointerEvent& event) override;
    void release() override;
    QString statusText() const override;
    void addOverlay(TOverlay& overlay) const override;
    void leave() override { m_drag.active = false; }

private:
    TCellDrag m_drag;
    TTilePreview m_preview;
};

// A click fills the 4-connected region of cells that hold the clicked cell's tile.
class TFloodFillTool : public TTileTool
{
public:
    TFloodFillTool(TSurfaceContext& context, TLevelView& view);
    ~TFloodFillTool() override;
    static constexpr TToolTraits traits{.mode = emFloodFill,
                                        .name = "ToolFloodFill",
                                        .caption = QT_TRANSLATE_NOOP("TTool", "&Flood Fill"),
                                        .key = Qt::Key_F,
                                        .icon = ":/ordelin/tools/flood-fill.xpm",
                                        .tileTool = true,
                                        .cursor = Qt::CrossCursor};
    void press(const TPointerEvent& event) override;
    void click() override;
    QString statusText() const override;
    // The outline of the region a click would fill, found within the search's budget.
    void addOverlay(TOverlay& overlay) const override;

    // The most cells the preview's search looks at: a region found larger shows no outline.
    static constexpr int PreviewBudget = 16384;

private:
    // The last search: where it started, the tile it filled over and the one it would write, and
    // its outline (none: beyond the budget, or nothing to fill). Any change of cells drops it.
    struct Found
    {
        QPoint cell;
        int under = 0;
        int tile = 0;
        std::shared_ptr<const TCellOutline> outline;
    };
    mutable std::optional<Found> m_found;
    QObject m_receiver; // the document's reports reach the tool through it
};

// A click makes the clicked cell's tile current, then the tile tool used before takes over.
class TEyedropperTool : public TTileTool
{
public:
    using TTileTool::TTileTool;
    static constexpr TToolTraits traits{.mode = emEyedropper,
                                        .name = "ToolEyedropper",
                                        .caption = QT_TRANSLATE_NOOP("TTool", "&Eyedropper"),
                                        .key = Qt::Key_I,
                                        .icon = ":/ordelin/tools/eyedropper.xpm",
                                        .oneShot = true,
                                        .cursor = Qt::CrossCursor};
    void click() override;
    QString statusText() const override;
};
