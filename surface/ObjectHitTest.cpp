#include "ObjectHitTest.h"

#include "LevelDocument.h"
#include "ObjectImage.h"

int FindObjectAt(const TLevelDocument& document, TObjectImages& images, QImage& image, QPoint level)
{
    images.beginPass();
    for (int i = 0; i < document.ObjectListCount(); ++i) {
        const TLevelObject& object = document.ObjectAt(i);
        const QRect rect = images.RenderObjectImage(object.Type, image);
        // Right and bottom count as inside too: (left, top, right, bottom) with right and bottom
        // taken as the width and height.
        const qint64 left = qint64(object.X) + rect.left();
        const qint64 top = qint64(object.Y) + rect.top();
        if (left <= level.x() && level.x() <= left + rect.width() && top <= level.y() &&
            level.y() <= top + rect.height())
            return i;
    }
    return -1;
}
