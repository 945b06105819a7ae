/*
 * Helpers for laying out dialogs at absolute pixel positions: labels sized to their text, 75 x 25
 * picture buttons, and fitCaptions, which widens captions to their text and moves the fields
 * beside them right so that no caption is covered.
 */
#include "FormLayout.h"

#include "Messages.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <algorithm>

// Sizing comes after the text is set, so the label is just wide enough for it.
QLabel* label(QWidget* parent, const QString& text, int left, int top)
{
    auto* result = new QLabel(text, parent);
    result->move(left, top);
    result->adjustSize();
    return result;
}

// setCaption registers the label under the context, so later language changes can set its text
// anew.
QLabel* label(QWidget* parent, const char* context, const char* source, int left, int top)
{
    auto* result = new QLabel(parent);
    setCaption(result, context, source);
    result->move(left, top);
    result->adjustSize();
    return result;
}

void fitCaption(QWidget* caption, QWidget* field)
{
    fitCaptions({{caption, field}});
}

void fitCaptions(std::initializer_list<std::pair<QWidget*, QWidget*>> rows)
{
    // Two passes: the first widens each caption and finds one left edge for every field, the
    // second moves the fields to it.
    int left = 0;
    for (const auto& [caption, field] : rows) {
        const int needed = caption->sizeHint().width();
        caption->resize(std::max(caption->width(), needed), caption->height());
        // A button's size hint keeps a margin after its text already; a label's ends with it.
        const int gap = qobject_cast<QLabel*>(caption) ? 3 : 0;
        if (field)
            left = std::max({left, field->x(), caption->x() + needed + gap});
    }
    for (const auto& [caption, field] : rows) {
        // Fields only move right; the right edge is kept, so a field at 48 with width 65 becomes
        // 51 wide 62.
        if (field && left > field->x()) {
            const int right = field->x() + field->width();
            field->setGeometry(left, field->y(), right - left, field->height());
        }
    }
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
    // The icon comes from the parent's style, so it matches the dialog's look.
    return bitButton(parent, parent->style()->standardIcon(picture), caption, left, top);
}
