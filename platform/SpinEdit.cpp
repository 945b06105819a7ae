/*
 * An integer edit made of a QLineEdit and two auto-repeating arrow buttons on its right, with the
 * text as the only store of the value. value() parses and clamps the text on each read, while
 * setValue and step write it back clamped. editingFinished rewrites whatever was typed into its
 * clamped form, and every text change is passed on as changed.
 */
#include "SpinEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <climits>

namespace {
QToolButton* arrowButton(QWidget* parent, Qt::ArrowType arrow)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    // NoFocus keeps the keyboard focus in the line edit while the arrows are clicked or held.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}
} // namespace

SpinEdit::SpinEdit(QWidget* parent) : QWidget(parent), m_edit(new QLineEdit(this))
{
    auto* up = arrowButton(this, Qt::UpArrow);
    auto* down = arrowButton(this, Qt::DownArrow);
    m_up = up;
    m_down = down;
    setFocusProxy(m_edit);
    setFocusPolicy(m_edit->focusPolicy());
    m_edit->setText(QStringLiteral("0"));
    connect(up, &QToolButton::clicked, this, [this] { step(1); });
    connect(down, &QToolButton::clicked, this, [this] { step(-1); });
    connect(m_edit, &QLineEdit::textChanged, this, &SpinEdit::changed);
    connect(m_edit, &QLineEdit::editingFinished, this, [this] { setValue(value()); });
}

void SpinEdit::setRange(int minValue, int maxValue)
{
    m_min = minValue;
    m_max = maxValue;
    setValue(value());
}

int SpinEdit::clamp(qint64 value) const
{
    // A range of 0 to 0 only clamps to int's limits.
    if (m_min == 0 && m_max == 0)
        return static_cast<int>(std::clamp<qint64>(value, INT_MIN, INT_MAX));
    // qMax keeps the upper bound at least the minimum, so a range set as 10 to 5 pins every value
    // to 10.
    return static_cast<int>(std::clamp<qint64>(value, m_min, qMax(m_min, m_max)));
}

int SpinEdit::value() const
{
    bool ok = false;
    // toInt fails on empty, non-decimal or out-of-int text, which then reads as the minimum: with
    // range 1 to 10, "abc" reads 1 and "25" reads 10.
    const int read = m_edit->text().toInt(&ok, 10);
    // Kept in range even before the edit is left, so that a dialog closed with Enter never
    // takes a value its fields forbid.
    return clamp(ok ? read : m_min);
}

void SpinEdit::setValue(int value)
{
    const QString text = QString::number(clamp(value));
    // Unchanged text is not set again, so no needless textChanged, and with it changed, is
    // emitted.
    if (text != m_edit->text())
        m_edit->setText(text);
}

QString SpinEdit::text() const
{
    return m_edit->text();
}

void SpinEdit::setText(const QString& text)
{
    m_edit->setText(text);
}

void SpinEdit::step(int delta)
{
    // The sum is taken in 64 bits, so INT_MAX + 1 clamps instead of overflowing; selecting the
    // text then lets typing replace it.
    setValue(clamp(static_cast<qint64>(value()) + delta));
    m_edit->selectAll();
}

void SpinEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up)
        step(1);
    else if (event->key() == Qt::Key_Down)
        step(-1);
    else
        QWidget::keyPressEvent(event);
}

void SpinEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The buttons are at most 15 pixels wide and never wider than half the control. The down
    // button takes the odd pixel, so a height of 21 gives 10 and 11.
    const int buttonWidth = qMin(15, width() / 2);
    const int upHeight = height() / 2;
    m_edit->setGeometry(0, 0, width() - buttonWidth, height());
    m_up->setGeometry(width() - buttonWidth, 0, buttonWidth, upHeight);
    m_down->setGeometry(width() - buttonWidth, upHeight, buttonWidth, height() - upHeight);
}
