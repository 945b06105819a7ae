#pragma once

#include "Error.h"
#include "LevelDocument.h"

#include <QByteArray>
#include <QRect>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

// A table that a line of a replace table's text does not fit: the line's number (from 1) and
// what is wrong with it, both in the message.
class ETableError : public TError
{
public:
    ETableError(int line, const QString& message);
    int line() const { return m_line; }

private:
    int m_line;
};

// The pairs of a replace table's text: "from<TAB>to", one a line, as whole numbers within
// [low, high]. Blank lines and lines starting with # are skipped; a from given twice is refused.
std::vector<std::pair<std::int64_t, std::int64_t>>
ParseReplacePairs(const QByteArray& text, std::int64_t low, std::int64_t high);
// The text ParseReplacePairs reads back, one line per pair in their order.
QByteArray ReplacePairsText(const std::vector<std::pair<std::int64_t, std::int64_t>>& pairs);

// Tile numbers replaced all at once through one 256-entry table, so that 1 -> 2 with 2 -> 1
// swaps the two: every cell is looked up once, in the map as it stood.
class TTileTable
{
public:
    using Pair = std::pair<std::uint8_t, std::uint8_t>;

    TTileTable();
    // Throws ETableError naming the line.
    static TTileTable parse(const QByteArray& text);
    QByteArray text() const;

    // False (and nothing changes) when from has a pair already.
    bool add(std::uint8_t from, std::uint8_t to);
    // The pairs in the order they were given.
    const std::vector<Pair>& pairs() const { return m_pairs; }
    std::uint8_t operator[](std::uint8_t tile) const { return m_to[tile]; }
    // Whether a cell holding tile would hold another.
    bool changes(std::uint8_t tile) const { return m_to[tile] != tile; }
    bool changesAny() const;

private:
    std::array<std::uint8_t, 256> m_to;
    std::vector<Pair> m_pairs;
};

// The cells a replace works on: rectangles that do not overlap (a selection), clipped to the
// map; none stands for the whole map.
using TCellRegion = std::vector<QRect>;

// What a table would change over a rectangle of cells: how many cells and in how many areas,
// an area being cells that would change joined through shared sides (4-connected).
struct TTileReplaceCount
{
    std::int64_t cells = 0;
    std::int64_t areas = 0;
};

// The cells that would change, as a bit per map cell (y * 1024 + x), and their bounds.
class TCellMarks
{
public:
    bool holds(int x, int y) const
    {
        const std::uint32_t i = std::uint32_t(y) * MapColumns + std::uint32_t(x);
        return (m_bits[i / 64] >> (i % 64)) & 1;
    }
    const QRect& bounds() const { return m_bounds; }
    std::int64_t count() const { return m_count; }
    // The marked cells of row y between left and right (inclusive) as runs, left to right.
    template <typename Run> void runs(int y, int left, int right, Run&& run) const
    {
        const std::uint64_t* row = m_bits.data() + std::size_t(y) * WordsPerRow;
        for (int x = std::max(left, 0); x <= right;) {
            const int start = nextBit(row, x, false);
            if (start > right)
                return;
            const int end = nextBit(row, start, true);
            run(start, std::min(end, right + 1) - 1);
            x = end;
        }
    }

private:
    friend TCellMarks MarkTileChanges(const TTileMap&, const TTileTable&, const TCellRegion&);
    static constexpr int WordsPerRow = MapColumns / 64;
    // The first cell from x on that is marked (clear: that is not), or MapColumns.
    static int nextBit(const std::uint64_t* row, int x, bool clear)
    {
        for (int i = x / 64; i < WordsPerRow; ++i) {
            std::uint64_t word = clear ? ~row[i] : row[i];
            if (i == x / 64)
                word &= ~std::uint64_t(0) << (x % 64);
            if (word)
                return i * 64 + std::countr_zero(word);
        }
        return MapColumns;
    }
    std::vector<std::uint64_t> m_bits;
    QRect m_bounds;
    std::int64_t m_count = 0;
};

// Whether the passes below may use the processor's vector instructions where it has them (they
// do by default); the tests run both ways.
void AllowVectorPasses(bool allowed);

// The region's rectangles within the map (the whole map for none).
TCellRegion ReplaceRegion(const TCellRegion& region);
// Whether the cell lies in the region.
bool RegionHolds(const TCellRegion& region, int x, int y);
// How many cells of region would change: one pass over them, with no area counted.
std::int64_t CountTileChanges(const TTileMap& map, const TTileTable& table,
                              const TCellRegion& region);
// The cells that would change, marked: one pass, as fast as the count.
TCellMarks MarkTileChanges(const TTileMap& map, const TTileTable& table, const TCellRegion& region);
// How many areas the marked cells make.
std::int64_t CountAreas(const TCellMarks& marks);
// The cells and the areas they form.
TTileReplaceCount CountTileReplace(const TTileMap& map, const TTileTable& table,
                                   const TCellRegion& region);
// Replaces through the table in region as one report; the number of cells changed.
std::int64_t ReplaceTiles(TLevelDocument& document, const TTileTable& table,
                          const TCellRegion& region);
// The tiles of the region's bounds before and after the table, row by row (outside the region
// after is before): what a history step keeps.
QRect TilesThroughTable(const TTileMap& map, const TTileTable& table, const TCellRegion& region,
                        std::vector<std::uint8_t>& before, std::vector<std::uint8_t>& after);
