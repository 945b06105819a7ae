#pragma once

class QObject;
class TError;

// Tells a refusal once the pointer event that met it is over: an exception thrown in the middle
// of a click would cut the button's release short. The error reaches the error box as any that
// escapes a handler does; it is dropped with context, when that goes first.
void RefuseAfterEvent(QObject* context, const TError& error);
