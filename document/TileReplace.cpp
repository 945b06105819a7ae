#include "TileReplace.h"

#include <QList>
#include <algorithm>
#include <cstring>
#include <numeric>

ETableError::ETableError(int line, const QString& message)
    : TError(QStringLiteral("line %1: %2").arg(line).arg(message)), m_line(line)
{
}

std::vector<std::pair<std::int64_t, std::int64_t>>
ParseReplacePairs(const QByteArray& text, std::int64_t low, std::int64_t high)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = int(i + 1);
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 2)
            throw ETableError(number, QStringLiteral("expected from<TAB>to"));
        std::int64_t values[2];
        for (int k = 0; k < 2; ++k) {
            bool ok = false;
            values[k] = fields[k].trimmed().toLongLong(&ok);
            if (!ok || values[k] < low || values[k] > high)
                throw ETableError(number, QStringLiteral("\"%1\" is not a number from %2 to %3")
                                              .arg(QString::fromUtf8(fields[k].trimmed()))
                                              .arg(low)
                                              .arg(high));
        }
        for (const auto& pair : pairs)
            if (pair.first == values[0])
                throw ETableError(number, QStringLiteral("%1 is replaced twice").arg(values[0]));
        pairs.emplace_back(values[0], values[1]);
    }
    return pairs;
}

QByteArray ReplacePairsText(const std::vector<std::pair<std::int64_t, std::int64_t>>& pairs)
{
    QByteArray text;
    for (const auto& [from, to] : pairs)
        text += QByteArray::number(from) + '\t' + QByteArray::number(to) + '\n';
    return text;
}

TTileTable::TTileTable()
{
    std::iota(m_to.begin(), m_to.end(), std::uint8_t(0));
}

TTileTable TTileTable::parse(const QByteArray& text)
{
    TTileTable table;
    for (const auto& [from, to] : ParseReplacePairs(text, 0, 255))
        table.add(std::uint8_t(from), std::uint8_t(to));
    return table;
}

QByteArray TTileTable::text() const
{
    std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
    for (const Pair& pair : m_pairs)
        pairs.emplace_back(pair.first, pair.second);
    return ReplacePairsText(pairs);
}

bool TTileTable::add(std::uint8_t from, std::uint8_t to)
{
    for (const Pair& pair : m_pairs)
        if (pair.first == from)
            return false;
    m_pairs.emplace_back(from, to);
    m_to[from] = to;
    return true;
}

bool TTileTable::changesAny() const
{
    for (int tile = 0; tile < 256; ++tile)
        if (changes(std::uint8_t(tile)))
            return true;
    return false;
}

TCellRegion ReplaceRegion(const TCellRegion& region)
{
    const QRect map(0, 0, MapColumns, MapRows);
    if (region.empty())
        return {map};
    TCellRegion within;
    for (const QRect& rect : region)
        if (const QRect part = rect.intersected(map); !part.isEmpty())
            within.push_back(part);
    return within;
}

bool RegionHolds(const TCellRegion& region, int x, int y)
{
    for (const QRect& rect : ReplaceRegion(region))
        if (rect.contains(x, y))
            return true;
    return false;
}

namespace {

// 1 for each tile the table changes.
std::array<std::uint8_t, 256> changedTiles(const TTileTable& table)
{
    std::array<std::uint8_t, 256> changed;
    for (int tile = 0; tile < 256; ++tile)
        changed[tile] = table.changes(std::uint8_t(tile));
    return changed;
}

// Calls cells(y, left, right) for the region's cells of each row, top to bottom, each row's
// spans left to right, spans that touch joined into one.
template <typename Cells> void forEachSpan(const TCellRegion& region, Cells&& cells)
{
    const TCellRegion rects = ReplaceRegion(region);
    if (rects.size() == 1) {
        const QRect& r = rects.front();
        for (int y = r.top(); y <= r.bottom(); ++y)
            cells(y, r.left(), r.right());
        return;
    }
    int top = MapRows, bottom = -1;
    for (const QRect& r : rects) {
        top = std::min(top, r.top());
        bottom = std::max(bottom, r.bottom());
    }
    std::vector<std::pair<int, int>> spans;
    for (int y = top; y <= bottom; ++y) {
        spans.clear();
        for (const QRect& r : rects)
            if (y >= r.top() && y <= r.bottom())
                spans.emplace_back(r.left(), r.right());
        std::sort(spans.begin(), spans.end());
        for (std::size_t i = 0; i < spans.size();) {
            const int left = spans[i].first;
            int right = spans[i].second;
            for (++i; i < spans.size() && spans[i].first <= right + 1; ++i)
                right = std::max(right, spans[i].second);
            cells(y, left, right);
        }
    }
}

std::vector<std::uint8_t> tilesOf(const TTileMap& map, const QRect& cells)
{
    std::vector<std::uint8_t> tiles(std::size_t(cells.width()) * std::size_t(cells.height()));
    for (int y = 0; y < cells.height(); ++y)
        std::memcpy(tiles.data() + std::size_t(y) * cells.width(),
                    map.row(cells.top() + y) + cells.left(), std::size_t(cells.width()));
    return tiles;
}

QRect boundsOf(const TCellRegion& region)
{
    QRect bounds;
    for (const QRect& rect : ReplaceRegion(region))
        bounds |= rect;
    return bounds;
}

} // namespace

std::int64_t CountTileChanges(const TTileMap& map, const TTileTable& table,
                              const TCellRegion& region)
{
    const std::array<std::uint8_t, 256> changed = changedTiles(table);
    std::int64_t count = 0;
    forEachSpan(region, [&](int y, int left, int right) {
        const std::uint8_t* row = map.row(y);
        // Four sums, so that each lookup waits on no other.
        std::uint32_t sums[4] = {0, 0, 0, 0};
        int x = left;
        for (; x + 4 <= right + 1; x += 4) {
            sums[0] += changed[row[x]];
            sums[1] += changed[row[x + 1]];
            sums[2] += changed[row[x + 2]];
            sums[3] += changed[row[x + 3]];
        }
        for (; x <= right; ++x)
            sums[0] += changed[row[x]];
        count += sums[0] + sums[1] + sums[2] + sums[3];
    });
    return count;
}

TTileReplaceCount CountTileReplace(const TTileMap& map, const TTileTable& table,
                                   const TCellRegion& region)
{
    TTileReplaceCount count;
    const std::array<std::uint8_t, 256> changed = changedTiles(table);
    // The runs of the row above and of this one, each with its number; areas are joined through
    // a union-find over the runs' numbers.
    struct Run
    {
        int left, right, id;
    };
    std::vector<Run> above, here;
    std::vector<int> parent;
    const auto find = [&](int id) {
        while (parent[id] != id)
            id = parent[id] = parent[parent[id]];
        return id;
    };
    std::int64_t joins = 0;
    int lastRow = -2;
    const auto endRow = [&] {
        // Runs that share a side: their columns overlap.
        std::size_t a = 0;
        for (const Run& run : here) {
            while (a < above.size() && above[a].right < run.left)
                ++a;
            for (std::size_t k = a; k < above.size() && above[k].left <= run.right; ++k) {
                const int p = find(above[k].id), q = find(run.id);
                if (p != q) {
                    parent[std::max(p, q)] = std::min(p, q);
                    ++joins;
                }
            }
        }
        std::swap(above, here);
        here.clear();
    };
    forEachSpan(region, [&](int y, int left, int right) {
        if (y != lastRow) {
            endRow();
            if (y != lastRow + 1)
                above.clear();
            lastRow = y;
        }
        const std::uint8_t* row = map.row(y);
        for (int x = left; x <= right;) {
            if (!changed[row[x]]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x <= right && changed[row[x]])
                ++x;
            here.push_back({start, x - 1, int(parent.size())});
            parent.push_back(int(parent.size()));
            count.cells += x - start;
        }
    });
    endRow();
    count.areas = std::int64_t(parent.size()) - joins;
    return count;
}

TCellMarks MarkTileChanges(const TTileMap& map, const TTileTable& table, const TCellRegion& region)
{
    const std::array<std::uint8_t, 256> changed = changedTiles(table);
    TCellMarks marks;
    marks.m_bits.assign(TTileMap::ByteCount / 64, 0);
    int left = MapColumns, top = MapRows, right = -1, bottom = -1;
    forEachSpan(region, [&](int y, int from, int to) {
        const std::uint8_t* row = map.row(y);
        std::uint64_t* bits = marks.m_bits.data() + std::size_t(y) * (MapColumns / 64);
        for (int x = from; x <= to; ++x)
            if (changed[row[x]]) {
                bits[x / 64] |= std::uint64_t(1) << (x % 64);
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                ++marks.m_count;
            }
    });
    if (right >= 0)
        marks.m_bounds = QRect(QPoint(left, top), QPoint(right, bottom));
    return marks;
}

std::int64_t ReplaceTiles(TLevelDocument& document, const TTileTable& table,
                          const TCellRegion& region)
{
    TCellEdit edit(document);
    std::int64_t count = 0;
    int left = MapColumns, top = MapRows, right = -1, bottom = -1;
    forEachSpan(region, [&](int y, int from, int to) {
        std::uint8_t* row = edit.row(y);
        int changedHere = 0;
        for (int x = from; x <= to; ++x) {
            const std::uint8_t tile = table[row[x]];
            if (tile != row[x]) {
                row[x] = tile;
                left = std::min(left, x);
                right = std::max(right, x);
                ++changedHere;
            }
        }
        if (changedHere) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            count += changedHere;
        }
    });
    if (right >= 0)
        edit.touch(QRect(QPoint(left, top), QPoint(right, bottom)));
    return count;
}

QRect TilesThroughTable(const TTileMap& map, const TTileTable& table, const TCellRegion& region,
                        std::vector<std::uint8_t>& before, std::vector<std::uint8_t>& after)
{
    const QRect bounds = boundsOf(region);
    before = tilesOf(map, bounds);
    after = before;
    forEachSpan(region, [&](int y, int from, int to) {
        std::uint8_t* a = after.data() + std::size_t(y - bounds.top()) * bounds.width();
        for (int x = from; x <= to; ++x)
            a[x - bounds.left()] = table[a[x - bounds.left()]];
    });
    return bounds;
}
