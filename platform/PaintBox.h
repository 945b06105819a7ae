#pragma once

#include "PointerEvent.h"

#include <QImage>
#include <QRect>
#include <QWidget>
#include <vector>

// How a rectangle copy combines with what the surface already holds.
enum class CopyMode {
    SrcCopy,  // plain copy
    SrcPaint, // source OR destination
};

// A control that is drawn on at any time. It owns a drawing surface of its own size, which
// handlers draw into whenever they need to and which the widget shows. Mouse events arrive in
// the order of the original platform: for a press and release down, click, up (the click only
// when released over the control); for a double click down, click, up, double click, down, up.
// The pointer stays captured while a button is held, so moves may lie outside the control.
//
// The surface is a ring in both directions: the owner may move everything shown by any distance
// at the cost of drawing what comes in (scrollSurface), and the control's pixel p is kept at
// surface pixel (p + wrapOrigin()) modulo the surface's size. The wrap origin is (0, 0) until the
// owner scrolls the surface, so owners that never do can take the surface's pixels as the
// control's.
class PaintBox : public QWidget
{
    Q_OBJECT
public:
    explicit PaintBox(QWidget* parent = nullptr);

    // The drawing surface, always of the control's size, in QImage::Format_RGB32.
    QImage& surface() { return m_surface; }
    const QImage& surface() const { return m_surface; }

    // Where the surface holds the control's top-left pixel.
    QPoint wrapOrigin() const { return m_wrap; }
    // Everything shown moves by delta (what was at p shows at p + delta), the pixels moved out
    // come in on the opposite side, and the control's picture on the screen moves along; the
    // owner then draws the strips that came in.
    void scrollSurface(QPoint delta);
    // The owner draws all of the surface anew: the control's pixels start at the surface's
    // top-left corner again.
    void resetWrap() { m_wrap = QPoint(); }
    // A rectangle of the control's pixels, in the parts it is kept in: each part as control
    // pixels and where it lies on the surface.
    struct SurfacePart
    {
        QRect control;
        QPoint surface;
    };
    std::vector<SurfacePart> surfaceParts(const QRect& rect) const;
    // The control's picture as it shows, whatever the wrap origin.
    QImage shown() const;

    CopyMode copyMode() const { return m_copyMode; }
    void setCopyMode(CopyMode mode) { m_copyMode = mode; }

    // The area a redraw must cover: the part being repainted while the platform repaints the
    // control after it was uncovered, otherwise the whole control.
    QRect clipRect() const;

    // Copies sourceRect of source onto dest (same size) under the current copy mode.
    // Parts of sourceRect outside the source image copy as black.
    void copyRect(const QRect& dest, const QImage& source, const QRect& sourceRect);
    // Draws the border of rect inside it, one pixel wide.
    void frameRect(const QRect& rect, const QColor& color);
    // Schedules showing the surface; the drawing functions above call it themselves.
    void surfaceChanged();
    // Only this part of the surface changed (surface pixels).
    void surfaceChanged(const QRect& part);

    // The colour the control is filled with before anything is drawn (the window face colour).
    QColor faceColor() const;

Q_SIGNALS:
    void paint();
    // Each carries its event whole; a click and a double click carry the release or press that
    // made them.
    void mouseDown(const TPointerEvent& event);
    void mouseMove(const TPointerEvent& event);
    void mouseUp(const TPointerEvent& event);
    void click(const TPointerEvent& event);
    void dblClick(const TPointerEvent& event);
    // The pointer left the control.
    void pointerLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage m_surface;
    QPoint m_wrap;
    CopyMode m_copyMode = CopyMode::SrcCopy;
    QRect m_platformClip; // non-empty only while the platform repaints
    bool m_drawnSinceShown = false;
    bool m_inPlatformPaint = false;
    bool m_clickArmed = false;
};
