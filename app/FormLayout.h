#pragma once

#include <QIcon>
#include <QString>
#include <QStyle>

class QLabel;
class QPushButton;
class QWidget;

// The dialogs are laid out as designed: absolute positions and sizes in pixels.
template <typename W> W* place(W* widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, width, height);
    return widget;
}

// The control's name in the form's layout, kept for lookups by name (findChild, tests).
template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A label sized to its text, as the original labels size themselves.
QLabel* label(QWidget* parent, const QString& text, int left, int top);

// A 75 x 25 button with a picture, as the dialogs' OK, Cancel and Help buttons.
QPushButton* bitButton(QWidget* parent, const QIcon& picture, const QString& caption, int left,
                       int top);
QPushButton* bitButton(QWidget* parent, QStyle::StandardPixmap picture, const QString& caption,
                       int left, int top);
