#include "LevelDiff.h"

#include "FileNames.h"
#include "LevelFile.h"
#include "RegularFile.h"

#include <QFile>
#include <algorithm>
#include <array>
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
// in an open-addressed table, so that 100,000 objects cost a few passes over memory.
template <typename Key, typename Hash>
void matchBy(const std::vector<TLevelObject>& a, const std::vector<TLevelObject>& b,
             std::vector<int>& matchA, std::vector<int>& matchB, Key key, Hash hash)
{
    std::vector<int> waiting;
    for (int j = 0; j < int(b.size()); ++j)
        if (matchB[std::size_t(j)] < 0)
            waiting.push_back(j);
    if (waiting.empty())
        return;
    std::size_t capacity = 16;
    while (capacity < waiting.size() * 2)
        capacity *= 2;
    const std::size_t mask = capacity - 1;
    std::vector<int> head(capacity, -1), tail(capacity, -1);
    std::vector<int> next(b.size(), -1);
    auto slotOf = [&](const TLevelObject& object) {
        std::size_t slot = hash(object) & mask;
        while (head[slot] >= 0 && !(key(b[std::size_t(head[slot])]) == key(object)))
            slot = (slot + 1) & mask;
        return slot;
    };
    for (int j : waiting) {
        const std::size_t slot = slotOf(b[std::size_t(j)]);
        if (head[slot] < 0)
            head[slot] = j;
        else
            next[std::size_t(tail[slot])] = j;
        tail[slot] = j;
    }
    // A slot whose chain ran empty keeps its last object as the key's stand-in (head becomes the
    // chain's end marker, -2), so that probing stays correct.
    for (int i = 0; i < int(a.size()); ++i) {
        if (matchA[std::size_t(i)] >= 0)
            continue;
        std::size_t slot = hash(a[std::size_t(i)]) & mask;
        while (head[slot] != -1) {
            const int stand = head[slot] >= 0 ? head[slot] : tail[slot];
            if (key(b[std::size_t(stand)]) == key(a[std::size_t(i)]))
                break;
            slot = (slot + 1) & mask;
        }
        const int j = head[slot];
        if (j < 0)
            continue;
        matchA[std::size_t(i)] = j;
        matchB[std::size_t(j)] = i;
        const int following = next[std::size_t(j)];
        if (following >= 0) {
            head[slot] = following;
        } else {
            tail[slot] = j;
            head[slot] = -2;
        }
    }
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

QString cellsText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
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

std::vector<TLevelObject> LevelObjects(const TLevelDocument& doc)
{
    std::vector<TLevelObject> objects(std::size_t(doc.ObjectListCount()));
    for (int i = 0; i < doc.ObjectListCount(); ++i)
        objects[std::size_t(i)] = doc.ObjectAt(i);
    return objects;
}

std::vector<int> MatchObjects(const std::vector<TLevelObject>& a,
                              const std::vector<TLevelObject>& b)
{
    std::vector<int> matchA(a.size(), -1), matchB(b.size(), -1);
    // Most objects of two versions of a level stand where they stood: the common start of both
    // lists is matched as the identical pass would match it, without hashing.
    std::size_t common = 0;
    while (common < a.size() && common < b.size() && a[common] == b[common]) {
        matchA[common] = matchB[common] = int(common);
        ++common;
    }
    using O = const TLevelObject&;
    matchBy(
        a, b, matchA, matchB,
        [](O o) {
            return std::array{o.Type, o.Param, o.X, o.Y};
        },
        [](O o) { return mix(pair(o.Type, o.Param) * 31 + mix(pair(o.X, o.Y))); });
    matchBy(
        a, b, matchA, matchB,
        [](O o) {
            return std::array{o.Type, o.X, o.Y};
        },
        [](O o) { return mix(std::uint64_t(o.Type) * 0x9e3779b97f4a7c15ULL + pair(o.X, o.Y)); });
    matchBy(
        a, b, matchA, matchB,
        [](O o) {
            return std::array{o.Type, o.Param};
        },
        [](O o) { return mix(pair(o.Type, o.Param)); });
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (matchA[i] < 0 && matchB[i] < 0) {
            matchA[i] = int(i);
            matchB[i] = int(i);
        }
    return matchA;
}

std::vector<QRect> MaskRectangles(const std::vector<std::uint8_t>& mask)
{
    // Runs of each row join the rectangles of the row above whose columns they share; a run that
    // joins several merges them.
    auto touch = [](const QRect& a, const QRect& b) {
        return a.adjusted(-1, 0, 1, 0).intersects(b) || a.adjusted(0, -1, 0, 1).intersects(b);
    };
    std::vector<QRect> done;
    std::vector<QRect> open; // reaching the row above
    for (int y = 0; y < MapRows; ++y) {
        const std::uint8_t* row = mask.data() + std::size_t(y) * MapColumns;
        std::vector<QRect> now;
        std::vector<bool> joined(open.size(), false);
        for (int x = 0; x < MapColumns;) {
            if (!row[x]) {
                // Eight cells at a time over the unchanged stretches.
                std::uint64_t word = 0;
                if (x % 8 == 0 && x + 8 <= MapColumns) {
                    std::memcpy(&word, row + x, sizeof word);
                    if (word == 0) {
                        x += 8;
                        continue;
                    }
                }
                ++x;
                continue;
            }
            int end = x;
            while (end + 1 < MapColumns && row[end + 1])
                ++end;
            QRect run(x, y, end - x + 1, 1);
            for (std::size_t i = 0; i < open.size(); ++i)
                if (open[i].left() <= run.right() && run.left() <= open[i].right()) {
                    run = run.united(open[i]);
                    joined[i] = true;
                }
            // A run may now reach a rectangle of this row that it did not reach before.
            for (std::size_t i = 0; i < now.size();)
                if (touch(now[i], run)) {
                    run = run.united(now[i]);
                    now.erase(now.begin() + std::ptrdiff_t(i));
                } else {
                    ++i;
                }
            now.push_back(run);
            x = end + 1;
        }
        for (std::size_t i = 0; i < open.size(); ++i)
            if (!joined[i])
                done.push_back(open[i]);
        open = std::move(now);
    }
    done.insert(done.end(), open.begin(), open.end());

    // Bounding rectangles may overlap or touch others now: merge until none do.
    for (bool merged = true; merged;) {
        merged = false;
        std::sort(done.begin(), done.end(),
                  [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
        for (std::size_t i = 0; i < done.size(); ++i)
            for (std::size_t j = i + 1; j < done.size() && done[j].top() <= done[i].bottom() + 1;)
                if (touch(done[i], done[j])) {
                    done[i] = done[i].united(done[j]);
                    done.erase(done.begin() + std::ptrdiff_t(j));
                    merged = true;
                } else {
                    ++j;
                }
    }
    std::sort(done.begin(), done.end(), [](const QRect& a, const QRect& b) {
        return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
    });
    return done;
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

    std::vector<std::uint8_t> mask;
    for (int y = 0; y < MapRows; ++y) {
        const std::uint8_t* ra = a.Map().row(y);
        const std::uint8_t* rb = b.Map().row(y);
        if (std::memcmp(ra, rb, MapColumns) == 0)
            continue;
        if (mask.empty())
            mask.assign(TTileMap::ByteCount, 0);
        std::uint8_t* rm = mask.data() + std::size_t(y) * MapColumns;
        for (int x = 0; x < MapColumns; ++x)
            rm[x] = ra[x] != rb[x];
    }
    if (!mask.empty())
        for (const QRect& rect : MaskRectangles(mask)) {
            TCellRegion region;
            region.rect = rect;
            region.before = a.Cell(rect.x(), rect.y());
            region.after = b.Cell(rect.x(), rect.y());
            region.uniform = true;
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    const std::uint8_t before = a.Cell(x, y), after = b.Cell(x, y);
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

    const std::vector<TLevelObject> oa = LevelObjects(a), ob = LevelObjects(b);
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

std::vector<TDiffLine> DiffLines(const TLevelDiff& diff)
{
    std::vector<TDiffLine> lines;
    for (const THeaderChange& change : diff.header) {
        const bool quoted =
            !HeaderFieldIsNumber(change.field) && (change.field == THeaderField::TileBitmapFile ||
                                                   change.field == THeaderField::ObjectFile);
        auto value = [quoted](const QString& text) {
            return quoted ? QStringLiteral("\"%1\"").arg(ShownName(text)) : text;
        };
        lines.push_back({QStringLiteral("header %1: %2 -> %3")
                             .arg(QLatin1String(HeaderFieldName(change.field)),
                                  value(change.before), value(change.after)),
                         TDiffLine::Place::None,
                         {},
                         {}});
    }
    for (const TCellRegion& region : diff.cells) {
        const QString where = cellsText(region.rect);
        if (region.uniform) {
            lines.push_back({QStringLiteral("cells %1: %2 -> %3")
                                 .arg(where)
                                 .arg(region.before)
                                 .arg(region.after),
                             TDiffLine::Place::Cells,
                             region.rect,
                             {}});
            continue;
        }
        lines.push_back({QStringLiteral("cells %1: %2 of %3 changed")
                             .arg(where)
                             .arg(region.changed)
                             .arg(qint64(region.rect.width()) * region.rect.height()),
                         TDiffLine::Place::Cells,
                         region.rect,
                         {}});
        for (const TCellChange& cell : region.cells)
            lines.push_back({QStringLiteral("  cell %1,%2: %3 -> %4")
                                 .arg(cell.x)
                                 .arg(cell.y)
                                 .arg(cell.before)
                                 .arg(cell.after),
                             TDiffLine::Place::Cells,
                             QRect(cell.x, cell.y, 1, 1),
                             {}});
        if (region.changed > int(region.cells.size()))
            lines.push_back(
                {QStringLiteral("  %1 more").arg(region.changed - int(region.cells.size())),
                 TDiffLine::Place::Cells,
                 region.rect,
                 {}});
    }
    for (const TObjectChange& c : diff.objects) {
        QString text;
        QPoint pixel(c.now.X, c.now.Y);
        switch (c.kind) {
        case TObjectChange::Kind::Moved:
            text = QStringLiteral("moved object %1 -> %2: type %3 param %4 at %5,%6 -> %7,%8")
                       .arg(c.before)
                       .arg(c.after)
                       .arg(c.old.Type)
                       .arg(c.old.Param)
                       .arg(c.old.X)
                       .arg(c.old.Y)
                       .arg(c.now.X)
                       .arg(c.now.Y);
            break;
        case TObjectChange::Kind::Changed:
            text = QStringLiteral("changed object %1 -> %2: %3 -> %4")
                       .arg(c.before)
                       .arg(c.after)
                       .arg(ObjectText(c.old), ObjectText(c.now));
            break;
        case TObjectChange::Kind::Added:
            text = QStringLiteral("added object %1: %2").arg(c.after).arg(ObjectText(c.now));
            break;
        case TObjectChange::Kind::Removed:
            text = QStringLiteral("removed object %1: %2").arg(c.before).arg(ObjectText(c.old));
            pixel = QPoint(c.old.X, c.old.Y);
            break;
        }
        lines.push_back({text, TDiffLine::Place::Pixel, {}, pixel});
    }
    return lines;
}

void ReadLevelFile(const QByteArray& name, TLevelDocument& doc)
{
    QFile file(FileNameText(name));
    OpenRegularFile(file, name);
    ReadLevel(file, doc);
    doc.setLevelFileName(FileNameText(name));
}
