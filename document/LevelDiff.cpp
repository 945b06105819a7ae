#include "LevelDiff.h"

#include "FileNames.h"
#include "LevelFile.h"
#include "RegularFile.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace {

constexpr std::array<const char*, HeaderFieldCount> fieldNames = {
    "prefix",         "fixedWidth",  "fixedHeight", "spare",  "tileWidth",
    "tileHeight",     "tilesPerRow", "width",       "height", "objectCount",
    "tileBitmapFile", "objectFile",  "trailer"};

QString hex(const void* bytes, int size)
{
    return QString::fromLatin1(QByteArray(static_cast<const char*>(bytes), size).toHex());
}

// Objects of a and b that match by a key, in list order: a chain of b's unmatched objects per key,
// in an open-addressed table sized for those left, so that the pass costs little once the walk
// along the lists has matched most of them. leftA and leftB hold the unmatched indexes in
// ascending order and keep those still unmatched.
template <typename Key, typename Hash>
void matchBy(std::span<const TLevelObject> a, std::span<const TLevelObject> b,
             std::vector<int>& matchA, std::vector<int>& leftA, std::vector<int>& leftB, Key key,
             Hash hash)
{
    if (leftA.empty() || leftB.empty())
        return;
    std::size_t capacity = 16;
    while (capacity < leftB.size() * 2)
        capacity *= 2;
    const std::size_t mask = capacity - 1;
    // Chains of places in leftB; a slot whose chain ran empty keeps its last object as the key's
    // stand-in (head -2), so that probing stays correct.
    std::vector<int> head(capacity, -1), tail(capacity, -1), next(leftB.size(), -1);
    std::vector<char> taken(leftB.size(), 0);
    auto object = [&](int place) -> const TLevelObject& {
        return b[std::size_t(leftB[std::size_t(place)])];
    };
    for (int p = 0; p < int(leftB.size()); ++p) {
        std::size_t slot = hash(object(p)) & mask;
        while (head[slot] >= 0 && !(key(object(head[slot])) == key(object(p))))
            slot = (slot + 1) & mask;
        if (head[slot] < 0)
            head[slot] = p;
        else
            next[std::size_t(tail[slot])] = p;
        tail[slot] = p;
    }
    std::size_t keptA = 0;
    for (const int i : leftA) {
        const auto wanted = key(a[std::size_t(i)]);
        std::size_t slot = hash(a[std::size_t(i)]) & mask;
        while (head[slot] != -1 &&
               !(key(object(head[slot] >= 0 ? head[slot] : tail[slot])) == wanted))
            slot = (slot + 1) & mask;
        const int p = head[slot];
        if (p < 0) {
            leftA[keptA++] = i;
            continue;
        }
        matchA[std::size_t(i)] = leftB[std::size_t(p)];
        taken[std::size_t(p)] = 1;
        if (next[std::size_t(p)] >= 0) {
            head[slot] = next[std::size_t(p)];
        } else {
            tail[slot] = p;
            head[slot] = -2;
        }
    }
    leftA.resize(keptA);
    std::size_t keptB = 0;
    for (std::size_t p = 0; p < leftB.size(); ++p)
        if (!taken[p])
            leftB[keptB++] = leftB[p];
    leftB.resize(keptB);
}

std::uint64_t mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

std::uint64_t pair(std::int32_t a, std::int32_t b)
{
    return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b);
}

} // namespace

const char* HeaderFieldName(THeaderField field)
{
    return fieldNames[std::size_t(field)];
}

bool HeaderFieldIsNumber(THeaderField field)
{
    return field != THeaderField::Prefix && field != THeaderField::Spare &&
           field != THeaderField::Trailer && field != THeaderField::TileBitmapFile &&
           field != THeaderField::ObjectFile;
}

QString HeaderFieldValue(const TLevelDocument& doc, THeaderField field)
{
    const TLevelHeader& h = doc.Header();
    switch (field) {
    case THeaderField::Prefix:
        return hex(h.Prefix, sizeof h.Prefix);
    case THeaderField::FixedWidth:
        return QString::number(h.FixedWidth);
    case THeaderField::FixedHeight:
        return QString::number(h.FixedHeight);
    case THeaderField::Spare:
        return hex(h.Spare, sizeof h.Spare);
    case THeaderField::TileWidth:
        return QString::number(doc.tileMetrics().TileWidth);
    case THeaderField::TileHeight:
        return QString::number(doc.tileMetrics().TileHeight);
    case THeaderField::TilesPerRow:
        return QString::number(doc.tileMetrics().TilesPerRow);
    case THeaderField::Width:
        return QString::number(h.Width);
    case THeaderField::Height:
        return QString::number(h.Height);
    case THeaderField::ObjectCount:
        return QString::number(h.ObjectCount);
    case THeaderField::TileBitmapFile:
        return doc.TileBitmapFileName();
    case THeaderField::ObjectFile:
        return doc.ObjectFileName();
    case THeaderField::Trailer:
        return hex(h.Trailer, sizeof h.Trailer);
    }
    return {};
}

std::span<const TLevelObject> LevelObjects(const TLevelDocument& doc)
{
    // The list is one vector: its records lie back to back from the first.
    if (doc.ObjectListCount() == 0)
        return {};
    return {&doc.ObjectAt(0), std::size_t(doc.ObjectListCount())};
}

std::vector<int> MatchObjects(std::span<const TLevelObject> a, std::span<const TLevelObject> b)
{
    std::vector<int> matchA(a.size(), -1);
    std::vector<int> leftA, leftB;
    auto same = [](const TLevelObject& x, const TLevelObject& y) {
        return std::memcmp(&x, &y, sizeof x) == 0;
    };
    // Most objects of two versions of a level are where they were, in the same order, shifted by
    // the few added and removed: a walk along both lists matches the identical ones there,
    // looking a little ahead on either side past an object that is not; only those it leaves go
    // through the tables.
    constexpr std::size_t Ahead = 32;
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (same(a[i], b[j])) {
            matchA[i++] = int(j++);
            continue;
        }
        // An object changed in place: the lists run alike again right after it.
        if (i + 1 < a.size() && j + 1 < b.size() && same(a[i + 1], b[j + 1])) {
            leftA.push_back(int(i++));
            leftB.push_back(int(j++));
            continue;
        }
        std::size_t inB = 0, inA = 0;
        for (std::size_t k = 1; k <= Ahead && j + k < b.size() && !inB; ++k)
            if (same(b[j + k], a[i]))
                inB = k;
        for (std::size_t k = 1; k <= Ahead && i + k < a.size() && !inA; ++k)
            if (same(a[i + k], b[j]))
                inA = k;
        if (inB && (!inA || inB <= inA)) {
            for (std::size_t k = 0; k < inB; ++k)
                leftB.push_back(int(j++));
        } else if (inA) {
            for (std::size_t k = 0; k < inA; ++k)
                leftA.push_back(int(i++));
        } else {
            leftA.push_back(int(i++));
            leftB.push_back(int(j++));
        }
    }
    for (; i < a.size(); ++i)
        leftA.push_back(int(i));
    for (; j < b.size(); ++j)
        leftB.push_back(int(j));

    using O = const TLevelObject&;
    matchBy(
        a, b, matchA, leftA, leftB,
        [](O o) {
            return std::array{o.Type, o.Param, o.X, o.Y};
        },
        [](O o) { return mix(pair(o.Type, o.Param) * 31 + mix(pair(o.X, o.Y))); });
    matchBy(
        a, b, matchA, leftA, leftB,
        [](O o) {
            return std::array{o.Type, o.X, o.Y};
        },
        [](O o) { return mix(std::uint64_t(o.Type) * 0x9e3779b97f4a7c15ULL + pair(o.X, o.Y)); });
    matchBy(
        a, b, matchA, leftA, leftB,
        [](O o) {
            return std::array{o.Type, o.Param};
        },
        [](O o) { return mix(pair(o.Type, o.Param)); });
    // Last, those left at the same index of both lists (both lists ascend).
    for (std::size_t p = 0, q = 0; p < leftA.size() && q < leftB.size();) {
        if (leftA[p] == leftB[q])
            matchA[std::size_t(leftA[p])] = leftB[q];
        if (leftA[p] <= leftB[q])
            ++p;
        else
            ++q;
    }
    return matchA;
}

namespace {

// The rectangles of the cells that cells.changed(y, x) names; rowSame and wordSame (eight cells
// from a multiple of 8) let the search skip what changed nowhere.
template <typename Cells> std::vector<QRect> rectanglesOf(const Cells& cells)
{
    // The runs of each row, joined with the runs of the row above that share a column (union and
    // find over the runs, two rows walked side by side): the cells joined by edges, each group's
    // bounds a rectangle.
    struct TRun
    {
        int left, right, y;
    };
    std::vector<TRun> runs;
    std::vector<int> parent;
    auto root = [&parent](int i) {
        while (parent[std::size_t(i)] != i)
            i = parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
        return i;
    };
    std::size_t above = 0, aboveEnd = 0; // the runs of the row above
    for (int y = 0; y < MapRows; ++y) {
        const std::size_t first = runs.size();
        for (int x = cells.rowSame(y) ? MapColumns : 0; x < MapColumns;) {
            // Eight cells at a time over the unchanged stretches.
            if (x % 8 == 0 && cells.wordSame(y, x)) {
                x += 8;
                continue;
            }
            if (!cells.changed(y, x)) {
                ++x;
                continue;
            }
            int end = x;
            while (end + 1 < MapColumns && cells.changed(y, end + 1))
                ++end;
            runs.push_back({x, end, y});
            parent.push_back(int(runs.size() - 1));
            x = end + 1;
        }
        if (aboveEnd > above && runs[above].y == y - 1)
            for (std::size_t i = first, j = above; i < runs.size() && j < aboveEnd;) {
                if (runs[j].left <= runs[i].right && runs[i].left <= runs[j].right)
                    parent[std::size_t(root(int(i)))] = root(int(j));
                if (runs[i].right < runs[j].right)
                    ++i;
                else
                    ++j;
            }
        above = first;
        aboveEnd = runs.size();
    }
    std::vector<QRect> rects;
    std::vector<int> rectOf(runs.size(), -1);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const int r = root(int(i));
        const QRect run(QPoint(runs[i].left, runs[i].y), QPoint(runs[i].right, runs[i].y));
        if (rectOf[std::size_t(r)] < 0) {
            rectOf[std::size_t(r)] = int(rects.size());
            rects.push_back(run);
        } else {
            QRect& rect = rects[std::size_t(rectOf[std::size_t(r)])];
            rect = rect.united(run);
        }
    }

    // The bounds may overlap or touch others: merge until none do.
    auto touch = [](const QRect& a, const QRect& b) {
        return a.adjusted(-1, 0, 1, 0).intersects(b) || a.adjusted(0, -1, 0, 1).intersects(b);
    };
    for (bool merged = true; merged;) {
        merged = false;
        std::sort(rects.begin(), rects.end(),
                  [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
        std::vector<bool> gone(rects.size(), false);
        for (std::size_t i = 0; i < rects.size(); ++i) {
            if (gone[i])
                continue;
            for (std::size_t j = i + 1; j < rects.size() && rects[j].top() <= rects[i].bottom() + 1;
                 ++j)
                if (!gone[j] && touch(rects[i], rects[j])) {
                    rects[i] = rects[i].united(rects[j]);
                    gone[j] = true;
                    merged = true;
                }
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < rects.size(); ++i)
            if (!gone[i])
                rects[kept++] = rects[i];
        rects.resize(kept);
    }
    std::sort(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) {
        return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
    });
    return rects;
}

} // namespace

std::vector<QRect> MaskRectangles(const std::vector<std::uint8_t>& mask)
{
    struct TMask
    {
        const std::uint8_t* bytes;
        bool rowSame(int) const { return false; }
        bool wordSame(int y, int x) const
        {
            std::uint64_t word;
            std::memcpy(&word, bytes + std::size_t(y) * MapColumns + std::size_t(x), sizeof word);
            return word == 0;
        }
        bool changed(int y, int x) const
        {
            return bytes[std::size_t(y) * MapColumns + std::size_t(x)] != 0;
        }
    };
    return rectanglesOf(TMask{mask.data()});
}

TLevelDiff DiffLevels(const TLevelDocument& a, const TLevelDocument& b)
{
    TLevelDiff diff;
    for (int f = 0; f < HeaderFieldCount; ++f) {
        const auto field = THeaderField(f);
        const QString before = HeaderFieldValue(a, field);
        const QString after = HeaderFieldValue(b, field);
        if (before != after)
            diff.header.push_back({field, before, after});
    }

    // The cells compared in place, row by row and eight at a time, with no mask to fill.
    struct TCompared
    {
        const TTileMap& a;
        const TTileMap& b;
        bool rowSame(int y) const { return std::memcmp(a.row(y), b.row(y), MapColumns) == 0; }
        bool wordSame(int y, int x) const
        {
            return std::memcmp(a.row(y) + x, b.row(y) + x, 8) == 0;
        }
        bool changed(int y, int x) const { return a.row(y)[x] != b.row(y)[x]; }
    };
    for (const QRect& rect : rectanglesOf(TCompared{a.Map(), b.Map()})) {
        TChangedCells region;
        region.rect = rect;
        region.before = a.Cell(rect.x(), rect.y());
        region.after = b.Cell(rect.x(), rect.y());
        region.uniform = true;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const std::uint8_t before = a.Map().row(y)[x], after = b.Map().row(y)[x];
                if (before == after) {
                    region.uniform = false;
                    continue;
                }
                ++region.changed;
                if (before != region.before || after != region.after)
                    region.uniform = false;
                if (region.cells.size() < std::size_t(ListedCellLimit))
                    region.cells.push_back({x, y, before, after});
            }
        if (region.uniform)
            region.cells.clear();
        diff.cells.push_back(std::move(region));
    }

    const std::span<const TLevelObject> oa = LevelObjects(a), ob = LevelObjects(b);
    const std::vector<int> match = MatchObjects(oa, ob);
    std::vector<bool> taken(ob.size(), false);
    std::vector<TObjectChange> removed;
    for (std::size_t i = 0; i < oa.size(); ++i) {
        const int j = match[i];
        if (j < 0) {
            removed.push_back({TObjectChange::Kind::Removed, int(i), -1, oa[i], {}});
            continue;
        }
        taken[std::size_t(j)] = true;
        const TLevelObject& o = oa[i];
        const TLevelObject& n = ob[std::size_t(j)];
        if (o == n)
            continue;
        const bool moved = o.Type == n.Type && o.Param == n.Param;
        diff.objects.push_back(
            {moved ? TObjectChange::Kind::Moved : TObjectChange::Kind::Changed, int(i), j, o, n});
    }
    for (std::size_t j = 0; j < ob.size(); ++j)
        if (!taken[j])
            diff.objects.push_back({TObjectChange::Kind::Added, -1, int(j), {}, ob[j]});
    diff.objects.insert(diff.objects.end(), removed.begin(), removed.end());
    return diff;
}

QString ObjectText(const TLevelObject& o)
{
    return QStringLiteral("type %1 param %2 at %3,%4").arg(o.Type).arg(o.Param).arg(o.X).arg(o.Y);
}

namespace {

// Lines are built as bytes: a diff of thousands of objects is formatted in about a millisecond.
class TLine
{
public:
    // Appends to text, which the caller keeps or takes apart line by line.
    explicit TLine(std::string& text) : m_text(text) {}
    TLine& operator<<(const char* text)
    {
        m_text += text;
        return *this;
    }
    TLine& operator<<(const std::string& text)
    {
        m_text += text;
        return *this;
    }
    TLine& operator<<(long long value)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        m_text.append(digits, end);
        return *this;
    }
    TLine& operator<<(int value) { return *this << static_cast<long long>(value); }
    TLine& operator<<(const QRect& r)
    {
        return *this << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    }
    TLine& operator<<(const TLevelObject& o)
    {
        return *this << "type " << o.Type << " param " << o.Param << " at " << o.X << "," << o.Y;
    }

private:
    std::string& m_text;
};

// Each line of the diff in order, handed to emit with its place.
template <typename Emit> void eachLine(const TLevelDiff& diff, std::string& text, Emit&& lineOut)
{
    using Place = TDiffLine::Place;
    for (const THeaderChange& change : diff.header) {
        const bool quoted = change.field == THeaderField::TileBitmapFile ||
                            change.field == THeaderField::ObjectFile;
        auto value = [quoted](const QString& text) {
            return (quoted ? QStringLiteral("\"%1\"").arg(ShownName(text)) : text).toStdString();
        };
        lineOut(TLine(text) << "header " << HeaderFieldName(change.field) << ": "
                            << value(change.before) << " -> " << value(change.after),
                Place::None, QRect(), QPoint());
    }
    for (const TChangedCells& region : diff.cells) {
        if (region.uniform) {
            lineOut(TLine(text) << "cells " << region.rect << ": " << int(region.before) << " -> "
                                << int(region.after),
                    Place::Cells, region.rect, QPoint());
            continue;
        }
        lineOut(TLine(text) << "cells " << region.rect << ": " << region.changed << " of "
                            << static_cast<long long>(region.rect.width()) * region.rect.height()
                            << " changed",
                Place::Cells, region.rect, QPoint());
        for (const TCellChange& cell : region.cells)
            lineOut(TLine(text) << "  cell " << cell.x << "," << cell.y << ": " << int(cell.before)
                                << " -> " << int(cell.after),
                    Place::Cells, QRect(cell.x, cell.y, 1, 1), QPoint());
        if (region.changed > int(region.cells.size()))
            lineOut(TLine(text) << "  " << region.changed - int(region.cells.size()) << " more",
                    Place::Cells, region.rect, QPoint());
    }
    for (const TObjectChange& c : diff.objects) {
        TLine line(text);
        QPoint pixel(c.now.X, c.now.Y);
        switch (c.kind) {
        case TObjectChange::Kind::Moved:
            line << "moved object " << c.before << " -> " << c.after << ": type " << c.old.Type
                 << " param " << c.old.Param << " at " << c.old.X << "," << c.old.Y << " -> "
                 << c.now.X << "," << c.now.Y;
            break;
        case TObjectChange::Kind::Changed:
            line << "changed object " << c.before << " -> " << c.after << ": " << c.old << " -> "
                 << c.now;
            break;
        case TObjectChange::Kind::Added:
            line << "added object " << c.after << ": " << c.now;
            break;
        case TObjectChange::Kind::Removed:
            line << "removed object " << c.before << ": " << c.old;
            pixel = QPoint(c.old.X, c.old.Y);
            break;
        }
        lineOut(line, Place::Pixel, QRect(), pixel);
    }
}

} // namespace

std::vector<TDiffLine> DiffLines(const TLevelDiff& diff)
{
    std::vector<TDiffLine> lines;
    std::string text;
    eachLine(diff, text, [&](TLine&, TDiffLine::Place place, const QRect& cells, QPoint pixel) {
        lines.push_back(
            {QString::fromUtf8(text.data(), qsizetype(text.size())), place, cells, pixel});
        text.clear();
    });
    return lines;
}

std::string DiffText(const TLevelDiff& diff)
{
    std::string text;
    eachLine(diff, text, [&](TLine&, TDiffLine::Place, const QRect&, QPoint) { text += '\n'; });
    return text;
}

void ReadLevelFile(const QByteArray& name, TLevelDocument& doc)
{
    QFile file(FileNameText(name));
    OpenRegularFile(file, name);
    ReadLevel(file, doc);
    doc.setLevelFileName(FileNameText(name));
}
