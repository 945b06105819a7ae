#include "PaintBox.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cstdlib>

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

std::vector<PaintBox::SurfacePart> PaintBox::surfaceParts(const QRect& rect) const
{
    std::vector<SurfacePart> parts;
    const QRect inside = rect.intersected(m_surface.rect());
    if (inside.isEmpty())
        return parts;
    const int width = m_surface.width();
    const int height = m_surface.height();
    // Control pixels from x on lie at surface column x + wrap, until the surface's edge.
    const auto spans = [](int first, int last, int wrap, int size) {
        std::vector<std::pair<int, int>> runs; // control start, length
        int at = first;
        while (at <= last) {
            const int kept = (at + wrap) % size;
            const int length = std::min(last - at + 1, size - kept);
            runs.emplace_back(at, length);
            at += length;
        }
        return runs;
    };
    for (const auto& [y, rows] : spans(inside.top(), inside.bottom(), m_wrap.y(), height))
        for (const auto& [x, columns] : spans(inside.left(), inside.right(), m_wrap.x(), width))
            parts.push_back({QRect(x, y, columns, rows),
                             QPoint((x + m_wrap.x()) % width, (y + m_wrap.y()) % height)});
    return parts;
}

QImage PaintBox::shown() const
{
    if (m_wrap.isNull())
        return m_surface.copy();
    QImage picture(m_surface.size(), m_surface.format());
    QPainter p(&picture);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const SurfacePart& part : surfaceParts(m_surface.rect()))
        p.drawImage(part.control.topLeft(), m_surface, QRect(part.surface, part.control.size()));
    return picture;
}

void PaintBox::scrollSurface(QPoint delta)
{
    const int width = m_surface.width();
    const int height = m_surface.height();
    // The content at p moves to p + delta, so the control's pixel p + delta is kept where p was.
    m_wrap = QPoint(((m_wrap.x() - delta.x()) % width + width) % width,
                    ((m_wrap.y() - delta.y()) % height + height) % height);
    if (m_inPlatformPaint)
        return;
    // The screen's picture moves too; the strips that come in are drawn by the owner and shown
    // by the paint event that the move asks for.
    m_drawnSinceShown = true;
    if (std::abs(delta.x()) < width && std::abs(delta.y()) < height && isVisible())
        scroll(delta.x(), delta.y());
    else
        update();
}

// Draws on the surface through a painter per part of the control rectangle 'within', each set up
// to take control pixels.
template <typename Draw>
static void drawInParts(PaintBox& box, QImage& surface, const QRect& within, const Draw& draw)
{
    for (const PaintBox::SurfacePart& part : box.surfaceParts(within)) {
        QPainter p(&surface);
        p.setClipRect(QRect(part.surface, part.control.size()));
        p.translate(part.surface - part.control.topLeft());
        draw(p);
    }
}

void PaintBox::copyRect(const QRect& dest, const QImage& source, const QRect& sourceRect)
{
    drawInParts(*this, m_surface, dest, [&](QPainter& p) {
        if (m_copyMode == CopyMode::SrcPaint)
            p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        else
            p.setCompositionMode(QPainter::CompositionMode_Source);
        const QRect inside = sourceRect.intersected(source.rect());
        if (inside != sourceRect && m_copyMode == CopyMode::SrcCopy)
            p.fillRect(dest, Qt::black);
        if (!inside.isEmpty())
            p.drawImage(dest.topLeft() + (inside.topLeft() - sourceRect.topLeft()), source, inside);
    });
    surfaceChanged(QRect(dest.topLeft(), sourceRect.size()));
}

void PaintBox::frameRect(const QRect& rect, const QColor& color)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    drawInParts(*this, m_surface, rect, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // Four one-pixel strips: the border lies inside the rectangle.
        p.drawRect(rect.left(), rect.top(), rect.width(), 1);
        p.drawRect(rect.left(), rect.bottom(), rect.width(), 1);
        p.drawRect(rect.left(), rect.top(), 1, rect.height());
        p.drawRect(rect.right(), rect.top(), 1, rect.height());
    });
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
    for (const SurfacePart& part : surfaceParts(event->rect()))
        p.drawImage(part.control.topLeft(), m_surface, QRect(part.surface, part.control.size()));
}

void PaintBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QImage resized(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    resized.fill(faceColor());
    QPainter p(&resized);
    if (m_wrap.isNull())
        p.drawImage(0, 0, m_surface);
    else
        p.drawImage(0, 0, shown());
    p.end();
    m_surface = resized;
    m_wrap = QPoint();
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
    Q_EMIT mouseDown(TPointerEvent::from(*event));
}

void PaintBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click: the double click first, then its down; its release
    // brings no click.
    m_clickArmed = false;
    const TPointerEvent pointer = TPointerEvent::from(*event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT dblClick(pointer);
    Q_EMIT mouseDown(pointer);
}

void PaintBox::mouseMoveEvent(QMouseEvent* event)
{
    Q_EMIT mouseMove(TPointerEvent::from(*event));
}

void PaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    const TPointerEvent pointer = TPointerEvent::from(*event);
    if (event->button() == Qt::LeftButton && m_clickArmed) {
        m_clickArmed = false;
        if (rect().contains(pointer.position))
            Q_EMIT click(pointer);
    }
    Q_EMIT mouseUp(pointer);
}
