#pragma once

#include <QMouseEvent>
#include <QPoint>
#include <Qt>

// One pointer event of a control, whole: where, which button (none for a movement), the buttons
// held, and the keyboard modifiers that came with it. Built once where the control receives the
// platform's event, so that no one reads the modifiers or the position from elsewhere.
struct TPointerEvent
{
    QPoint position;
    Qt::MouseButton button = Qt::NoButton;
    Qt::KeyboardModifiers modifiers = {};
    Qt::MouseButtons buttons = {};

    static TPointerEvent from(const QMouseEvent& event)
    {
        return {event.position().toPoint(), event.button(), event.modifiers(), event.buttons()};
    }
};
