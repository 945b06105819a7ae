#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

class TLevelDocument;
class TObjectImages;
struct TLevelObject;

// Index of the first placed object whose rectangle, all four edges included, holds the level
// pixel; -1 when none does. Objects count whether they are shown or not. image is scratch for
// the object images.
int FindObjectAt(const TLevelDocument& document, TObjectImages& images, QImage& image,
                 QPoint level);

// The same, but of the last such object in the list: the one the view draws on top, which is the
// one the user sees and means.
int FindTopmostObjectAt(const TLevelDocument& document, TObjectImages& images, QImage& image,
                        QPoint level);

// The level pixels a placed object's picture covers.
QRect ObjectRect(TObjectImages& images, QImage& image, const TLevelObject& object);
