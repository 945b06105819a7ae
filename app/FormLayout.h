#pragma once

#include <QIcon>
#include <QString>
#include <QStyle>
#include <initializer_list>
#include <utility>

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
// The same with a caption that follows the messages in force (see Messages.h).
QLabel* label(QWidget* parent, const char* context, const char* source, int left, int top);

// Widens a caption (label, radio button, check box) to its whole text with the font in use,
// keeping its place: the layouts were made for a narrower font. A field beside it that would
// then cover the text gives up room at its left edge and keeps its right edge, so that columns
// of fields stay aligned.
void fitCaption(QWidget* caption, QWidget* field = nullptr);
// The same for rows whose fields stand in one column: the column keeps one left edge.
void fitCaptions(std::initializer_list<std::pair<QWidget*, QWidget*>> rows);

// A 75 x 25 button with a picture, as the dialogs' OK, Cancel and Help buttons.
QPushButton* bitButton(QWidget* parent, const QIcon& picture, const QString& caption, int left,
                       int top);
QPushButton* bitButton(QWidget* parent, QStyle::StandardPixmap picture, const QString& caption,
                       int left, int top);
