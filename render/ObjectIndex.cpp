#include "ObjectIndex.h"

#include "LevelDocument.h"
#include "ObjectCatalogue.h"
#include "ObjectImage.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

constexpr int Buckets = MapColumns / TObjectIndex::BucketCells;
static_assert(MapColumns == MapRows);
static_assert(Buckets * Buckets <= 65536); // a bucket number fits 16 bits

} // namespace

inline int TObjectIndex::BucketLine::bucketAt(qint64 pixel) const
{
    // Objects left of or above the map belong to the first bucket, those right of or below it
    // to the last. Pixels of the map fit 32 bits.
    if (pixel <= 0)
        return 0;
    if (pixel >= qint64(size.divisor()) * Buckets)
        return Buckets - 1;
    return int(size(std::uint32_t(pixel)));
}

TObjectIndex::TObjectIndex(const TLevelDocument& document, TObjectImages& sizes)
    : m_document(document), m_sizes(sizes)
{
    m_start.assign(std::size_t(Buckets) * Buckets + 1, 0);
    m_extra.resize(std::size_t(Buckets) * Buckets);
    const TLevelDocument* d = &document;
    const auto current = [this] { return !m_stale && m_sizesKey == m_sizes.sizesKey(); };
    d->listen(&m_receiver, [this, current](const TDocumentChange& change) {
        using Kind = TDocumentChange::Kind;
        switch (change.kind) {
        case Kind::ObjectInserted:
            // Placing appends; anything else renumbers the objects after it.
            if (current() && change.index == m_document.ObjectListCount() - 1)
                add(change.index);
            else
                m_stale = true;
            break;
        case Kind::ObjectRemoved:
            if (current() && change.index == m_document.ObjectListCount())
                remove(change.index, change.object);
            else
                m_stale = true;
            break;
        case Kind::ObjectReplaced:
            if (!current()) {
                m_stale = true;
                break;
            }
            remove(change.index, change.object);
            add(change.index);
            break;
        case Kind::ObjectsRemoved:
        case Kind::ObjectsInserted:
        case Kind::Reset:
            m_stale = true;
            break;
        default:
            break;
        }
    });
}

inline QSize TObjectIndex::sizeOf(std::int32_t type)
{
    TypeSize& slot = m_typeSizes[std::uint32_t(type) % m_typeSizes.size()];
    if (!slot.known || slot.type != type)
        slot = {type, true, m_sizes.objectSize(type)};
    return slot.size;
}

QRect TObjectIndex::drawnRect(const TLevelObject& object)
{
    // Far beyond any view, where the rectangle's right edge would not fit an int, an object is
    // kept at a place just as far from every view.
    constexpr std::int32_t Far = 1 << 30;
    return QRect(QPoint(std::clamp(object.X, -Far, Far), std::clamp(object.Y, -Far, Far)),
                 m_sizes.objectSize(object.Type));
}

inline int TObjectIndex::bucketOf(const TLevelObject& object) const
{
    return m_rows.bucketAt(object.Y) * Buckets + m_columns.bucketAt(object.X);
}

void TObjectIndex::add(int index)
{
    const TLevelObject& object = m_document.ObjectAt(index);
    if (std::size_t(index) >= m_hit.size())
        m_hit.resize(std::size_t(index) + 1, m_query);
    std::vector<int>& bucket = m_extra[std::size_t(bucketOf(object))];
    // In list order; an appended object goes last.
    if (bucket.empty() || bucket.back() < index)
        bucket.push_back(index);
    else
        bucket.insert(std::lower_bound(bucket.begin(), bucket.end(), index), index);
}

void TObjectIndex::remove(int index, const TLevelObject& object)
{
    const std::size_t b = std::size_t(bucketOf(object));
    std::vector<int>& extra = m_extra[b];
    if (const auto it = std::lower_bound(extra.begin(), extra.end(), index);
        it != extra.end() && *it == index) {
        extra.erase(it);
    } else {
        const auto first = m_entries.begin() + m_start[b];
        const auto last = m_entries.begin() + m_start[b + 1];
        // Entries removed since the rebuild read -1 and keep the others' order.
        const auto found = std::find(first, last, index);
        if (found != last) {
            *found = -1;
            // Too many holes make every query slower than a rebuild.
            if (++m_removed > 1024 && m_removed > int(m_entries.size() / 4))
                m_stale = true;
        }
    }
    const std::size_t count = std::size_t(m_document.ObjectListCount());
    m_hit.resize(count);
}

void TObjectIndex::rebuildIfNeeded()
{
    const std::uint64_t key = m_sizes.sizesKey();
    if (!m_stale && key == m_sizesKey)
        return;
    const QSize tile = m_sizes.tileSize();
    m_columns = BucketLine{TDivider(std::uint32_t(BucketCells * std::max(tile.width(), 1)))};
    m_rows = BucketLine{TDivider(std::uint32_t(BucketCells * std::max(tile.height(), 1)))};
    // As far as the largest size any type has: undescribed types take the tile's.
    m_reachX = tile.width();
    m_reachY = tile.height();
    const TObjectImages::Sizes sizes = m_sizes.sizes();
    for (const QSize size : sizes.described) {
        m_reachX = std::max<qint64>(m_reachX, size.width());
        m_reachY = std::max<qint64>(m_reachY, size.height());
    }
    m_sizesKey = key;
    m_stale = false;
    m_removed = 0;

    // A counting sort by bucket: two passes over the list, no allocation per bucket.
    const int count = m_document.ObjectListCount();
    m_hit.assign(std::size_t(count), m_query);
    m_entries.resize(std::size_t(count));
    m_bucketOf.resize(std::size_t(count));
    std::fill(m_start.begin(), m_start.end(), 0);
    m_typeSizes.fill({});
    // Locals, which the stores below cannot be taken to change.
    const TLevelObject* objects = count > 0 ? &m_document.ObjectAt(0) : nullptr;
    int* start = m_start.data() + 1;
    std::uint16_t* bucketOfEach = m_bucketOf.data();
    const BucketLine columns = m_columns, rows = m_rows;
    for (int i = 0; i < count; ++i) {
        const int b = rows.bucketAt(objects[i].Y) * Buckets + columns.bucketAt(objects[i].X);
        bucketOfEach[i] = std::uint16_t(b);
        ++start[b];
    }
    for (std::size_t b = 1; b < m_start.size(); ++b)
        m_start[b] += m_start[b - 1];
    std::vector<int> next(m_start.begin(), m_start.end() - 1);
    for (int i = 0; i < count; ++i)
        m_entries[std::size_t(next[m_bucketOf[std::size_t(i)]]++)] = i;
    for (std::vector<int>& extra : m_extra)
        extra.clear();
}

template <bool Drawn> void TObjectIndex::query(const Extent& e, std::vector<int>& found)
{
    rebuildIfNeeded();
    found.clear();
    if (++m_query == 0) { // after 2^32 queries, every mark could be mistaken for this one
        std::fill(m_hit.begin(), m_hit.end(), 0);
        m_query = 1;
    }
    // Corners from as far left and up as an object can reach from into e.
    const int x0 = m_columns.bucketAt(e.left - m_reachX);
    const int y0 = m_rows.bucketAt(e.top - m_reachY);
    const int x1 = m_columns.bucketAt(e.right);
    const int y1 = m_rows.bucketAt(e.bottom);
    bool inOrder = true;
    const TLevelObject* objects =
        m_document.ObjectListCount() > 0 ? &m_document.ObjectAt(0) : nullptr;
    const auto look = [&](int i) {
        const TLevelObject& object = objects[i];
        const QSize size = sizeOf(object.Type);
        const Extent o{object.X, object.Y, qint64(object.X) + size.width(),
                       qint64(object.Y) + size.height()};
        // Drawn: the pixels [left, right) x [top, bottom); hit: both edges included.
        const bool meets = Drawn ? o.left < o.right && o.top < o.bottom && o.left <= e.right &&
                                       e.left < o.right && o.top <= e.bottom && e.top < o.bottom
                                 : o.left <= e.right && e.left <= o.right && o.top <= e.bottom &&
                                       e.top <= o.bottom;
        if (!meets)
            return;
        inOrder = inOrder && (found.empty() || found.back() < i);
        found.push_back(i);
        m_hit[std::size_t(i)] = m_query;
    };
    for (int by = y0; by <= y1; ++by)
        for (int bx = x0; bx <= x1; ++bx) {
            const std::size_t b = std::size_t(by) * Buckets + std::size_t(bx);
            for (int k = m_start[b]; k < m_start[b + 1]; ++k)
                if (m_entries[std::size_t(k)] >= 0)
                    look(m_entries[std::size_t(k)]);
            for (const int i : m_extra[b])
                look(i);
        }
    if (inOrder)
        return;
    // Many found among few objects: reading the marks in list order beats sorting.
    if (found.size() * 16 < m_hit.size()) {
        std::sort(found.begin(), found.end());
        return;
    }
    found.clear();
    for (std::size_t i = 0; i < m_hit.size(); ++i)
        if (m_hit[i] == m_query)
            found.push_back(int(i));
}

void TObjectIndex::objectsMeeting(const QRect& area, std::vector<int>& found)
{
    if (area.isEmpty()) {
        found.clear();
        return;
    }
    query<true>({area.left(), area.top(), area.right(), area.bottom()}, found);
}

void TObjectIndex::objectsAt(QPoint level, std::vector<int>& found)
{
    query<false>({level.x(), level.y(), level.x(), level.y()}, found);
}
