#pragma once

#include <QString>

class QWidget;

// A control's hint is kept on the control. Its short part (before the first "|") is the pop-up
// tip, its long part (after it) the status-line text; a hint without "|" is both.
void setHint(QWidget* control, const QString& hint);
QString hint(const QWidget* control);
QString shortHint(const QString& hint);
QString longHint(const QString& hint);
// Whether the control shows pop-up tips (with the short part of the hint found for it).
void setShowHint(QWidget* control, bool show);
bool showsHint(const QWidget* control);

// The hint that counts for a control: its own, or while that is empty the hint of its nearest
// enclosing control that has one (up to its window), or empty.
QString effectiveHint(const QWidget* control);
