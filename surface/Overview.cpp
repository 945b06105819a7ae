#include "Overview.h"

#include "CellColours.h"
#include "LevelDocument.h"
#include "Overlay.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The mean of four channels, rounded half up.
inline std::uint32_t meanOf4(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                             int shift)
{
    const std::uint32_t sum = ((a >> shift) & 0xff) + ((b >> shift) & 0xff) +
                              ((c >> shift) & 0xff) + ((d >> shift) & 0xff);
    return ((sum + 2) >> 2) << shift;
}

// The pixels a frame drawn in rect covers: its two rings (all of it when it is that small).
QRegion ringsOf(const QRect& rect)
{
    return QRegion(rect) - QRegion(rect.adjusted(2, 2, -2, -2));
}

} // namespace

TOverview::TOverview(const TCellColours& colours, TOverviewScale scale, QWidget* parent)
    : QWidget(parent), m_colours(colours), m_scale(scale)
{
    if (m_scale == TOverviewScale::Block) {
        m_blocks = QImage(MapColumns / 2, MapRows / 2, QImage::Format_RGB32);
        reduce(m_blocks.rect());
    }
    setFixedSize(side(), side());
    // Every pixel is painted from the picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TOverviewScale TOverview::scaleFor(const QSize& available)
{
    return available.width() >= MapColumns + FrameWidth &&
                   available.height() >= MapRows + FrameHeight
               ? TOverviewScale::Cell
               : TOverviewScale::Block;
}

TOverviewScale TOverview::scaleFor(const QScreen* screen)
{
    return screen ? scaleFor(screen->availableGeometry().size()) : TOverviewScale::Block;
}

int TOverview::side() const
{
    return MapColumns / cellsPerPixel();
}

const QImage& TOverview::picture() const
{
    return m_scale == TOverviewScale::Cell ? m_colours.image() : m_blocks;
}

void TOverview::cellsChanged(const QRect& cells)
{
    const QRect r = cells.intersected(QRect(0, 0, MapColumns, MapRows));
    if (r.isEmpty())
        return;
    if (m_scale == TOverviewScale::Cell) {
        update(r);
        return;
    }
    const QRect pixels(QPoint(r.left() / 2, r.top() / 2), QPoint(r.right() / 2, r.bottom() / 2));
    reduce(pixels);
    update(pixels);
}

void TOverview::allChanged()
{
    if (m_scale == TOverviewScale::Block)
        reduce(m_blocks.rect());
    update();
}

void TOverview::reduce(const QRect& pixels)
{
    const QImage& cells = m_colours.image();
    std::uint8_t* bits = m_blocks.bits();
    const qsizetype stride = m_blocks.bytesPerLine();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        const auto* upper = reinterpret_cast<const std::uint32_t*>(cells.constScanLine(2 * y));
        const auto* lower = reinterpret_cast<const std::uint32_t*>(cells.constScanLine(2 * y + 1));
        auto* out = reinterpret_cast<std::uint32_t*>(bits + y * stride);
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const std::uint32_t a = upper[2 * x], b = upper[2 * x + 1];
            const std::uint32_t c = lower[2 * x], d = lower[2 * x + 1];
            out[x] = 0xff000000u | meanOf4(a, b, c, d, 16) | meanOf4(a, b, c, d, 8) |
                     meanOf4(a, b, c, d, 0);
        }
    }
}

QRect TOverview::frameFor(const QRectF& cells) const
{
    if (cells.isEmpty())
        return {};
    // Every pixel that shows a visible cell, however little of it, is inside the frame.
    const double k = cellsPerPixel();
    const double n = side();
    const double left = std::clamp(std::floor(cells.left() / k), 0.0, n);
    const double top = std::clamp(std::floor(cells.top() / k), 0.0, n);
    const double right = std::clamp(std::ceil(cells.right() / k), 0.0, n);
    const double bottom = std::clamp(std::ceil(cells.bottom() / k), 0.0, n);
    if (right <= left || bottom <= top)
        return {};
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

void TOverview::setVisibleArea(const QRectF& cells)
{
    m_visibleArea = cells;
    const QRect frame = frameFor(cells);
    if (frame == m_frame)
        return;
    update(ringsOf(m_frame) | ringsOf(frame));
    m_frame = frame;
}

void TOverview::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QImage& image = picture();
    // The picture is at the widget's scale: each part is a plain copy.
    for (const QRect& r : event->region())
        painter.drawImage(r.topLeft(), image, r);
    if (!m_frame.isEmpty() && event->region().intersects(ringsOf(m_frame)))
        drawContrastFrame(painter, m_frame, QColor(255, 255, 255));
}

QPoint TOverview::cellAt(const QPointF& position) const
{
    const int last = side() - 1;
    const auto pixel = [last](double v) {
        return int(std::clamp(std::floor(v), 0.0, double(last)));
    };
    return QPoint(pixel(position.x()), pixel(position.y())) * cellsPerPixel();
}

void TOverview::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    Q_EMIT centreRequested(cellAt(event->position()));
}

void TOverview::mouseMoveEvent(QMouseEvent* event)
{
    // The pointer stays grabbed while the button is held, so this follows a drag past the edge.
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    Q_EMIT centreRequested(cellAt(event->position()));
}

TOverviewWindow::TOverviewWindow(const TCellColours& colours, TOverviewScale scale, QWidget* parent)
    : QWidget(parent, Qt::Tool), m_overview(new TOverview(colours, scale, this))
{
    setWindowTitle(QStringLiteral("Overview"));
    setFixedSize(m_overview->size());
}

void TOverviewWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    Q_EMIT closed();
}
