#include "FormLayout.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

QLabel* label(QWidget* parent, const QString& text, int left, int top)
{
    auto* result = new QLabel(text, parent);
    result->move(left, top);
    result->adjustSize();
    return result;
}

QPushButton* bitButton(QWidget* parent, const QIcon& picture, const QString& caption, int left,
                       int top)
{
    auto* button = new QPushButton(picture, caption, parent);
    button->setGeometry(left, top, 75, 25);
    return button;
}

QPushButton* bitButton(QWidget* parent, QStyle::StandardPixmap picture, const QString& caption,
                       int left, int top)
{
    return bitButton(parent, parent->style()->standardIcon(picture), caption, left, top);
}
