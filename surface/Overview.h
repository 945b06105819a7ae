#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QVector>
#include <QWidget>

class TCellColours;

// The Map panel's contents: the map's stored extent (the whole map, or less where the level
// stores less) scaled to fit the widget with its aspect kept and centred in it, with the part
// the level view shows framed. Each pixel is the average of the cells it covers, so a wall one
// cell thick still shows when the map is reduced. A press of the left button, and each move
// while it is held, asks for the view to be centred on the cell under the pointer. A change of
// cells redraws only the pixels they fall in; a resize redraws the whole picture once.
class TOverview : public QWidget
{
    Q_OBJECT
public:
    // colours is read whenever the widget paints or a change is reported; it must outlive the
    // widget.
    explicit TOverview(const TCellColours& colours, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The cells shown, from the map's top-left corner: at most the map, at least one cell.
    void setExtent(QSize cells);
    QSize extent() const { return m_extent; }

    // What the widget shows under the frame, at pictureRect().
    const QImage& picture() const { return m_picture; }
    // Where the picture lies in the widget: the extent scaled to fit, centred.
    QRect pictureRect() const { return m_place; }

    // The colours of these cells changed; the TCellColours already holds them.
    void cellsChanged(const QRect& cells);
    // Every colour may have changed: other tiles or metrics, another level.
    void allChanged();

    // The cells the level view shows: fractional at zoom steps, and may reach past the map.
    void setVisibleArea(const QRectF& cells);
    QRectF visibleArea() const { return m_visibleArea; }
    // The frame around it in widget pixels, clipped to the picture so that its sides show along
    // the picture's edge where the view reaches past it; empty when nothing of it shows.
    QRect frameRect() const { return m_frame; }

    // The widget pixels that show some of these cells; empty outside the extent.
    QRect pixelsShowing(const QRect& cells) const
    {
        const QRect pixels = pixelsOf(cells);
        return pixels.isEmpty() ? QRect() : pixels.translated(m_place.topLeft());
    }
    // The cell under a widget position, the nearest one of the extent when outside it.
    QPoint cellAt(const QPointF& position) const;

Q_SIGNALS:
    void centreRequested(QPoint cell);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Places the picture for the widget's size and extent, and draws it whole.
    void layOut();
    // Averages these picture pixels again from the colours.
    void reduce(const QRect& pixels);
    // The picture pixels (picture coordinates) that show some of these cells.
    QRect pixelsOf(const QRect& cells) const;
    QRect frameFor(const QRectF& cells) const;

    const TCellColours& m_colours;
    QSize m_extent;
    QImage m_picture;
    QRect m_place;
    // For each picture column (row), its first cell, and one past its last at the end.
    QVector<int> m_columns;
    QVector<int> m_rows;
    QRectF m_visibleArea;
    QRect m_frame;
};
