#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QWidget>

class QScreen;
class TCellColours;

// How many cells one pixel of the overview shows.
enum class TOverviewScale {
    Cell,  // one pixel per cell: 1024 x 1024
    Block, // one pixel per 2 x 2 cells: 512 x 512
};

// The Overview window's contents: the whole map small, with the part the level view shows
// framed. A press of the left button, and each move while it is held, asks for the view to be
// centred on the cell under the pointer (at Block, the top-left cell of the block there).
// The widget's size is its picture's; it repaints only what a change touches.
class TOverview : public QWidget
{
    Q_OBJECT
public:
    // Window frame allowed for around the picture when choosing a scale.
    static constexpr int FrameWidth = 16;
    static constexpr int FrameHeight = 64;

    // colours is read whenever the widget paints or a change is reported; it must outlive the
    // widget.
    TOverview(const TCellColours& colours, TOverviewScale scale, QWidget* parent = nullptr);

    // Cell where a window of 1024 x 1024 pixels and its frame fit the available area, else
    // Block; Block without a screen.
    static TOverviewScale scaleFor(const QSize& available);
    static TOverviewScale scaleFor(const QScreen* screen);

    TOverviewScale scale() const { return m_scale; }
    int cellsPerPixel() const { return m_scale == TOverviewScale::Cell ? 1 : 2; }
    // What the widget shows under the frame: the colours' picture at Cell, at Block a picture
    // of its own, each pixel the average of its four cells (each channel rounded).
    const QImage& picture() const;

    // The colours of these cells changed; the TCellColours already holds them.
    void cellsChanged(const QRect& cells);
    // Every colour may have changed: other tiles or metrics, another level.
    void allChanged();

    // The cells the level view shows: fractional at zoom steps, and may reach past the map.
    void setVisibleArea(const QRectF& cells);
    QRectF visibleArea() const { return m_visibleArea; }
    // The frame around it in widget pixels, clipped to the map so that its sides show along the
    // map's edge where the view reaches past it; empty when nothing of the map shows.
    QRect frameRect() const { return m_frame; }

Q_SIGNALS:
    void centreRequested(QPoint cell);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int side() const;
    // Averages the blocks of these picture pixels again from the colours.
    void reduce(const QRect& pixels);
    QPoint cellAt(const QPointF& position) const;
    QRect frameFor(const QRectF& cells) const;

    const TCellColours& m_colours;
    TOverviewScale m_scale;
    QImage m_blocks; // Block only
    QRectF m_visibleArea;
    QRect m_frame;
};

// The Overview tool window: the overview at its fixed size, captioned "Overview". The main
// window keeps its place and whether it shows.
class TOverviewWindow : public QWidget
{
    Q_OBJECT
public:
    TOverviewWindow(const TCellColours& colours, TOverviewScale scale, QWidget* parent = nullptr);

    TOverview* overview() const { return m_overview; }

Q_SIGNALS:
    // The user closed the window.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TOverview* m_overview;
};
