/*
 * Implements the rectangle-select and paste tools, and PlaceBlock, which turns a block into one
 * edit step. The select tool records a drag from press to release and reads the modifiers at press
 * time to decide how its rectangle combines with the selected cells. The combination is applied on
 * release. The paste tool draws its block at the pointer through the overlay. Each click places a
 * copy through PlaceBlock, which builds one history step of cell changes plus appended objects.
 * Refusals and errors from a click are reported only after the pointer event ends.
 */
#include "SelectionTools.h"

#include "BlockCommands.h"
#include "EditHistory.h"
#include "Error.h"
#include "LevelBlock.h"
#include "ObjectHitTest.h"
#include "ObjectImage.h"
#include "ObjectIndex.h"
#include "Overlay.h"
#include "PaintBox.h"
#include "Refusal.h"
#include "Selection.h"
#include "SurfaceContext.h"
#include "TileTools.h"

#include <cstring>

namespace {

// The whole map in cells, used to clip both select rectangles and pasted blocks.
const QRect MapCells(0, 0, MapColumns, MapRows);

} // namespace

void TRectangleSelectTool::moved()
{
    if (!m_drag.active)
        return;
    m_drag.end = pointerCell();
    // Or-ed in, so a drag that leaves the pressed cell and comes back still counts as moved.
    m_moved |= m_drag.end != m_drag.start;
}

void TRectangleSelectTool::press(const TPointerEvent& event)
{
    if (event.button != Qt::LeftButton)
        return;
    const Qt::KeyboardModifiers m = event.modifiers;
    const bool shift = m & Qt::ShiftModifier;
    const bool control = m & Qt::ControlModifier;
    // The modifiers are read only at press time, so changing them mid-drag has no effect.
    m_combine = shift && control ? Combine::Intersect
                : shift          ? Combine::Add
                : control        ? Combine::Subtract
                                 : Combine::Replace;
    m_moved = false;
    m_drag.begin(pointerCell());
}

void TRectangleSelectTool::release()
{
    // Clears the drag as it reads it, so each press is applied once. Nothing is applied after
    // leave has ended the drag.
    if (!std::exchange(m_drag.active, false))
        return;
    TSelection& selection = m_context.selection;
    const QRegion rect = m_drag.cells() & MapCells;
    switch (m_combine) {
    case Combine::Replace:
        // A click without movement clears the cells instead of selecting a single one.
        selection.setCells(m_moved ? rect : QRegion());
        break;
    case Combine::Add:
        selection.setCells(selection.cells() | rect);
        break;
    case Combine::Subtract:
        selection.setCells(selection.cells() - rect);
        break;
    case Combine::Intersect:
        selection.setCells(selection.cells() & rect);
        break;
    }
}

QString TRectangleSelectTool::statusText() const
{
    if (!m_drag.active) {
        const QPoint cell = pointerCell();
        return QString::asprintf("|Select     x=%d     y=%d", cell.x(), cell.y());
    }
    const QRect rect = m_drag.cells();
    return QString::asprintf("|Select     x=%d     y=%d     width=%d     height=%d", rect.x(),
                             rect.y(), rect.width(), rect.height());
}

void TRectangleSelectTool::addOverlay(TOverlay& overlay) const
{
    const TViewport viewport = m_context.viewport();
    if (m_drag.active)
        overlay.fills.push_back({QRegion(viewport.levelPixelRect(m_drag.cells())), SelectionFill});
    m_drag.addFrame(overlay, viewport);
}

void TPasteTool::click()
{
    TSurfaceContext& c = m_context;
    try {
        qsizetype outside = 0;
        // Without a block nothing is placed and outside stays 0, so nothing is reported.
        if (m_block)
            PlaceBlock(c.document, c.history, c.viewport(), *m_block, pointerCell(), &outside);
        // The part that fit stays placed. The objects left out are reported once the click is
        // over.
        if (outside > 0)
            RefuseAfterEvent(c.controls.paintBox, TError(LeftOutText(outside, c.viewport())));
    } catch (const TError& error) {
        // Errors such as too many objects are deferred the same way, so the button's release still
        // completes.
        RefuseAfterEvent(c.controls.paintBox, error);
    }
    // The block stays on the pointer for the next copy, until Esc or the right button.
}

QString TPasteTool::statusText() const
{
    const QPoint cell = pointerCell();
    const int width = m_block ? m_block->width : 0;
    const int height = m_block ? m_block->height : 0;
    const int objects = m_block ? int(m_block->objects.size()) : 0;
    return QString::asprintf("|Paste     x=%d     y=%d     width=%d     height=%d     objects=%d",
                             cell.x(), cell.y(), width, height, objects);
}

void TPasteTool::addOverlay(TOverlay& overlay) const
{
    // Nothing is drawn until the pointer has moved over the view, so the block never appears at a
    // stale position.
    if (!m_block || !m_tracked)
        return;
    TSurfaceContext& c = m_context;
    const TViewport viewport = c.viewport();
    const QRect block =
        viewport.levelPixelRect(QRect(pointerCell(), QSize(m_block->width, m_block->height)));
    // A block of objects only has no cell area to draw or frame.
    if (m_block->width > 0 && m_block->height > 0) {
        overlay.pointerBlock = m_block;
        overlay.pointerBlockRect = block;
        overlay.pointerFrames.push_back({block, TFrameStyle::Cells});
    }
    for (const TLevelObject& object : m_block->objects)
        overlay.pointerFrames.push_back(
            {c.objects.drawnRect(Offset(object, block.topLeft())), TFrameStyle::Objects});
}

bool PlaceBlock(TLevelDocument& document, TEditHistory& history, const TViewport& viewport,
                const TLevelBlock& block, QPoint cell, qsizetype* outside)
{
    // Objects are positioned from the pixel of the target cell. The count of those left out comes
    // back in pasted.outside.
    TPastedObjects pasted =
        PastedObjects(document, block, viewport.levelPixelOfCell(cell), viewport);
    if (outside)
        *outside = pasted.outside;
    std::vector<TLevelObject>& objects = pasted.objects;
    // Example: a 5x4 block at cell (-2,1) clips to a rect 3 wide starting at column 0, so left = 2
    // and copying starts at block column 2.
    const QRect rect = QRect(cell, QSize(block.width, block.height)) & MapCells;
    TCellChanges changes;
    if (!rect.isEmpty()) {
        std::vector<std::uint8_t> before = TCellChanges::tilesIn(document.Map(), rect);
        std::vector<std::uint8_t> after = before;
        const int left = rect.left() - cell.x();
        for (int y = 0; y < rect.height(); ++y) {
            const int by = rect.top() + y - cell.y();
            std::uint8_t* row = after.data() + std::size_t(y) * rect.width();
            // With no presence mask, every block cell is written, tile 0 included. With a mask,
            // only the cells the block holds overwrite the map.
            if (block.present.empty()) {
                std::memcpy(row, &block.tiles[std::size_t(by) * block.width + left],
                            std::size_t(rect.width()));
                continue;
            }
            for (int x = 0; x < rect.width(); ++x)
                if (block.holds(left + x, by))
                    row[x] = block.tile(left + x, by);
        }
        changes = TCellChanges::compared(rect, std::move(before), std::move(after));
    }
    // Nothing would change, so no step is pushed and the caller gets false.
    if (changes.isEmpty() && objects.empty())
        return false;
    history.push(
        new TLevelEditCommand(document, TStep::Paste, std::move(changes), {}, std::move(objects)));
    return true;
}
