#include "ObjectHitTest.h"

#include "LevelDocument.h"
#include "ObjectImage.h"

namespace {

bool hits(TObjectImages& images, QImage& image, const TLevelObject& object, QPoint level)
{
    const QRect rect = images.RenderObjectImage(object.Type, image);
    // Right and bottom count as inside too: (left, top, right, bottom) with right and bottom
    // taken as the width and height.
    const qint64 left = qint64(object.X) + rect.left();
    const qint64 top = qint64(object.Y) + rect.top();
    return left <= level.x() && level.x() <= left + rect.width() && top <= level.y() &&
           level.y() <= top + rect.height();
}

} // namespace

int FindObjectAt(const TLevelDocument& document, TObjectImages& images, QImage& image, QPoint level)
{
    images.beginPass();
    for (int i = 0; i < document.ObjectListCount(); ++i)
        if (hits(images, image, document.ObjectAt(i), level))
            return i;
    return -1;
}

int FindTopmostObjectAt(const TLevelDocument& document, TObjectImages& images, QImage& image,
                        QPoint level)
{
    images.beginPass();
    for (int i = document.ObjectListCount() - 1; i >= 0; --i)
        if (hits(images, image, document.ObjectAt(i), level))
            return i;
    return -1;
}

QRect ObjectRect(TObjectImages& images, QImage& image, const TLevelObject& object)
{
    const QRect rect = images.RenderObjectImage(object.Type, image);
    return rect.translated(object.X, object.Y);
}
