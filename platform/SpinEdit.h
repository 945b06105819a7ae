#pragma once

#include <QWidget>

class QLineEdit;

// An integer edit with up and down buttons, step 1. Minimum and maximum both 0 mean no range
// (any signed 32-bit value). value() is the text read as a decimal 32-bit integer; a text that
// is no such integer reads as the minimum. Setting a value, or leaving the edit, brings the
// value into the range and shows it.
class SpinEdit : public QWidget
{
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);

    int minValue() const { return m_min; }
    int maxValue() const { return m_max; }
    void setRange(int minValue, int maxValue);

    int value() const;
    void setValue(int value);
    QString text() const;
    void setText(const QString& text);
    QLineEdit* lineEdit() const { return m_edit; }

Q_SIGNALS:
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int clamp(qint64 value) const;
    void step(int delta);

    QLineEdit* m_edit = nullptr;
    QWidget* m_up = nullptr;
    QWidget* m_down = nullptr;
    int m_min = 0;
    int m_max = 0;
};
