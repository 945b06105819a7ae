/*
 * Reads and writes tile replace tables, and applies a 256-entry tile table to the map cells of a
 * region: it counts, marks, replaces or previews the cells the table would change. Every pass
 * walks the region through forEachSpan, which clips the region to the map and merges each row's
 * spans so that each cell is visited once. Counting and marking use TChangedTiles, a per-tile flag
 * plus the same set packed for byte shuffles. Replacing looks each cell up in the table, 64 at a
 * time where the processor has AVX-512 VBMI. CountAreas then joins the marked cells into
 * 4-connected areas row by row, and AllowVectorPasses turns the vector paths on or off for later
 * calls.
 */
#include "TileReplace.h"

#include <QList>
#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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
        // Lines ending in CRLF lose their '\r' before the tab split, so a table saved with Windows
        // line ends reads the same.
        if (line.endsWith('\r'))
            line.chop(1);
        // Only a '#' in the first column makes a comment; a line holding nothing but spaces and
        // tabs counts as blank.
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split('\t');
        // Exactly one tab is required: "1\t2\t3" and "1 2" are both refused.
        if (fields.size() != 2)
            throw ETableError(number, QStringLiteral("expected from<TAB>to"));
        std::int64_t values[2];
        for (int k = 0; k < 2; ++k) {
            bool ok = false;
            // Each field is trimmed, so spaces around a number are allowed; toLongLong also fails
            // on empty text and on values beyond 64 bits.
            values[k] = fields[k].trimmed().toLongLong(&ok);
            if (!ok || values[k] < low || values[k] > high)
                throw ETableError(number, QStringLiteral("\"%1\" is not a number from %2 to %3")
                                              .arg(QString::fromUtf8(fields[k].trimmed()))
                                              .arg(low)
                                              .arg(high));
        }
        // A linear look back over the pairs taken so far, so a from given twice stops the parse at
        // its second line.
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
    // The table starts as the identity, m_to[t] == t, so tiles without a pair map to themselves
    // and changes() is false for them.
    std::iota(m_to.begin(), m_to.end(), std::uint8_t(0));
}

TTileTable TTileTable::parse(const QByteArray& text)
{
    TTileTable table;
    // The range 0..255 keeps every value within a byte, and ParseReplacePairs already refuses a
    // repeated from, so add() never returns false here.
    for (const auto& [from, to] : ParseReplacePairs(text, 0, 255))
        table.add(std::uint8_t(from), std::uint8_t(to));
    return table;
}

QByteArray TTileTable::text() const
{
    std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
    // Pairs come back in the order they were added, including any that map a tile to itself; those
    // stay in the text although they change no cell.
    for (const Pair& pair : m_pairs)
        pairs.emplace_back(pair.first, pair.second);
    return ReplacePairsText(pairs);
}

bool TTileTable::add(std::uint8_t from, std::uint8_t to)
{
    // This is the same linear check the parser makes, so a from keeps the first target given for
    // it.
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
    // Only an empty region means the whole map; a non-empty region lying wholly outside the map
    // clips to no rectangles, and the passes then touch no cell.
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

// The tiles a table changes: a flag per tile, and the same as the two 16-byte tables that a
// byte shuffle looks up 32 cells in at once. Bit j of low[n] is tile 16j + n (j < 8), of
// high[n] tile 128 + 16j + n; each table is there twice, once per half of a 32-byte register.
struct TChangedTiles
{
    std::array<std::uint8_t, 256> flag{};
    // alignas(32) lets markAvx2 load both tables with aligned 256-bit loads.
    alignas(32) std::uint8_t low[32]{};
    alignas(32) std::uint8_t high[32]{};
};

TChangedTiles changedTiles(const TTileTable& table)
{
    TChangedTiles changed;
    for (int tile = 0; tile < 256; ++tile) {
        if (!table.changes(std::uint8_t(tile)))
            continue;
        changed.flag[tile] = 1;
        std::uint8_t* half = tile < 128 ? changed.low : changed.high;
        // The low four bits of the tile pick the byte, bits 4 to 6 pick the bit and bit 7 picks
        // the table. Tile 37 (16*2+5) sets bit 2 of low[5]; tile 200 (128+16*4+8) sets bit 4 of
        // high[8].
        half[tile & 15] |= std::uint8_t(1 << ((tile >> 4) & 7));
    }
    // The copy into bytes 16..31 is needed because the 256-bit byte shuffle looks up within each
    // 128-bit half separately.
    for (int n = 0; n < 16; ++n) {
        changed.low[16 + n] = changed.low[n];
        changed.high[16 + n] = changed.high[n];
    }
    return changed;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define ORDELIN_X86_KERNELS 1

// hasAvx2 and hasVbmi read this on every call, and AllowVectorPasses sets it; the processor test
// itself runs only once, in the function-local statics.
bool vectorPasses = true;

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has && vectorPasses;
}

bool hasVbmi()
{
    static const bool has = __builtin_cpu_supports("avx512vbmi") &&
                            __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512f");
    return has && vectorPasses;
}

// Bit i: whether cell i of the 32 holds a tile that changes.
__attribute__((target("avx2"))) inline std::uint32_t changing32(const std::uint8_t* cells,
                                                                __m256i low, __m256i high)
{
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells));
    // Bytes of 128 and more have the shuffle give 0 from low, the others from high.
    const __m256i row = _mm256_or_si256(
        _mm256_shuffle_epi8(low, v),
        _mm256_shuffle_epi8(high, _mm256_xor_si256(v, _mm256_set1_epi8(char(0x80)))));
    const __m256i bits =
        _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, char(128), 1, 2, 4, 8, 16, 32, 64, char(128), 1, 2,
                         4, 8, 16, 32, 64, char(128), 1, 2, 4, 8, 16, 32, 64, char(128));
    // The 16-bit shift carries bits of the neighbouring byte into each byte's top, but the mask
    // with 7 keeps only bits 4 to 6 of the byte itself. The shuffle then turns that j into 1 << j.
    // For tile 37, j is 2 and the bit is 4, which meets bit 2 of low[5].
    const __m256i bit =
        _mm256_shuffle_epi8(bits, _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(7)));
    // Bytes whose bit is clear compare equal to zero, so the movemask marks cells that do not
    // change and its complement marks those that do.
    const __m256i none = _mm256_cmpeq_epi8(_mm256_and_si256(row, bit), _mm256_setzero_si256());
    return ~std::uint32_t(_mm256_movemask_epi8(none));
}

__attribute__((target("avx2,popcnt"))) std::int64_t markAvx2(const std::uint8_t* row, int from,
                                                             int to, const TChangedTiles& changed,
                                                             std::uint64_t* bits)
{
    const __m256i low = _mm256_load_si256(reinterpret_cast<const __m256i*>(changed.low));
    const __m256i high = _mm256_load_si256(reinterpret_cast<const __m256i*>(changed.high));
    std::int64_t count = 0;
    int x = from;
    // The condition x + 32 <= to + 1 keeps the 32-byte load within from..to; the cells left over
    // go to the scalar loop below.
    for (; x + 32 <= to + 1; x += 32) {
        const std::uint64_t mask = changing32(row + x, low, high);
        count += _mm_popcnt_u32(std::uint32_t(mask));
        if (bits && mask) {
            // x need not be a multiple of 64, so the 32 bits can straddle two words. At x = 40,
            // mask bits 0..23 fill bits 40..63 of word 0, and bits 24..31 land in bits 0..7 of
            // word 1 (a shift by 24). At x % 64 <= 32 they fit in one word, and the test also
            // keeps the shift below 64.
            bits[x / 64] |= mask << (x % 64);
            if (x % 64 > 32)
                bits[x / 64 + 1] |= mask >> (64 - x % 64);
        }
    }
    for (; x <= to; ++x)
        if (changed.flag[row[x]]) {
            ++count;
            if (bits)
                bits[x / 64] |= std::uint64_t(1) << (x % 64);
        }
    return count;
}

// The cells through a table of 256, 64 at a time: two lookups of 128 each, chosen by the top bit.
__attribute__((target("avx512f,avx512bw,avx512vbmi,popcnt"))) int
lookUpVbmi(std::uint8_t* cells, int n, const std::uint8_t* table, int& first, int& last)
{
    // The 256 entries sit in four 64-byte registers: t0:t1 serve bytes below 128 and t2:t3 serve
    // the others.
    const __m512i t0 = _mm512_loadu_si512(table), t1 = _mm512_loadu_si512(table + 64);
    const __m512i t2 = _mm512_loadu_si512(table + 128), t3 = _mm512_loadu_si512(table + 192);
    int count = 0;
    int x = 0;
    for (; x + 64 <= n; x += 64) {
        const __m512i v = _mm512_loadu_si512(cells + x);
        // permutex2var uses the low seven bits of each byte as its index into 128 entries. The
        // blend takes the t2:t3 result where the byte's top bit is set, so to holds table[v] for
        // each of the 64 cells.
        const __m512i to =
            _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), _mm512_permutex2var_epi8(t0, v, t1),
                                   _mm512_permutex2var_epi8(t2, v, t3));
        const std::uint64_t changed = _mm512_cmpneq_epi8_mask(to, v);
        // Blocks with nothing to change are not stored back.
        if (!changed)
            continue;
        _mm512_storeu_si512(cells + x, to);
        count += int(_mm_popcnt_u64(changed));
        // first is set once, from the lowest changed cell of the first block that has any; last is
        // overwritten by each later block. If no earlier block changed, changed bits 3 and 10 in
        // the block at x = 64 give first 67 and last 74.
        if (first < 0)
            first = x + std::countr_zero(changed);
        last = x + 63 - std::countl_zero(changed);
    }
    for (; x < n; ++x)
        if (const std::uint8_t to = table[cells[x]]; to != cells[x]) {
            cells[x] = to;
            ++count;
            if (first < 0)
                first = x;
            last = x;
        }
    return count;
}
#endif

// Marks (where bits is given) and counts the cells from..to of the row that would change.
std::int64_t markCells(const std::uint8_t* row, int from, int to, const TChangedTiles& changed,
                       std::uint64_t* bits)
{
#ifdef ORDELIN_X86_KERNELS
    if (hasAvx2())
        return markAvx2(row, from, to, changed, bits);
#endif
    std::int64_t count = 0;
    for (int x = from; x <= to; ++x)
        if (changed.flag[row[x]]) {
            ++count;
            if (bits)
                bits[x / 64] |= std::uint64_t(1) << (x % 64);
        }
    return count;
}

// Writes n cells through the table; how many changed, the first and last of them (-1: none).
int lookUp(std::uint8_t* cells, int n, const TTileTable& table, int& first, int& last)
{
    // Resetting here yields -1 for both when no cell changes, and lets the kernels set first only
    // while it is still negative.
    first = last = -1;
#ifdef ORDELIN_X86_KERNELS
    if (hasVbmi()) {
        // TTileTable exposes its mapping only through operator[], so the mapping is copied into a
        // plain 256-byte array that the VBMI loads can read.
        std::uint8_t to[256];
        for (int tile = 0; tile < 256; ++tile)
            to[tile] = table[std::uint8_t(tile)];
        return lookUpVbmi(cells, n, to, first, last);
    }
#endif
    int count = 0;
    for (int x = 0; x < n; ++x)
        if (const std::uint8_t to = table[cells[x]]; to != cells[x]) {
            cells[x] = to;
            ++count;
            if (first < 0)
                first = x;
            last = x;
        }
    return count;
}

// Calls cells(y, left, right) for the region's cells of each row, top to bottom, each row's
// spans left to right, spans that touch joined into one.
template <typename Cells> void forEachSpan(const TCellRegion& region, Cells&& cells)
{
    const TCellRegion rects = ReplaceRegion(region);
    // A single rectangle needs no merging; each of its rows is one span.
    if (rects.size() == 1) {
        const QRect& r = rects.front();
        for (int y = r.top(); y <= r.bottom(); ++y)
            cells(y, r.left(), r.right());
        return;
    }
    // With no rectangles, top stays MapRows and bottom stays -1, so no row is visited.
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
            // Spans are sorted by left edge, and those that overlap or touch (next left <= right +
            // 1) are merged, so [2,5], [6,9] and [12,14] give the calls (2,9) and (12,14). Merging
            // overlaps also limits each cell to one lookup, so a swap table is never applied twice
            // to the same cell.
            for (++i; i < spans.size() && spans[i].first <= right + 1; ++i)
                right = std::max(right, spans[i].second);
            cells(y, left, right);
        }
    }
}

std::vector<std::uint8_t> tilesOf(const TTileMap& map, const QRect& cells)
{
    // A row-major copy of the rectangle's cells, width cells per row; the rectangle must lie
    // within the map, as the one from boundsOf does.
    std::vector<std::uint8_t> tiles(std::size_t(cells.width()) * std::size_t(cells.height()));
    for (int y = 0; y < cells.height(); ++y)
        std::memcpy(tiles.data() + std::size_t(y) * cells.width(),
                    map.row(cells.top() + y) + cells.left(), std::size_t(cells.width()));
    return tiles;
}

QRect boundsOf(const TCellRegion& region)
{
    // The result is the union of the clipped rectangles. An empty region gives the whole map; a
    // region that clips to nothing gives an empty QRect.
    QRect bounds;
    for (const QRect& rect : ReplaceRegion(region))
        bounds |= rect;
    return bounds;
}

} // namespace

void AllowVectorPasses([[maybe_unused]] bool allowed)
{
#ifdef ORDELIN_X86_KERNELS
    // Without the x86 kernels there is nothing to switch, so the flag is ignored.
    vectorPasses = allowed;
#endif
}

std::int64_t CountTileChanges(const TTileMap& map, const TTileTable& table,
                              const TCellRegion& region)
{
    // The per-tile flags are built once per call; each span is then only counted, with no bits
    // written.
    const TChangedTiles changed = changedTiles(table);
    std::int64_t count = 0;
    forEachSpan(region, [&](int y, int left, int right) {
        count += markCells(map.row(y), left, right, changed, nullptr);
    });
    return count;
}

TCellMarks MarkTileChanges(const TTileMap& map, const TTileTable& table, const TCellRegion& region)
{
    const TChangedTiles changed = changedTiles(table);
    TCellMarks marks;
    // One zeroed bit per map cell. Each row starts WordsPerRow words after the one before, so bit
    // x of a row's words is column x.
    marks.m_bits.assign(TTileMap::ByteCount / 64, 0);
    int top = MapRows, bottom = -1;
    forEachSpan(region, [&](int y, int from, int to) {
        const std::int64_t count =
            markCells(map.row(y), from, to, changed,
                      marks.m_bits.data() + std::size_t(y) * TCellMarks::WordsPerRow);
        // Only rows that had a change widen top and bottom.
        if (count) {
            marks.m_count += count;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    });
    // When nothing changed, the marks keep count 0 and the default empty bounds.
    if (bottom < 0)
        return marks;
    int left = MapColumns, right = -1;
    // left and right come from the first and last set bit of each row between top and bottom,
    // found a word at a time; rows with no bit leave them as they were.
    for (int y = top; y <= bottom; ++y) {
        const std::uint64_t* row = marks.m_bits.data() + std::size_t(y) * TCellMarks::WordsPerRow;
        for (int i = 0; i < TCellMarks::WordsPerRow; ++i)
            if (row[i]) {
                left = std::min(left, i * 64 + std::countr_zero(row[i]));
                break;
            }
        for (int i = TCellMarks::WordsPerRow - 1; i >= 0; --i)
            if (row[i]) {
                right = std::max(right, i * 64 + 63 - std::countl_zero(row[i]));
                break;
            }
    }
    // A QRect built from two corner points is inclusive, so a single marked cell at (5, 7) gives a
    // 1-by-1 rectangle.
    marks.m_bounds = QRect(QPoint(left, top), QPoint(right, bottom));
    return marks;
}

std::int64_t CountAreas(const TCellMarks& marks)
{
    // The runs of the row above and of this one, each with its number; areas are joined through
    // a union-find over the runs' numbers, runs that share a side (their columns overlap, one row
    // apart) being one area.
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
    const QRect bounds = marks.bounds();
    // The isEmpty test stops the loop for marks that hold no cells.
    for (int y = bounds.top(); y <= bounds.bottom() && !bounds.isEmpty(); ++y) {
        here.clear();
        marks.runs(y, bounds.left(), bounds.right(), [&](int left, int right) {
            // Each run gets the next id and starts as its own root.
            here.push_back({left, right, int(parent.size())});
            parent.push_back(int(parent.size()));
        });
        std::size_t a = 0;
        for (const Run& run : here) {
            // Both rows' runs are sorted and disjoint, so a only moves forward: an above run
            // ending left of this run also ends left of every later run.
            while (a < above.size() && above[a].right < run.left)
                ++a;
            // Runs whose columns overlap this run's are joined; runs that only touch at a corner
            // are not, which keeps areas 4-connected.
            for (std::size_t k = a; k < above.size() && above[k].left <= run.right; ++k) {
                const int p = find(above[k].id), q = find(run.id);
                if (p != q) {
                    // The smaller id becomes the root. joins counts only unions of separate sets,
                    // so a ring that closes on itself is not counted twice.
                    parent[std::max(p, q)] = std::min(p, q);
                    ++joins;
                }
            }
        }
        std::swap(above, here);
    }
    // Each run starts as one area, and each union removes one. A U shape of runs [0,0] and [2,2]
    // above a run [0,2] gives 3 runs, 2 joins and 1 area.
    return std::int64_t(parent.size()) - joins;
}

TTileReplaceCount CountTileReplace(const TTileMap& map, const TTileTable& table,
                                   const TCellRegion& region)
{
    const TCellMarks marks = MarkTileChanges(map, table, region);
    return {marks.count(), CountAreas(marks)};
}

std::int64_t ReplaceTiles(TLevelDocument& document, const TTileTable& table,
                          const TCellRegion& region)
{
    TCellEdit edit(document);
    std::int64_t count = 0;
    int left = MapColumns, top = MapRows, right = -1, bottom = -1;
    forEachSpan(region, [&](int y, int from, int to) {
        int first, last;
        // lookUp writes the span in place through edit's row; first and last are offsets within
        // the span, hence from + first.
        if (const int changed = lookUp(edit.row(y) + from, to - from + 1, table, first, last)) {
            count += changed;
            left = std::min(left, from + first);
            right = std::max(right, from + last);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    });
    // touch is called only when a cell changed, with the bounds of every changed cell across all
    // rows.
    if (right >= 0)
        edit.touch(QRect(QPoint(left, top), QPoint(right, bottom)));
    return count;
}

QRect TilesThroughTable(const TTileMap& map, const TTileTable& table, const TCellRegion& region,
                        std::vector<std::uint8_t>& before, std::vector<std::uint8_t>& after)
{
    const QRect bounds = boundsOf(region);
    before = tilesOf(map, bounds);
    // after starts as a copy of before, so cells inside the bounds but outside the region keep
    // their tiles.
    after = before;
    forEachSpan(region, [&](int y, int from, int to) {
        int first, last;
        // Each span is offset into the buffer by its row from bounds.top() and its column from
        // bounds.left(). With bounds left 10, top 5 and width 20, the span at row 7 from column 12
        // starts at 2 * 20 + 2 = 42.
        lookUp(after.data() + std::size_t(y - bounds.top()) * bounds.width() +
                   (from - bounds.left()),
               to - from + 1, table, first, last);
    });
    return bounds;
}
