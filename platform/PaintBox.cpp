#include "PaintBox.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

PaintBox::PaintBox(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_surface = QImage(1, 1, QImage::Format_RGB32);
    m_surface.fill(faceColor());
}

QColor PaintBox::faceColor() const
{
    return palette().color(QPalette::Window);
}

QRect PaintBox::clipRect() const
{
    return m_platformClip.isEmpty() ? QRect(QPoint(0, 0), size()) : m_platformClip;
}

void PaintBox::copyRect(const QRect& dest, const QImage& source, const QRect& sourceRect)
{
    QPainter p(&m_surface);
    if (m_copyMode == CopyMode::SrcPaint)
        p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    else
        p.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect inside = sourceRect.intersected(source.rect());
    if (inside != sourceRect && m_copyMode == CopyMode::SrcCopy)
        p.fillRect(dest, Qt::black);
    if (!inside.isEmpty())
        p.drawImage(dest.topLeft() + (inside.topLeft() - sourceRect.topLeft()), source, inside);
    surfaceChanged(QRect(dest.topLeft(), sourceRect.size()));
}

void PaintBox::frameRect(const QRect& rect, const QColor& color)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    QPainter p(&m_surface);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Four one-pixel strips: the border lies inside the rectangle.
    p.drawRect(rect.left(), rect.top(), rect.width(), 1);
    p.drawRect(rect.left(), rect.bottom(), rect.width(), 1);
    p.drawRect(rect.left(), rect.top(), 1, rect.height());
    p.drawRect(rect.right(), rect.top(), 1, rect.height());
    surfaceChanged(rect);
}

void PaintBox::surfaceChanged()
{
    // Drawing done while the platform repaints is shown by that same repaint.
    if (m_inPlatformPaint)
        return;
    m_drawnSinceShown = true;
    update();
}

void PaintBox::surfaceChanged(const QRect& part)
{
    if (m_inPlatformPaint || part.isEmpty())
        return;
    m_drawnSinceShown = true;
    update(part);
}

void PaintBox::paintEvent(QPaintEvent* event)
{
    // A repaint the program asked for only shows the surface; one the platform needs (the
    // control was uncovered or resized) lets the owner redraw first, limited to that part.
    if (!m_drawnSinceShown) {
        // The owner's redraw may throw (an unreadable picture); the repaint state must not
        // outlive it.
        struct PlatformPaint
        {
            PaintBox* box;
            ~PlatformPaint()
            {
                box->m_inPlatformPaint = false;
                box->m_platformClip = QRect();
            }
        } restore{this};
        m_platformClip = event->rect();
        m_inPlatformPaint = true;
        Q_EMIT paint();
    }
    m_drawnSinceShown = false;
    QPainter p(this);
    p.drawImage(event->rect().topLeft(), m_surface, event->rect());
}

void PaintBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QImage resized(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    resized.fill(faceColor());
    QPainter p(&resized);
    p.drawImage(0, 0, m_surface);
    p.end();
    m_surface = resized;
    m_drawnSinceShown = false;
}

void PaintBox::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    Q_EMIT pointerLeft();
}

void PaintBox::mousePressEvent(QMouseEvent* event)
{
    m_clickArmed = event->button() == Qt::LeftButton;
    Q_EMIT mouseDown(event->button(), event->position().toPoint());
}

void PaintBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click: the double click first, then its down; its release
    // brings no click.
    m_clickArmed = false;
    if (event->button() == Qt::LeftButton)
        Q_EMIT dblClick();
    Q_EMIT mouseDown(event->button(), event->position().toPoint());
}

void PaintBox::mouseMoveEvent(QMouseEvent* event)
{
    Q_EMIT mouseMove(event->position().toPoint());
}

void PaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && m_clickArmed) {
        m_clickArmed = false;
        if (rect().contains(pos))
            Q_EMIT click();
    }
    Q_EMIT mouseUp(event->button(), pos);
}
