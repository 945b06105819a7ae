#pragma once

#include "TileTools.h"
#include "Tool.h"

#include <QPoint>
#include <memory>

class TEditHistory;
class TLevelDocument;
class TViewport;
struct TLevelBlock;

// Press, drag, release: the rectangle of cells between press and release becomes the selection;
// with Shift it is added to it, with Ctrl taken from it, with both the selection keeps only what
// lies in it. A click without a drag clears the selection.
class TRectangleSelectTool : public TCellTool
{
public:
    using TCellTool::TCellTool;
    static constexpr TToolTraits traits{.mode = emRectangleSelect,
                                        .name = "ToolRectangleSelect",
                                        .caption = QT_TRANSLATE_NOOP("TTool", "Rectangle &Select"),
                                        .key = Qt::Key_R,
                                        .icon = ":/ordelin/tools/rectangle-select.xpm",
                                        .cursor = Qt::CrossCursor};
    void moved() override;
    void press(const TPointerEvent& event) override;
    void release() override;
    QString statusText() const override;
    void addOverlay(TOverlay& overlay) const override;
    void leave() override { m_drag.active = false; }

private:
    enum class Combine { Replace, Add, Subtract, Intersect };
    TCellDrag m_drag;
    bool m_moved = false; // the pointer left the pressed cell
    Combine m_combine = Combine::Replace;
};

// Paste: the block follows the pointer, its top-left cell at the pointer's cell, and each click
// puts a copy there, one step each; Esc or the right button hands back to the tool used before.
class TPasteTool : public TCellTool
{
public:
    using TCellTool::TCellTool;
    static constexpr TToolTraits traits{
        .mode = emPaste, .oneShot = true, .cursor = Qt::CrossCursor};
    void setBlock(std::shared_ptr<const TLevelBlock> block) { m_block = std::move(block); }
    void moved() override { m_tracked = true; }
    void click() override;
    QString statusText() const override;
    void addOverlay(TOverlay& overlay) const override;
    void leave() override { m_tracked = false; }

private:
    std::shared_ptr<const TLevelBlock> m_block;
    bool m_tracked = false; // the pointer moved over the view since the paste began
};

// Puts the block with its top-left corner at the level cell as one step: its cells that fall in
// the map, tile 0 as any other, and its objects, offset with it, at the end of the list, but for
// those PastedObjects leaves out, whose number goes to outside. False when that changes nothing.
// Throws TError, changing nothing, past MaxLevelObjects.
bool PlaceBlock(TLevelDocument& document, TEditHistory& history, const TViewport& viewport,
                const TLevelBlock& block, QPoint cell, qsizetype* outside = nullptr);
