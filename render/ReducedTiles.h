#pragma once

#include "LevelFile.h"
#include "Zoom.h"

#include <QHash>
#include <QImage>
#include <QRect>
#include <array>
#include <cstdint>
#include <vector>

class TTileSet;

// The part rect of source reduced by divisor: ceil(width / divisor) x ceil(height / divisor)
// pixels, each the average of its divisor x divisor block (the blocks along the right and
// bottom edges of the ones they hold). Parts of rect outside source count as black, as they
// copy at scale 1. Format_RGB32.
QImage reducedImage(const QImage& source, const QRect& rect, int divisor);

// The tiles for each zoom step below 1: every tile 0..255 as the scale-1 drawing shows it,
// reduced once for each step. Rebuilt only when the tile bitmap or the metrics change, so that
// no redraw averages a pixel. Tiles wholly past the bitmap's edge share one black tile.
class TReducedTiles
{
public:
    // Rebuilds every step when the bitmap or the metrics differ from the last call's.
    void update(const TTileSet& tiles);

    // For a zoom below 1: the size of a reduced tile, tile n's pixels and the distance from one
    // of its rows to the next, in pixels (the same for every tile of the step).
    QSize tileSize(TZoom zoom) const { return step(zoom).tileSize; }
    const std::uint32_t* tilePixels(int n, TZoom zoom) const
    {
        return step(zoom).pixels[std::size_t(n)];
    }
    // Every tile's first pixel, by tile number.
    const std::array<const std::uint32_t*, 256>& tileTable(TZoom zoom) const
    {
        return step(zoom).pixels;
    }
    qsizetype stride(TZoom zoom) const { return step(zoom).stride; }
    // Where the reduced tiles are square and at most 4 pixels on a side: all of them one after
    // another, each row after row without gaps (tile n from n x width x height on); else null.
    const std::uint32_t* packedTiles(TZoom zoom) const
    {
        const Step& s = step(zoom);
        return s.packed.empty() ? nullptr : s.packed.data();
    }

private:
    struct Step
    {
        std::array<QImage, 256> tiles;
        std::array<const std::uint32_t*, 256> pixels{};
        std::vector<std::uint32_t> packed;
        QSize tileSize;
        qsizetype stride = 0;
    };
    const Step& step(TZoom zoom) const { return m_steps[std::size_t(-1 - zoom.exponent())]; }

    std::array<Step, -TZoom::MinExponent> m_steps;
    bool m_valid = false;
    qint64 m_bitmapKey = 0;
    TTileMetrics m_metrics;
};

// Reduced copies of the object pictures a drawing shows, kept for later drawings: by the
// picture, the part of it shown and the step.
class TReducedPictures
{
public:
    const QImage& reduced(const QImage& picture, const QRect& rect, TZoom zoom);
    // Called after each drawing: when the copies grow many, those it did not use go.
    void endDrawing();

private:
    struct Key
    {
        qint64 picture;
        QRect rect;
        int divisor;
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.picture, key.rect.x(), key.rect.y(), key.rect.width(),
                              key.rect.height(), key.divisor);
        }
    };
    struct Entry
    {
        QImage image;
        std::uint64_t drawing = 0;
    };

    QHash<Key, Entry> m_entries;
    std::uint64_t m_drawing = 1;
};
