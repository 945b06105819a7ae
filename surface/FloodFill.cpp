#include "FloodFill.h"

#include "LevelDocument.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

// Runs of one tile are found eight cells at a time.
constexpr std::uint64_t EveryByte = 0x0101010101010101ull;

std::uint64_t load(const std::uint8_t* cells)
{
    std::uint64_t word;
    std::memcpy(&word, cells, sizeof word);
    return word;
}

// Offset of the first (last) cell in memory order whose byte of difference is not zero.
int firstByte(std::uint64_t difference)
{
    if constexpr (std::endian::native == std::endian::little)
        return std::countr_zero(difference) / 8;
    else
        return std::countl_zero(difference) / 8;
}

int lastByte(std::uint64_t difference)
{
    if constexpr (std::endian::native == std::endian::little)
        return 7 - std::countl_zero(difference) / 8;
    else
        return 7 - std::countr_zero(difference) / 8;
}

// The first x in from..end - 1 whose cell does not hold tile, or end.
int runEnd(const std::uint8_t* row, int from, int end, std::uint8_t tile)
{
    const std::uint64_t pattern = EveryByte * tile;
    int x = from;
    for (; x + 8 <= end; x += 8)
        if (const std::uint64_t difference = load(row + x) ^ pattern)
            return x + firstByte(difference);
    while (x < end && row[x] == tile)
        ++x;
    return x;
}

// The first x of the run of tile that ends just before from.
int runStart(const std::uint8_t* row, int from, std::uint8_t tile)
{
    const std::uint64_t pattern = EveryByte * tile;
    int x = from;
    for (; x >= 8; x -= 8)
        if (const std::uint64_t difference = load(row + x - 8) ^ pattern)
            return x - 8 + lastByte(difference) + 1;
    while (x > 0 && row[x - 1] == tile)
        --x;
    return x;
}

// The first x in from..end - 1 whose cell holds tile, or end; from itself when it lies at or
// beyond end.
int nextHolding(const std::uint8_t* row, int from, int end, std::uint8_t tile)
{
    if (from >= end)
        return from;
    const void* found = std::memchr(row + from, tile, std::size_t(end - from));
    return found ? int(static_cast<const std::uint8_t*>(found) - row) : end;
}

struct Seed
{
    int left;
    int right; // inclusive
    int y;
    int dy;
};

} // namespace

TCellChanges FloodFill(TLevelDocument& document, QPoint start, std::uint8_t tile)
{
    if (start.x() < 0 || start.x() >= MapColumns || start.y() < 0 || start.y() >= MapRows)
        return {};
    const std::uint8_t old = document.Cell(start.x(), start.y());
    if (old == tile)
        return {};

    TCellEdit edit(document);
    std::vector<TCellChanges::Span> spans;
    int top = start.y(), bottom = start.y(), left = start.x(), right = start.x();
    const auto fill = [&](std::uint8_t* row, int y, int from, int to) {
        std::memset(row + from, tile, std::size_t(to - from));
        if (!spans.empty() && spans.back().y == y && spans.back().right == from)
            spans.back().right = std::uint16_t(to);
        else
            spans.push_back({std::uint16_t(y), std::uint16_t(from), std::uint16_t(to)});
        left = std::min(left, from);
        right = std::max(right, to - 1);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    };

    // Span filling: each seed names cells of row y to look at, and the direction it came from;
    // the rows it fills are looked at again only where they reach beyond the seed.
    std::vector<Seed> seeds{{start.x(), start.x(), start.y(), 1},
                            {start.x(), start.x(), start.y() - 1, -1}};
    while (!seeds.empty()) {
        Seed seed = seeds.back();
        seeds.pop_back();
        if (seed.y < 0 || seed.y >= MapRows)
            continue;
        std::uint8_t* row = edit.row(seed.y);
        int x1 = seed.left;
        int x = x1;
        if (row[x1] == old) {
            x = runStart(row, x1, old);
            if (x < x1) {
                fill(row, seed.y, x, x1);
                seeds.push_back({x, x1 - 1, seed.y - seed.dy, -seed.dy});
            }
        }
        while (x1 <= seed.right) {
            const int end = runEnd(row, x1, MapColumns, old);
            if (end > x1)
                fill(row, seed.y, x1, end);
            x1 = end;
            if (x1 > x)
                seeds.push_back({x, x1 - 1, seed.y + seed.dy, seed.dy});
            if (x1 - 1 > seed.right)
                seeds.push_back({seed.right + 1, x1 - 1, seed.y - seed.dy, -seed.dy});
            x1 = nextHolding(row, x1 + 1, seed.right, old);
            x = x1;
        }
    }
    edit.touch(QRect(QPoint(left, top), QPoint(right, bottom)));
    edit.finish();
    return TCellChanges::filled(std::move(spans), old, tile, document.Map());
}

std::optional<std::vector<TCellSpan>> FloodRegion(const TLevelDocument& document, QPoint start,
                                                  int budget)
{
    if (start.x() < 0 || start.x() >= MapColumns || start.y() < 0 || start.y() >= MapRows)
        return std::nullopt;
    const TTileMap& map = document.Map();
    const std::uint8_t old = map.row(start.y())[start.x()];
    // The runs found so far, as one bit a cell: a run is entered once.
    constexpr int Words = MapColumns / 64;
    std::vector<std::uint64_t> seen(std::size_t(Words) * MapRows);
    const auto isSeen = [&](int x, int y) {
        return (seen[std::size_t(y) * Words + std::size_t(x / 64)] >> (x % 64)) & 1u;
    };
    const auto markSeen = [&](int y, int from, int to) { // from..to - 1
        std::uint64_t* row = seen.data() + std::size_t(y) * Words;
        for (int x = from; x < to;) {
            const int bit = x % 64;
            const int count = std::min(64 - bit, to - x);
            const std::uint64_t bits = count == 64 ? ~0ull : ((1ull << count) - 1) << bit;
            row[x / 64] |= bits;
            x += count;
        }
    };
    std::vector<TCellSpan> spans;
    std::vector<QPoint> seeds{start};
    qint64 cells = 0;
    while (!seeds.empty()) {
        const QPoint seed = seeds.back();
        seeds.pop_back();
        if (isSeen(seed.x(), seed.y()))
            continue;
        const std::uint8_t* row = map.row(seed.y());
        const int left = runStart(row, seed.x(), old);
        const int right = runEnd(row, seed.x(), MapColumns, old); // past the run
        markSeen(seed.y(), left, right);
        spans.push_back({seed.y(), left, right - 1});
        cells += right - left;
        if (cells > budget)
            return std::nullopt;
        // Each run of the tile next to this one, above and below, not entered yet.
        for (int y : {seed.y() - 1, seed.y() + 1}) {
            if (y < 0 || y >= MapRows)
                continue;
            const std::uint8_t* next = map.row(y);
            for (int x = nextHolding(next, left, right, old); x < right;) {
                if (!isSeen(x, y))
                    seeds.emplace_back(x, y);
                x = nextHolding(next, runEnd(next, x, right, old), right, old);
            }
        }
    }
    std::sort(spans.begin(), spans.end(), [](const TCellSpan& a, const TCellSpan& b) {
        return a.y < b.y || (a.y == b.y && a.left < b.left);
    });
    return spans;
}

TCellOutline RegionOutline(const TLevelDocument& document, std::vector<TCellSpan> region)
{
    TCellOutline outline;
    const TTileMap& map = document.Map();
    QRect bounds;
    // Runs along a span of the cells whose neighbour in row y is off the map or of another tile.
    const auto sides = [&](std::vector<TCellSpan>& into, const TCellSpan& span, int y,
                           std::uint8_t tile) {
        if (y < 0 || y >= MapRows) {
            into.push_back(span);
            return;
        }
        const std::uint8_t* row = map.row(y);
        for (int x = span.left; x <= span.right;) {
            if (row[x] == tile) {
                x = runEnd(row, x, span.right + 1, tile);
                continue;
            }
            int end = x + 1;
            while (end <= span.right && row[end] != tile)
                ++end;
            into.push_back({span.y, x, end - 1});
            x = end;
        }
    };
    for (const TCellSpan& span : region) {
        const std::uint8_t tile = map.row(span.y)[span.left];
        sides(outline.tops, span, span.y - 1, tile);
        sides(outline.bottoms, span, span.y + 1, tile);
        // A run ends where the tile changes or the map does.
        outline.lefts.emplace_back(span.left, span.y);
        outline.rights.emplace_back(span.right, span.y);
        bounds |= QRect(QPoint(span.left, span.y), QPoint(span.right, span.y));
    }
    outline.bounds = bounds;
    outline.spans = std::move(region);
    return outline;
}
