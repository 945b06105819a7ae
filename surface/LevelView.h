#pragma once

#include "LevelRenderer.h"
#include "Overlay.h"

#include <QImage>
#include <QRect>
#include <functional>
#include <optional>
#include <vector>

struct TSurfaceContext;

// The level view: the grid overlay, the tiles of the visible cells and the placed objects, drawn
// by the level renderer into the view's surface, and the tools' overlay over them. It redraws
// from the document's change reports: a change makes the cells it touches stale, and the next
// flush() (which every handler of the editing surface runs before it returns) redraws those
// cells alone, their objects and the overlay over them included, to the same pixels a whole
// redraw gives.
class TLevelView
{
public:
    // drawingHelpers: threads that draw bands of the view beside the caller; < 0 picks as
    // many as the machine has processors to spare.
    explicit TLevelView(TSurfaceContext& context, int drawingHelpers = -1);

    // The redraw of the visible cells: the view's paint event, both scroll bars' change
    // event, the main window's FormPaint.
    void PaintBoxPaint();
    // Redraws when something changed since the last redraw.
    void flush();
    // Something the view shows changed (all of it); onStale hears of it when the view was not
    // stale yet.
    void markStale();
    // Only the cells under this part of the view (view pixels) changed.
    void markStale(const QRect& part);
    bool isStale() const { return m_stale; }
    std::function<void()> onStale;

    // Rebuilds the grid image for the view's current size and tile size.
    void BuildGridImage();
    // View > "Level Objects" and its button: inverts the setting, then redraws.
    void ViewLevelObjectClick();
    // View > "Grid Lines" and its button: inverts the setting, rebuilds the grid, redraws.
    void ViewGridClick();

    // What the tools show over the level. Its parts that follow the pointer belong to the
    // scroll position it was set at: a redraw at another one leaves them out.
    void setOverlay(const TOverlay& overlay);
    const TOverlay& overlay() const { return m_overlay; }

    const QImage& gridImage() const { return m_gridImage; }
    TLevelRenderer& renderer() { return m_renderer; }

    // Cells shown across an extent of the view: the partly visible last one counts, and so
    // does one more when the extent is a whole number of tiles.
    static int visibleCells(int extent, int tileSize) { return extent / tileSize + 1; }
    // A scroll bar's maximum for that many visible cells; never below 0.
    static int scrollMaximum(int visible);

private:
    void cellsChanged(const QRect& cells);
    void levelRectChanged(const QRect& level);
    // The cells under what the overlay draws.
    void markOverlay(const TOverlay& overlay);
    void redrawParts();

    TSurfaceContext& m_context;
    TLevelRenderer m_renderer;
    QImage m_gridImage;
    // How the grid image was drawn, the lines the redraw ORs in.
    TGridLines m_grid;
    TOverlay m_overlay;
    QPoint m_overlayScroll;
    bool m_stale = false;
    // What a flush redraws when not all of it: cell-aligned parts of the view (view pixels).
    bool m_whole = false;
    std::vector<QRect> m_parts;
    // What the last whole drawing drew with: parts are drawn over it only while all of it
    // holds (see partsFit).
    struct Drawn
    {
        bool valid = false;
        std::uint64_t catalogue = 0;
        TTileMetrics metrics;
        qint64 bitmap = 0;
        QSize surface;
    };
    Drawn m_drawn;
    bool partsFit() const;
};
