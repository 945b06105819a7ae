#pragma once

#include "Tool.h"

#include <QPoint>
#include <QRect>

class TViewport;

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
                                        .tileTool = true};
    void moved() override;
    void press(const TPointerEvent& event) override;
    void release() override;
    QString statusText() const override;
    void addOverlay(TOverlay& overlay) const override;
    void leave() override { m_drag.active = false; }

private:
    TCellDrag m_drag;
};

// A click fills the 4-connected region of cells that hold the clicked cell's tile.
class TFloodFillTool : public TTileTool
{
public:
    using TTileTool::TTileTool;
    static constexpr TToolTraits traits{.mode = emFloodFill,
                                        .name = "ToolFloodFill",
                                        .caption = QT_TRANSLATE_NOOP("TTool", "&Flood Fill"),
                                        .key = Qt::Key_F,
                                        .icon = ":/ordelin/tools/flood-fill.xpm",
                                        .tileTool = true};
    void press(const TPointerEvent& event) override;
    void click() override;
    QString statusText() const override;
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
                                        .oneShot = true};
    void click() override;
    QString statusText() const override;
};
