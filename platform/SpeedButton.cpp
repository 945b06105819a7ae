/*
 * A tool bar button that keeps its own pressed and down state instead of QToolButton's. The mouse
 * handlers track a left press and whether the pointer is still over the button, and paintEvent
 * draws the button sunken from those flags. A release inside calls handleClick, which moves the
 * group's down state through setDown and emits clicked. Glyphs are stored with their key colour
 * made transparent and turned into an icon by showGlyph, which changeEvent runs again when the
 * button face crosses between light and dark.
 */
#include "SpeedButton.h"

#include <QMouseEvent>
#include <QPixmap>
#include <QStyleOptionToolButton>
#include <QStylePainter>

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent)
{
    // A speed button never takes the focus away from the control being edited.
    setFocusPolicy(Qt::NoFocus);
}

void SpeedButton::setDown(bool down)
{
    // Returns early when nothing changes, so there is neither a repaint nor a scan of the
    // siblings.
    if (down == m_down)
        return;
    m_down = down;
    // Only direct children of the same parent with the same positive group index are let up;
    // buttons of group 0 never touch others.
    if (down && m_groupIndex > 0 && parentWidget()) {
        const auto siblings =
            parentWidget()->findChildren<SpeedButton*>(QString(), Qt::FindDirectChildrenOnly);
        for (SpeedButton* other : siblings) {
            if (other != this && other->m_groupIndex == m_groupIndex && other->m_down) {
                other->m_down = false;
                other->update();
            }
        }
    }
    update();
}

void SpeedButton::setGlyph(const QImage& glyph)
{
    // ARGB32 lets each scan line be read and written as QRgb values with an alpha channel.
    QImage image = glyph.convertToFormat(QImage::Format_ARGB32);
    if (!image.isNull()) {
        // The key is the bottom-left pixel; every pixel exactly equal to it, alpha included,
        // becomes fully transparent.
        const QRgb transparent = image.pixel(0, image.height() - 1);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (line[x] == transparent)
                    line[x] = qRgba(0, 0, 0, 0);
            }
        }
    }
    m_glyph = image;
    showGlyph();
}

namespace {

// Dark pixels mirrored to as light, hue and saturation kept: black to white, dark blue to light
// blue; pixels of lightness one half and above are kept.
QImage lightened(QImage image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Transparent pixels, such as the keyed-out background, are left alone.
            if (qAlpha(line[x]) == 0)
                continue;
            const QColor colour = QColor::fromRgba(line[x]).toHsl();
            // Lightness is mirrored around the middle: 0 (black) becomes 255 (white) and 40
            // becomes 215, while 128 and above stay as they are.
            if (colour.lightness() < 128)
                line[x] = QColor::fromHsl(colour.hslHue(), colour.hslSaturation(),
                                          255 - colour.lightness(), colour.alpha())
                              .rgba();
        }
    }
    return image;
}

} // namespace

void SpeedButton::showGlyph()
{
    // Remembered so that changeEvent rebuilds the icon only when the face crosses the 128
    // threshold, not on every palette change.
    m_glyphLightened = palette().color(QPalette::Button).lightness() < 128;
    const QImage image = m_glyphLightened ? lightened(m_glyph) : m_glyph;
    setIconSize(image.size());
    // The pictures are pixel art: on a scaled screen they are enlarged by whole pixels, where
    // the icon's own scaling would smooth them.
    QIcon icon(QPixmap::fromImage(image));
    // Ratios 2 to 4 get copies enlarged by whole pixels without smoothing, so a 16x16 glyph also
    // comes as a 32x32 pixmap at ratio 2.
    for (const int ratio : {2, 3, 4}) {
        QPixmap enlarged = QPixmap::fromImage(
            image.scaled(image.size() * ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        enlarged.setDevicePixelRatio(ratio);
        icon.addPixmap(enlarged);
    }
    setIcon(icon);
}

void SpeedButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_glyph.isNull() &&
        (palette().color(QPalette::Button).lightness() < 128) != m_glyphLightened)
        showGlyph();
}

void SpeedButton::handleClick()
{
    // A click puts an up button of a group down; a down button goes up only with allowAllUp, and
    // otherwise stays down, though clicked is still emitted. Outside a group m_down never changes
    // here.
    if (m_groupIndex > 0) {
        if (!m_down)
            setDown(true);
        else if (m_allowAllUp)
            setDown(false);
    }
    Q_EMIT clicked(m_down);
}

void SpeedButton::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are ignored so that the event goes on to the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = m_pressedInside = true;
    update();
}

void SpeedButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press like the first.
    mousePressEvent(event);
}

void SpeedButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    // While the button is held, leaving it repaints it raised and coming back repaints it sunken.
    const bool inside = rect().contains(event->position().toPoint());
    if (inside != m_pressedInside) {
        m_pressedInside = inside;
        update();
    }
}

void SpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A release with no press seen here, or of another button, is passed on.
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    m_pressed = m_pressedInside = false;
    update();
    // Releasing outside the button cancels the click.
    if (rect().contains(event->position().toPoint()))
        handleClick();
}

void SpeedButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The style's own sunken and on flags are cleared, so only m_down and a press held inside
    // decide the look.
    option.state &= ~(QStyle::State_Sunken | QStyle::State_On);
    option.state |= QStyle::State_Raised;
    if (m_down || (m_pressed && m_pressedInside))
        option.state |= QStyle::State_Sunken | QStyle::State_On;
    p.drawComplexControl(QStyle::CC_ToolButton, option);
}
