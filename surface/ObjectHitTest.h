#pragma once

#include <QImage>
#include <QPoint>

class TLevelDocument;
class TObjectImages;

// Index of the first placed object whose rectangle, all four edges included, holds the level
// pixel; -1 when none does. Objects count whether they are shown or not. image is scratch for
// the object images.
int FindObjectAt(const TLevelDocument& document, TObjectImages& images, QImage& image,
                 QPoint level);
