#pragma once

#include <QFont>

// The forms' font. The layouts were made for an 8-point sans serif whose lines are 13 pixels
// high; this one keeps to that height, so the fixed geometries hold.
QFont formFont();
