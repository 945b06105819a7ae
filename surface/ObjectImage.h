#pragma once

#include "PictureCache.h"

#include <QHash>
#include <QImage>
#include <QRect>
#include <cstdint>

class TObjectCatalogue;
class TTileSet;

// Renders object types into the scratch object image: the picture of the type's description,
// or its number as text. Pictures come from a cache that looks at each file once per pass
// (see beginPass), so a changed file shows at the next pass and a missing one fails each time.
class TObjectImages
{
public:
    TObjectImages(const TObjectCatalogue& catalogue, const TTileSet& tiles);

    // Every handler that draws or hit-tests starts a pass.
    void beginPass();

    // Fills image with the object's picture and returns (0, 0, width, height), the part of it
    // that shows the object. Walks the whole catalogue: when several descriptions share the
    // type, the pictures of all are read and the last one decides. Throws when a picture
    // cannot be read.
    QRect RenderObjectImage(std::int32_t type, QImage& image);

    TPictureCache& cache() { return m_cache; }

private:
    struct Rendered
    {
        QImage image;
        QRect rect;
    };
    QImage numberImage(std::int32_t type, int width, int height);

    const TObjectCatalogue& m_catalogue;
    const TTileSet& m_tiles;
    TPictureCache m_cache;
    QHash<std::int32_t, Rendered> m_thisPass; // types already rendered in this pass
    QHash<QString, QImage> m_numbers;         // number images by type and size
};
