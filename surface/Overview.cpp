#include "Overview.h"

#include "CellColours.h"
#include "LevelDocument.h"
#include "Overlay.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The pixels a frame drawn in rect covers: its two rings (all of it when it is that small).
QRegion ringsOf(const QRect& rect)
{
    return QRegion(rect) - QRegion(rect.adjusted(2, 2, -2, -2));
}

// The first cell of each of pixels parts of cells, and cells at the end: when reducing, the
// cells are shared out among the pixels; when enlarging, each pixel shows the cell it starts in.
QVector<int> shareOut(int cells, int pixels)
{
    QVector<int> first(pixels + 1);
    for (int i = 0; i <= pixels; ++i)
        first[i] = int(qint64(i) * cells / pixels);
    return first;
}

// The pixels (first, last) of a partition that show some of the cells from..to.
std::pair<int, int> partsShowing(const QVector<int>& first, int from, int to)
{
    const auto begin = first.begin();
    const auto end = first.end() - 1;
    // Enlarged, several pixels start in from; reduced, the one holding from starts before it.
    const int holding = int(std::upper_bound(begin, end, from) - begin) - 1;
    const int starting = int(std::lower_bound(begin, end, from) - begin);
    const int last = int(std::upper_bound(begin, end, to) - begin) - 1;
    return {std::min(holding, starting), last};
}

} // namespace

TOverview::TOverview(const TCellColours& colours, QWidget* parent)
    : QWidget(parent), m_colours(colours), m_extent(MapColumns, MapRows)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Every pixel is painted, the picture's or the background around it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    layOut();
}

QSize TOverview::sizeHint() const
{
    return QSize(256, 256);
}

QSize TOverview::minimumSizeHint() const
{
    return QSize(64, 64);
}

void TOverview::setExtent(QSize cells)
{
    cells = cells.boundedTo(QSize(MapColumns, MapRows)).expandedTo(QSize(1, 1));
    if (cells == m_extent)
        return;
    m_extent = cells;
    layOut();
}

void TOverview::layOut()
{
    const QSize room = size();
    const double scale = std::min(double(room.width()) / m_extent.width(),
                                  double(room.height()) / m_extent.height());
    const QSize drawn(
        std::clamp(int(std::lround(m_extent.width() * scale)), 1, std::max(1, room.width())),
        std::clamp(int(std::lround(m_extent.height() * scale)), 1, std::max(1, room.height())));
    m_place = QRect(
        QPoint((room.width() - drawn.width()) / 2, (room.height() - drawn.height()) / 2), drawn);
    m_columns = shareOut(m_extent.width(), drawn.width());
    m_rows = shareOut(m_extent.height(), drawn.height());
    if (m_picture.size() != drawn)
        m_picture = QImage(drawn, QImage::Format_RGB32);
    reduce(m_picture.rect());
    m_frame = frameFor(m_visibleArea);
    update();
}

void TOverview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

QRect TOverview::pixelsOf(const QRect& cells) const
{
    const QRect r = cells.intersected(QRect(QPoint(0, 0), m_extent));
    if (r.isEmpty())
        return {};
    const auto [left, right] = partsShowing(m_columns, r.left(), r.right());
    const auto [top, bottom] = partsShowing(m_rows, r.top(), r.bottom());
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void TOverview::cellsChanged(const QRect& cells)
{
    const QRect pixels = pixelsOf(cells);
    if (pixels.isEmpty())
        return;
    reduce(pixels);
    update(pixels.translated(m_place.topLeft()));
}

void TOverview::allChanged()
{
    reduce(m_picture.rect());
    update();
}

void TOverview::reduce(const QRect& pixels)
{
    const QImage& cells = m_colours.image();
    const qsizetype stride = m_picture.bytesPerLine();
    std::uint8_t* bits = m_picture.bits();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        const int top = m_rows[y];
        const int bottom = std::max(top + 1, m_rows[y + 1]);
        auto* out = reinterpret_cast<std::uint32_t*>(bits + y * stride);
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const int left = m_columns[x];
            const int right = std::max(left + 1, m_columns[x + 1]);
            std::uint32_t red = 0, green = 0, blue = 0;
            for (int row = top; row < bottom; ++row) {
                const auto* line = reinterpret_cast<const std::uint32_t*>(cells.constScanLine(row));
                for (int column = left; column < right; ++column) {
                    const std::uint32_t c = line[column];
                    red += (c >> 16) & 0xff;
                    green += (c >> 8) & 0xff;
                    blue += c & 0xff;
                }
            }
            // The mean of each channel, rounded half up.
            const std::uint32_t n = std::uint32_t((right - left) * (bottom - top));
            out[x] = 0xff000000u | ((red + n / 2) / n) << 16 | ((green + n / 2) / n) << 8 |
                     (blue + n / 2) / n;
        }
    }
}

QRect TOverview::frameFor(const QRectF& cells) const
{
    // Every pixel that shows a visible cell, however little of it, is inside the frame.
    const QRectF shown = cells.intersected(QRectF(QPointF(0, 0), QSizeF(m_extent)));
    if (shown.isEmpty())
        return {};
    const QPoint first(int(std::floor(shown.left())), int(std::floor(shown.top())));
    const QPoint last(int(std::ceil(shown.right())) - 1, int(std::ceil(shown.bottom())) - 1);
    const QRect pixels = pixelsOf(QRect(first, last));
    return pixels.isEmpty() ? QRect() : pixels.translated(m_place.topLeft());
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
    const QRegion region = event->region();
    const QRegion around = region - QRegion(m_place);
    for (const QRect& r : around)
        painter.fillRect(r, palette().color(QPalette::Dark));
    // The picture is at the widget's scale: each part is a plain copy.
    for (const QRect& r : region& QRegion(m_place))
        painter.drawImage(r.topLeft(), m_picture, r.translated(-m_place.topLeft()));
    if (!m_frame.isEmpty() && region.intersects(ringsOf(m_frame)))
        drawContrastFrame(painter, m_frame, QColor(255, 255, 255));
}

QPoint TOverview::cellAt(const QPointF& position) const
{
    const QPointF at = position - QPointF(m_place.topLeft());
    const auto cell = [](double v, int pixels, int cells) {
        return int(std::clamp(std::floor(v * cells / pixels), 0.0, double(cells - 1)));
    };
    return QPoint(cell(at.x(), m_place.width(), m_extent.width()),
                  cell(at.y(), m_place.height(), m_extent.height()));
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
