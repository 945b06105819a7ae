#pragma once

#include "PictureCache.h"

#include <QHash>
#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <functional>

class TError;
class TObjectCatalogue;
class TTileSet;

// Renders object types into an image: the picture of the type's description, or its number as
// text. Pictures come from a cache that looks at each file once per pass (see beginPass), so a
// changed file shows at the next pass.
class TObjectImages
{
public:
    TObjectImages(const TObjectCatalogue& catalogue, const TTileSet& tiles);

    // A whole drawing starts a pass (a redraw of parts of a view keeps the last one).
    void beginPass();
    // The catalogue's entries changed: the sizes and the pictures of this pass are made again.
    // The level document's owner calls it on the document's Catalogue report; the tile size is
    // read off the tile set at each use.
    void forget();

    // Fills image with the object's picture and returns (0, 0, width, height), the part of it
    // that shows the object. Walks the whole catalogue: when several descriptions share the
    // type, the pictures of all are read and the last one decides. A picture that cannot be
    // read throws, unless a failure handler is set (see below).
    QRect RenderObjectImage(std::int32_t type, QImage& image);

    // With a handler, an unreadable picture no longer throws: the handler hears of it once for
    // each state of the file (until the file changes), and meanwhile the object shows as the
    // number image an object without a picture gets.
    using FailureHandler = std::function<void(const TError&)>;
    void setFailureHandler(FailureHandler handler) { m_onFailure = std::move(handler); }

    // The level whose catalogue names the pictures: a relative picture name missing from the
    // current folder is read from the level file's folder (see ResolveLevelPath). It is asked
    // at every picture, so it follows a level that is opened or saved under another name.
    using LevelFileName = std::function<QString()>;
    void setLevelFileName(LevelFileName levelFileName)
    {
        m_levelFileName = std::move(levelFileName);
    }

    // The size an object of the type is drawn at, from the catalogue alone (no picture is
    // read): that of the type's last description, or of a tile when none describes it.
    QSize objectSize(std::int32_t type);
    // The same for many objects at once: sizes() once, then sizeOf() for each.
    struct Sizes
    {
        const QHash<std::int32_t, QSize>& described;
        QSize tile;
        QSize sizeOf(std::int32_t type) const
        {
            const auto it = described.constFind(type);
            return it != described.constEnd() ? *it : tile;
        }
    };
    Sizes sizes()
    {
        refreshSizes();
        return {m_sizes, m_tileSize};
    }
    // Changes whenever an object size may have changed (a catalogue change, new tile metrics).
    std::uint64_t sizesKey();
    // The tile size the sizes were taken with.
    QSize tileSize()
    {
        refreshSizes();
        return m_tileSize;
    }

    TPictureCache& cache() { return m_cache; }
    // Where a picture the catalogue names is read from.
    QString picturePath(const QString& storedName) const;

private:
    struct Rendered
    {
        QImage image;
        QRect rect;
    };
    QImage numberImage(std::int32_t type, int width, int height);
    QImage picture(const QByteArray& file, std::int32_t type, int width, int height);

    const TObjectCatalogue& m_catalogue;
    const TTileSet& m_tiles;
    TPictureCache m_cache;
    FailureHandler m_onFailure;
    LevelFileName m_levelFileName;
    QHash<std::int32_t, Rendered> m_thisPass; // types already rendered in this pass
    QSize m_passTile;
    QHash<QString, QImage> m_numbers; // number images by type and size
    // Sizes by type, as of the catalogue's last report and the tile metrics.
    void refreshSizes();
    QHash<std::int32_t, QSize> m_sizes;
    QSize m_tileSize;
    bool m_sizesStale = true;
    std::uint64_t m_sizesKey = 0;
};
