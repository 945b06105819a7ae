#pragma once

#include <QPoint>

class TObjectIndex;

// Index of the first placed object whose rectangle, all four edges included, holds the level
// pixel; -1 when none does. Objects count whether they are shown or not.
int FindObjectAt(TObjectIndex& objects, QPoint level);

// The same, but of the last such object in the list: the one the view draws on top, which is the
// one the user sees and means.
int FindTopmostObjectAt(TObjectIndex& objects, QPoint level);
