#pragma once

#include "Divider.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>
#include <vector>

class TLevelDocument;
class TObjectImages;
struct TLevelObject;

// The placed objects by area: a grid of buckets of 16 x 16 cells over the map, each holding the
// indices of the objects whose top-left corner lies in it, in list order, kept up to date from
// the document's change reports. A query looks at the buckets it meets and those an object's
// size reaches from, and at no other object. Rectangles come from the catalogue's sizes;
// objects off the map belong to the buckets at its edge.
class TObjectIndex
{
public:
    TObjectIndex(const TLevelDocument& document, TObjectImages& sizes);
    TObjectIndex(const TObjectIndex&) = delete;
    TObjectIndex& operator=(const TObjectIndex&) = delete;

    // The objects whose drawn rectangle meets area (level pixels), in list order.
    void objectsMeeting(const QRect& area, std::vector<int>& found);
    // The objects whose rectangle, all four edges included, holds the level pixel, in list
    // order: the hit test's candidates, first in the list first.
    void objectsAt(QPoint level, std::vector<int>& found);

    // Where the object is drawn, in level pixels (empty when it has no pixels).
    QRect drawnRect(const TLevelObject& object);

    static constexpr int BucketCells = 16;

private:
    // An object's extent with right and bottom edges included, as the hit test counts it.
    struct Extent
    {
        qint64 left, top, right, bottom; // right and bottom inclusive
    };
    // An object type's size, from the last types met (they are few, and met many times over).
    QSize sizeOf(std::int32_t type);
    struct TypeSize
    {
        std::int32_t type = 0;
        bool known = false;
        QSize size;
    };
    std::array<TypeSize, 64> m_typeSizes; // as of the last rebuild's sizes
    int bucketOf(const TLevelObject& object) const;
    void add(int index);
    void remove(int index, const TLevelObject& object);
    void rebuildIfNeeded();
    // Drawn: the pixels [left, right) x [top, bottom) meet e; else both edges are included.
    template <bool Drawn> void query(const Extent& e, std::vector<int>& found);

    const TLevelDocument& m_document;
    TObjectImages& m_sizes;
    QObject m_receiver; // the document's reports end with the index
    // Bucket b's objects as of the last rebuild: m_entries[m_start[b] .. m_start[b + 1]), -1
    // for one removed since; those placed or moved since are in m_extra[b].
    std::vector<int> m_start;
    std::vector<int> m_entries;
    std::vector<std::vector<int>> m_extra;
    int m_removed = 0;
    std::vector<std::uint16_t> m_bucketOf; // per object, during a rebuild
    std::vector<std::uint32_t> m_hit;      // per object: the query that last found it
    std::uint32_t m_query = 0;
    // Level pixels to bucket columns and rows.
    struct BucketLine
    {
        TDivider size;
        int bucketAt(qint64 pixel) const;
    };
    BucketLine m_columns;
    BucketLine m_rows;
    // How far right and down from its corner an object may reach, edges included.
    qint64 m_reachX = 0;
    qint64 m_reachY = 0;
    std::uint64_t m_sizesKey = 0;
    bool m_stale = true;
};
