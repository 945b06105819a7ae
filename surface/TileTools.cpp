/*
 * The tile-painting tools that work on the pointer's cell (rectangle fill, flood fill, eyedropper)
 * and their helpers for dragged rectangles, translucent previews and picking a tile. Each tool
 * changes the level only by pushing a command onto the edit history. The previews are built in the
 * const addOverlay calls and cached in mutable members, so repeated overlays reuse their blocks
 * and outlines.
 */
#include "TileTools.h"

#include "EditCommands.h"
#include "EditHistory.h"
#include "FloodFill.h"
#include "LevelBlock.h"
#include "LevelDocument.h"
#include "Overlay.h"
#include "SurfaceContext.h"
#include "TilePalette.h"
#include "ToolRegistry.h"

#include <random>

bool TTileTool::pickOnAltPress(const TPointerEvent& event)
{
    // Set on every press, so a plain press clears the pick of the press before and its click
    // paints again.
    m_picked = event.button == Qt::LeftButton && (event.modifiers & Qt::AltModifier);
    if (m_picked)
        PickTile(m_context, pointerCell());
    return m_picked;
}

QRect CellsBetween(QPoint a, QPoint b)
{
    // Both corners are included: (5, 3) and (2, 7) give columns 2 to 5 and rows 3 to 7, four cells
    // wide and five high.
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

void TCellDrag::addFrame(TOverlay& overlay, const TViewport& viewport) const
{
    if (active)
        overlay.frames.push_back({viewport.levelPixelRect(cells()), TFrameStyle::Cells});
}

void TTilePreview::add(TOverlay& overlay, const TViewport& viewport, const TStamp& stamp,
                       const QRect& area, QPoint corner, bool pointer) const
{
    // Clipped to the map first, so the block and the comparison below cover only cells that exist.
    const QRect cells = area.intersected(QRect(0, 0, MapColumns, MapRows));
    if (cells.isEmpty())
        return;
    // The block made last, while it holds these tiles: a pointer move makes nothing new.
    const auto holdsTiles = [&](const TLevelBlock& block) {
        if (block.width != cells.width() || block.height != cells.height())
            return false;
        auto tile = block.tiles.begin();
        for (int y = cells.top(); y <= cells.bottom(); ++y)
            for (int x = cells.left(); x <= cells.right(); ++x)
                if (*tile++ != stamp.at(x - corner.x(), y - corner.y()))
                    return false;
        return true;
    };
    // Any difference in size or in a single tile builds a fresh block; the old one stays alive for
    // whichever overlay still holds it.
    if (!m_block || !holdsTiles(*m_block)) {
        auto block = std::make_shared<TLevelBlock>();
        block->width = cells.width();
        block->height = cells.height();
        block->tiles.reserve(std::size_t(block->width) * std::size_t(block->height));
        for (int y = cells.top(); y <= cells.bottom(); ++y)
            for (int x = cells.left(); x <= cells.right(); ++x)
                block->tiles.push_back(stamp.at(x - corner.x(), y - corner.y()));
        m_block = std::move(block);
    }
    const QRect pixels = viewport.levelPixelRect(cells);
    if (pointer) {
        overlay.pointerBlock = m_block;
        overlay.pointerBlockRect = pixels;
        overlay.pointerBlockAlpha = PreviewAlpha;
        overlay.pointerFrames.push_back({pixels, TFrameStyle::Cells});
    } else {
        overlay.block = m_block;
        overlay.blockRect = pixels;
        overlay.blockAlpha = PreviewAlpha;
    }
}

void PickTile(TSurfaceContext& context, QPoint cell)
{
    context.state.CurrentTile = context.document.Cell(cell.x(), cell.y());
    ++context.state.TileChoices;
    // A temporary palette on the same context scrolls the palette to the new tile and repaints it.
    TTilePalette(context).followCurrentTile();
}

void TRectangleFillTool::moved()
{
    if (m_drag.active)
        m_drag.end = pointerCell();
}

void TRectangleFillTool::press(const TPointerEvent& event)
{
    if (event.button != Qt::LeftButton || pickOnAltPress(event))
        return;
    m_drag.begin(pointerCell());
}

void TRectangleFillTool::release()
{
    // The drag ends here even when nothing is written below, since exchange clears active before
    // any early return.
    if (!std::exchange(m_drag.active, false))
        return;
    TSurfaceContext& c = m_context;
    const QRect dragged = m_drag.cells();
    const QRect rect = dragged.intersected(QRect(0, 0, MapColumns, MapRows));
    if (rect.isEmpty())
        return;
    std::vector<std::uint8_t> before = TCellChanges::tilesIn(c.document.Map(), rect);
    std::vector<std::uint8_t> after(before.size(), std::uint8_t(c.state.CurrentTile & 0xff));
    if (c.state.paintsStamp()) {
        // The stamp repeats from the dragged rectangle's corner; random mode picks each cell.
        const TStamp stamp = c.state.currentStamp();
        // One generator serves every release and is seeded once. Each cell draws a uniform index
        // into all of the stamp's tiles, so a tile the stamp holds twice is picked twice as often.
        static std::mt19937 random{std::random_device{}()};
        std::uniform_int_distribution<std::size_t> pick(0, stamp.tiles.size() - 1);
        std::size_t i = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                after[i++] = c.state.RandomMode ? stamp.tiles[pick(random)]
                                                : stamp.at(x - dragged.left(), y - dragged.top());
    }
    TCellChanges changes = TCellChanges::compared(rect, std::move(before), std::move(after));
    // Cells that all held the tile already: nothing to take back.
    if (changes.isEmpty())
        return;
    c.history.push(new TChangeCellsCommand(c.document, TStep::FillRectangle, std::move(changes)));
}

QString TRectangleFillTool::statusText() const
{
    const int tile = m_context.state.CurrentTile;
    if (!m_drag.active) {
        const QPoint cell = pointerCell();
        return QString::asprintf("|Fill rectangle     x=%d     y=%d     tile=%d", cell.x(),
                                 cell.y(), tile);
    }
    const QRect rect = m_drag.cells();
    // While dragging, the position and size shown are those of the dragged rectangle before it is
    // clipped to the map.
    return QString::asprintf("|Fill rectangle     x=%d     y=%d     width=%d     height=%d     "
                             "tile=%d",
                             rect.x(), rect.y(), rect.width(), rect.height(), tile);
}

void TRectangleFillTool::addOverlay(TOverlay& overlay) const
{
    const TViewport viewport = m_context.viewport();
    // Random mode picks each cell at the release: the frame alone tells where.
    if (m_drag.active && !m_context.state.RandomMode)
        m_preview.add(overlay, viewport, m_context.state.currentStamp(), m_drag.cells(),
                      m_drag.cells().topLeft(), false);
    m_drag.addFrame(overlay, viewport);
}

TFloodFillTool::TFloodFillTool(TSurfaceContext& context, TLevelView& view)
    : TTileTool(context, view)
{
    context.document.listen(&m_receiver, [this](const TDocumentChange& change) {
        using Kind = TDocumentChange::Kind;
        if (change.kind == Kind::Cells || change.kind == Kind::Reset)
            m_found.reset();
    });
}

TFloodFillTool::~TFloodFillTool() = default;

void TFloodFillTool::addOverlay(TOverlay& overlay) const
{
    const TSurfaceContext& c = m_context;
    const QPoint cell = pointerCell();
    // Outside the map there is no region, and the last search is kept for when the pointer
    // returns.
    if (cell.x() < 0 || cell.x() >= MapColumns || cell.y() < 0 || cell.y() >= MapRows)
        return;
    const int under = c.document.Cell(cell.x(), cell.y());
    const int tile = c.state.CurrentTile & 0xff;
    // A cell of the region found last is in the same region.
    const bool same =
        m_found && m_found->under == under && m_found->tile == tile &&
        (m_found->cell == cell || (m_found->outline && m_found->outline->contains(cell)));
    if (!same) {
        Found found{cell, under, tile, nullptr};
        // A cell that already holds the tile would fill nothing, so it gets no search and no
        // outline; a search that gives no region likewise leaves none.
        if (under != tile)
            if (std::optional<std::vector<TCellSpan>> region =
                    FloodRegion(c.document, cell, PreviewBudget))
                found.outline =
                    std::make_shared<const TCellOutline>(RegionOutline(c.document, *region));
        m_found = std::move(found);
    }
    if (m_found->outline)
        overlay.pointerOutline = m_found->outline;
}

void TFloodFillTool::press(const TPointerEvent& event)
{
    pickOnAltPress(event);
}

void TFloodFillTool::click()
{
    // A click after an Alt+press only picked the tile.
    if (m_picked)
        return;
    TSurfaceContext& c = m_context;
    // A cell outside the map, or one that holds the tile already, makes no step.
    c.history.push(
        new TFloodFillCommand(c.document, pointerCell(), std::uint8_t(c.state.CurrentTile & 0xff)));
}

QString TFloodFillTool::statusText() const
{
    const QPoint cell = pointerCell();
    return QString::asprintf("|Flood fill     x=%d     y=%d     tile=%d", cell.x(), cell.y(),
                             m_context.state.CurrentTile);
}

void TEyedropperTool::click()
{
    PickTile(m_context, pointerCell());
    TEditorState& s = m_context.state;
    // Hands back to the tool it was called from when that was a tile tool, and otherwise to the
    // tile brush.
    s.Mode = isTileMode(s.ResumeMode) ? s.ResumeMode : emPutTile;
}

QString TEyedropperTool::statusText() const
{
    const QPoint cell = pointerCell();
    return QString::asprintf("|Pick tile     x=%d     y=%d     tile=%d", cell.x(), cell.y(),
                             m_context.document.Cell(cell.x(), cell.y()));
}
