#pragma once

#include "LevelRenderer.h"
#include "MapEdge.h"
#include "Overlay.h"
#include "Viewport.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

struct TSurfaceContext;

// The level view: the grid overlay, the tiles of the visible cells and the placed objects, drawn
// by the level renderer into the view's surface at the editor state's zoom, and the tools'
// overlay over them. It redraws from the document's change reports: a change makes the view
// pixels it touches stale, and the next flush() (which every handler of the editing surface runs
// before it returns) redraws those pixels alone, their objects and the overlay over them
// included, to the same pixels a whole redraw gives. Moving the view by pixels moves the
// surface's pixels along (without copying them) and draws only what comes in.
class TLevelView
{
public:
    // drawingHelpers: threads that draw bands of the view beside the caller; < 0 picks as
    // many as the machine has processors to spare.
    explicit TLevelView(TSurfaceContext& context, int drawingHelpers = -1);

    // The redraw of the visible cells: the view's paint event, both scroll bars' change
    // event, the main window's FormPaint.
    void paint();
    // Redraws when something changed since the last redraw.
    void flush();
    // Something the view shows changed (all of it); onStale hears of it when the view was not
    // stale yet.
    void markStale();
    // Only this part of the view (view pixels) changed.
    void markStale(const QRect& part);
    bool isStale() const { return m_stale; }
    std::function<void()> onStale;
    // While one lives, marks do not call onStale: its owner flushes before it ends. Should the
    // flush not come (an exception), onStale hears of the stale view at its end.
    class TFlushFollows
    {
    public:
        explicit TFlushFollows(TLevelView& view)
            : m_view(view), m_outer(std::exchange(view.m_flushFollows, true))
        {
        }
        ~TFlushFollows()
        {
            m_view.m_flushFollows = m_outer;
            if (!m_outer && m_view.m_stale && m_view.onStale)
                m_view.onStale();
        }
        TFlushFollows(const TFlushFollows&) = delete;
        TFlushFollows& operator=(const TFlushFollows&) = delete;

    private:
        TLevelView& m_view;
        bool m_outer;
    };
    // The view came to show another part of the level, another zoom or another size (once it
    // is drawn, also by a scroll bar's change).
    std::function<void()> onMoved;
    // A whole drawing found other tiles and made the cell colours anew.
    std::function<void()> onColoursRedrawn;

    // Rebuilds the grid image for the view's current size and tile size.
    void buildGridImage();
    // View > "Level Objects" and its button: inverts the setting, then redraws.
    void toggleObjects();
    // View > "Grid Lines" and its button: inverts the setting, rebuilds the grid, redraws.
    void toggleGrid();

    // Moving the view. Its place is the pixel of the whole level, drawn at the view's zoom,
    // that the view's top-left pixel shows; the scroll bars follow, and the view keeps within
    // the map's reach: from its top-left corner to where the scroll bars' last positions show
    // the map's last column and row, or its right and bottom edges, whichever comes first.
    // By delta view pixels.
    void panBy(QPoint delta);
    // The same, as the scroll bars and the wheel move it: no further on than the scroll bars'
    // last positions put the view's corner (or than it stands), so that at zoom 1 a view on a
    // cell's corner stays on cells' corners.
    void scrollBy(QPoint delta);
    void moveTo(qint64 x, qint64 y);
    // So that the level pixel shows in the middle of the view.
    void centreOn(QPoint level);
    // Another zoom step, the level pixel under the view pixel anchor staying under it.
    void zoomAround(TZoom zoom, QPoint anchor);
    // The zoom step, the view at (x, y) of the level drawn at it.
    void showAt(TZoom zoom, qint64 x, qint64 y);
    // The largest zoom step at which width x height cells fit in the view, at least the
    // smallest step.
    TZoom zoomFitting(QSize cells) const;
    // The part of the map the view shows, in cells.
    QRectF shownCells() const;

    // What the tools show over the level. Its parts that follow the pointer belong to the
    // place the view stood at when it was set: a whole redraw at another one leaves them out.
    void setOverlay(const TOverlay& overlay);
    const TOverlay& overlay() const { return m_overlay; }

    const QImage& gridImage() const { return m_gridImage; }
    TLevelRenderer& renderer() { return m_renderer; }

    // Cells shown across an extent of the view (in level pixels): the partly visible last one
    // counts, and so does one more when the extent is a whole number of tiles.
    static int visibleCells(int extent, int tileSize) { return extent / tileSize + 1; }
    // A scroll bar's maximum for that many visible cells; never below 0.
    static int scrollMaximum(int visible);
    // A scroll bar's maximum for a view extent view pixels long at the zoom: at zoom 1 the one
    // above; elsewhere the last position from which the view shows the map's last cell.
    static int scrollMaximum(TZoom zoom, int extent, int tileSize);

private:
    void cellsChanged(const QRect& cells);
    void levelRectChanged(const QRect& level);
    // The map's edge and the stored extent over a drawing whose top-left pixel is at's.
    void drawEdge(QImage& target, const TViewport& at);
    // The view pixels under what the overlay draws.
    void markOverlay(const TOverlay& overlay);
    void redrawParts();
    // paint's drawing.
    void drawWhole();
    // Draws the overlay over the surface within the view pixels given (parts, else within; the
    // whole surface when both are empty), part by part as the surface keeps them.
    void drawOverlayOnSurface(const QRegion& within, const std::vector<QRect>* parts = nullptr);
    // The scroll bars' maxima for the view's size and zoom.
    QPoint scrollMaxima() const;
    // The last place the view may take on each axis (see moveTo).
    qint64 reach(int extent, int tileSize, int maximum) const;
    // Sets the editor state and the scroll bars to the place, brought within reach.
    void place(qint64 x, qint64 y);
    void moved();

    TSurfaceContext& m_context;
    TLevelRenderer m_renderer;
    QImage m_gridImage;
    // How the grid image was drawn, the lines the redraw ORs in.
    TGridLines m_grid;
    TOverlay m_overlay;
    TStoredExtent m_extent;
    std::optional<TViewport> m_overlayView; // where the view stood when the overlay was set
    bool m_stale = false;
    bool m_flushFollows = false; // a TFlushFollows lives
    // What a flush redraws when not all of it: parts of the view (view pixels).
    bool m_whole = false;
    std::vector<QRect> m_parts;
    // What the last whole drawing drew with: parts are drawn over it only while all of it
    // holds (see partsFit). A report of another catalogue or other tile metrics ends it.
    struct Drawn
    {
        bool valid = false;
        qint64 bitmap = 0;
        QSize surface;
    };
    Drawn m_drawn;
    // Where the view stood when the surface's pixels were drawn or last moved (its zoom and
    // tile metrics included).
    std::optional<TViewport> m_shownAt;
    bool partsFit() const;
    // The scroll bars' positions that the view last drew at or set: a bar found elsewhere was
    // moved by the user, and the view goes to that cell's corner.
    QPoint m_barPositions;
    bool m_placing = false; // setting the scroll bars itself
    // The document's reports reach the view through this, and end with it: a document that
    // outlives its view calls nothing of it.
    QObject m_receiver;
};
