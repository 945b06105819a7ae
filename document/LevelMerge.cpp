/*
 * Merges two edited levels three ways against their common base into a result document and returns
 * one text per conflict, each resolved by keeping ours. Header fields other than the sides and the
 * object count are chosen one at a time by pick. Fixed sides are merged as a pair of flag and
 * size. Cells are merged row by row, and conflicting cells are collected in a map-sized mask that
 * is reported as rectangles. Objects are matched to base, kept in ours' order, and followed by
 * theirs' additions that ours did not also add identically; the result ends unmodified, with its
 * sides set as a save would store them.
 */
#include "LevelMerge.h"

#include "LevelDiff.h"
#include "LevelFile.h"

#include <cstring>
#include <optional>

namespace {

enum class TSide { Ours, Theirs };

// Which side's value a three-way merge takes; nullopt for a conflict (ours is kept).
template <typename T> std::optional<TSide> pick(const T& base, const T& ours, const T& theirs)
{
    // When ours also equals theirs, either side gives the same value. Example: base 1, ours 1,
    // theirs 2 gives Theirs; base 1, ours 2, theirs 2 gives Ours; base 1, ours 2, theirs 3 gives
    // nullopt.
    if (ours == base || ours == theirs)
        return ours == base ? TSide::Theirs : TSide::Ours;
    if (theirs == base)
        return TSide::Ours;
    return std::nullopt;
}

QString sideText(const QString& value)
{
    // An empty value is shown as a pair of quotes, so the conflict text has no blank gap.
    return value.isEmpty() ? QStringLiteral("\"\"") : value;
}

// A fixed side's size, or nothing for a side the save trims.
std::optional<std::int32_t> fixedSide(const TLevelDocument& doc, bool width)
{
    const TLevelHeader& h = doc.Header();
    // An unfixed side gives nullopt whatever size the last save trimmed it to, so two unfixed
    // sides always compare equal.
    if (width ? h.FixedWidth : h.FixedHeight)
        return width ? h.Width : h.Height;
    return std::nullopt;
}

QString fixedText(std::optional<std::int32_t> side)
{
    return side ? QString::number(*side) : QStringLiteral("not fixed");
}

} // namespace

TLevelMerge MergeLevels(const TLevelDocument& base, const TLevelDocument& ours,
                        const TLevelDocument& theirs, TLevelDocument& result)
{
    TLevelMerge merge;
    auto conflict = [&](const QString& text) { merge.conflicts.push_back(text); };

    // The header, field by field; the sides and the count follow below.
    TLevelHeader header = ours.Header();
    TTileMetrics metrics = ours.tileMetrics();
    QString tileBitmap = ours.TileBitmapFileName();
    QString objectFile = ours.ObjectFileName();
    // Width, Height and ObjectCount are skipped here: the sides are merged in the loop below, and
    // the count follows the merged object list.
    for (int f = 0; f < HeaderFieldCount; ++f) {
        const auto field = THeaderField(f);
        if (field == THeaderField::Width || field == THeaderField::Height ||
            field == THeaderField::ObjectCount)
            continue;
        // The three values are compared as the texts HeaderFieldValue gives, so one pick serves
        // fields of every type.
        const QString b = HeaderFieldValue(base, field), o = HeaderFieldValue(ours, field),
                      t = HeaderFieldValue(theirs, field);
        const std::optional<TSide> side = pick(b, o, t);
        if (!side) {
            conflict(QStringLiteral("header %1: base %2, ours %3, theirs %4 (ours kept)")
                         .arg(QLatin1String(HeaderFieldName(field)), sideText(b), sideText(o),
                              sideText(t)));
            continue;
        }
        // Header, metrics and names started as copies of ours, so a field that goes to ours needs
        // no copying.
        if (*side == TSide::Ours)
            continue;
        const TLevelHeader& th = theirs.Header();
        switch (field) {
        case THeaderField::Prefix:
            std::memcpy(header.Prefix, th.Prefix, sizeof header.Prefix);
            break;
        case THeaderField::FixedWidth:
            header.FixedWidth = th.FixedWidth;
            break;
        case THeaderField::FixedHeight:
            header.FixedHeight = th.FixedHeight;
            break;
        case THeaderField::Spare:
            std::memcpy(header.Spare, th.Spare, sizeof header.Spare);
            break;
        // Tile metrics come from tileMetrics(), not from the header, because the header holds the
        // metrics of the file last read or written. They go into the header at the end of this
        // function.
        case THeaderField::TileWidth:
            metrics.TileWidth = theirs.tileMetrics().TileWidth;
            break;
        case THeaderField::TileHeight:
            metrics.TileHeight = theirs.tileMetrics().TileHeight;
            break;
        case THeaderField::TilesPerRow:
            metrics.TilesPerRow = theirs.tileMetrics().TilesPerRow;
            break;
        // Both the document's name and the raw field bytes are taken, so the writer keeps theirs'
        // bytes as long as the name still reads as the field does.
        case THeaderField::TileBitmapFile:
            tileBitmap = theirs.TileBitmapFileName();
            std::memcpy(header.TileBitmapFile, th.TileBitmapFile, sizeof header.TileBitmapFile);
            break;
        case THeaderField::ObjectFile:
            objectFile = theirs.ObjectFileName();
            std::memcpy(header.ObjectFile, th.ObjectFile, sizeof header.ObjectFile);
            break;
        case THeaderField::Trailer:
            std::memcpy(header.Trailer, th.Trailer, sizeof header.Trailer);
            break;
        default:
            break;
        }
    }
    // A fixed side's size is merged as the pair (fixed, size), so that the size a save trimmed on
    // a side that was not fixed is no change of its own.
    for (const bool width : {true, false}) {
        // Only a side that the merged flag leaves fixed gets a size here; an unfixed side is
        // trimmed from the cells at the end.
        if (!(width ? header.FixedWidth : header.FixedHeight))
            continue;
        const auto b = fixedSide(base, width), o = fixedSide(ours, width),
                   t = fixedSide(theirs, width);
        const std::optional<TSide> side = pick(b, o, t);
        // On a conflict the side is nullopt, so ours' size is kept.
        std::optional<std::int32_t> size = side == TSide::Theirs ? t : o;
        if (!side)
            conflict(QStringLiteral("header %1: base %2, ours %3, theirs %4 (ours kept)")
                         .arg(QLatin1String(width ? "width" : "height"), fixedText(b), fixedText(o),
                              fixedText(t)));
        // Fixed by the merge of the flag alone: the side that fixed it gives the size.
        if (!size)
            size = t ? t : b;
        // When no side gives a size, the side keeps ours' value. Example: base unfixed, ours
        // unfixed, theirs fixed at 200 gives Theirs and a size of 200.
        if (size)
            (width ? header.Width : header.Height) = *size;
    }
    header.TileWidth = metrics.TileWidth;
    header.TileHeight = metrics.TileHeight;
    header.TilesPerRow = metrics.TilesPerRow;

    // Every row is written below: the result is only cleared of objects and names, not Reset.
    if (result.ObjectListCount() > 0) {
        std::vector<int> all(std::size_t(result.ObjectListCount()));
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = int(i);
        result.DeleteObjects(all);
    }
    // The result gets no level file name, so it is not saved over any file until it is given one.
    result.setLevelFileName(QString());
    result.setTileMetrics(metrics);
    result.setHeader(header);
    result.setTileBitmapFileName(tileBitmap);
    result.setObjectFileName(objectFile);

    // The cells, row by row; a row alike on two of the three sides is taken whole.
    std::vector<std::uint8_t> clash;
    {
        // The edit reports its cells when it goes out of scope at the end of this block. The rows
        // are written directly, so the whole map is named with touch.
        TCellEdit edit(result);
        for (int y = 0; y < MapRows; ++y) {
            const std::uint8_t* rb = base.Map().row(y);
            const std::uint8_t* ro = ours.Map().row(y);
            const std::uint8_t* rt = theirs.Map().row(y);
            std::uint8_t* out = edit.row(y);
            // When theirs' row equals base, ours' row is right as a whole. This also covers rows
            // all three sides share.
            if (std::memcmp(rt, rb, MapColumns) == 0) {
                std::memcpy(out, ro, MapColumns);
            } else if (std::memcmp(ro, rb, MapColumns) == 0) {
                std::memcpy(out, rt, MapColumns);
            } else {
                // Eight cells at a time where one side kept the base; cell by cell elsewhere.
                std::uint8_t any = 0;
                for (int x = 0; x < MapColumns; x += 8) {
                    std::uint64_t b, o, t;
                    std::memcpy(&b, rb + x, 8);
                    std::memcpy(&o, ro + x, 8);
                    std::memcpy(&t, rt + x, 8);
                    // Where one side's eight cells equal base, the other side's word is right.
                    // When both equal base, this takes ours' word, which is also base.
                    if (o == b || t == b) {
                        const std::uint64_t word = o == b ? t : o;
                        std::memcpy(out + x, &word, 8);
                        continue;
                    }
                    for (int k = x; k < x + 8; ++k) {
                        // A cell ours left unchanged takes theirs' value; otherwise ours' value is
                        // kept. any flags only cells where all three differ. Example: base 5, ours
                        // 6, theirs 7 gives 6 and a conflict; base 5, ours 6, theirs 6 gives 6 and
                        // no conflict.
                        out[k] = ro[k] == rb[k] ? rt[k] : ro[k];
                        any |= std::uint8_t((ro[k] != rb[k]) & (rt[k] != rb[k]) & (ro[k] != rt[k]));
                    }
                }
                if (!any)
                    continue;
                // The mask is allocated only at the first row with a conflict, so a merge with no
                // cell conflicts never allocates it.
                if (clash.empty())
                    clash.assign(TTileMap::ByteCount, 0);
                // The mask marks the same cells the any test caught: those where pick returns
                // nullopt.
                for (int x = 0; x < MapColumns; ++x)
                    clash[std::size_t(y) * MapColumns + std::size_t(x)] =
                        !pick(rb[x], ro[x], rt[x]).has_value();
            }
        }
        edit.touch(QRect(0, 0, MapColumns, MapRows));
    }
    if (!clash.empty())
        for (const QRect& r : MaskRectangles(clash)) {
            // Marked cells are counted one by one because a rectangle may hold unmarked cells; the
            // count can be smaller than the area.
            int count = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    count += clash[std::size_t(y) * MapColumns + std::size_t(x)];
            conflict(QStringLiteral("cells %1,%2 %3x%4: %5 of %6 changed differently on both "
                                    "sides (ours kept)")
                         .arg(r.x())
                         .arg(r.y())
                         .arg(r.width())
                         .arg(r.height())
                         .arg(count)
                         .arg(qint64(r.width()) * r.height()));
        }

    // The objects: each of base's as both sides left it, in ours' order, then theirs' additions.
    const std::span<const TLevelObject> ob = LevelObjects(base), oo = LevelObjects(ours),
                                        ot = LevelObjects(theirs);
    // For each base object, MatchObjects gives its index in the other list or -1. These results
    // are inverted so that each of ours' and theirs' objects knows its base object.
    const std::vector<int> toOurs = MatchObjects(ob, oo), toTheirs = MatchObjects(ob, ot);
    std::vector<int> oursBase(oo.size(), -1), theirsBase(ot.size(), -1);
    for (std::size_t i = 0; i < ob.size(); ++i) {
        if (toOurs[i] >= 0)
            oursBase[std::size_t(toOurs[i])] = int(i);
        if (toTheirs[i] >= 0)
            theirsBase[std::size_t(toTheirs[i])] = int(i);
    }
    auto objectConflict = [&](int b, const QString& o, const QString& t) {
        conflict(QStringLiteral("object %1 (%2): ours %3; theirs %4 (ours kept)")
                     .arg(b)
                     .arg(ObjectText(ob[std::size_t(b)]), o, t));
    };
    std::vector<TLevelObject> merged;
    merged.reserve(oo.size() + ot.size());
    std::vector<TLevelObject> oursAdded;
    // Going through ours' list keeps ours' order. An object with no base object is one ours added,
    // and it is kept for the duplicate check below.
    for (std::size_t j = 0; j < oo.size(); ++j) {
        const int b = oursBase[j];
        if (b < 0) {
            merged.push_back(oo[j]);
            oursAdded.push_back(oo[j]);
            continue;
        }
        const TLevelObject& bo = ob[std::size_t(b)];
        const int k = toTheirs[std::size_t(b)];
        // Theirs no longer has this base object, so theirs removed it.
        if (k < 0) {
            // Theirs removed it: gone, unless ours changed it too.
            if (!(oo[j] == bo)) {
                objectConflict(b, ObjectText(oo[j]), QStringLiteral("removed"));
                merged.push_back(oo[j]);
            }
            continue;
        }
        const TLevelObject& to = ot[std::size_t(k)];
        // Both sides kept the object, so pick decides on the whole record. On a conflict, ours'
        // record is kept.
        const std::optional<TSide> side = pick(bo, oo[j], to);
        if (!side)
            objectConflict(b, ObjectText(oo[j]), ObjectText(to));
        merged.push_back(side == TSide::Theirs ? to : oo[j]);
    }
    // Ours removed them: gone, unless theirs changed them.
    for (std::size_t i = 0; i < ob.size(); ++i)
        if (toOurs[i] < 0 && toTheirs[i] >= 0 && !(ot[std::size_t(toTheirs[i])] == ob[i]))
            objectConflict(int(i), QStringLiteral("removed"),
                           ObjectText(ot[std::size_t(toTheirs[i])]));
    // An object both sides added is taken once: theirs' additions matched to ours' identical ones.
    std::vector<TLevelObject> theirsAdded;
    for (std::size_t k = 0; k < ot.size(); ++k)
        if (theirsBase[k] < 0)
            theirsAdded.push_back(ot[k]);
    if (!theirsAdded.empty()) {
        std::vector<int> same(theirsAdded.size(), -1);
        if (!oursAdded.empty()) {
            // Only a match whose record is identical counts as the same addition; a matched record
            // that differs is added again as theirs' own object.
            const std::vector<int> match = MatchObjects(theirsAdded, oursAdded);
            for (std::size_t k = 0; k < theirsAdded.size(); ++k)
                if (match[k] >= 0 && theirsAdded[k] == oursAdded[std::size_t(match[k])])
                    same[k] = match[k];
        }
        for (std::size_t k = 0; k < theirsAdded.size(); ++k)
            if (same[k] < 0)
                merged.push_back(theirsAdded[k]);
    }
    std::vector<int> indices(merged.size());
    for (std::size_t i = 0; i < merged.size(); ++i)
        indices[i] = int(i);
    // The list was emptied above, so indices 0 to n-1 place the merged objects in order with one
    // report.
    result.InsertObjects(indices, merged);

    // Sides that are not fixed and the count as a save stores them.
    const TLevelExtent sides = StoredSides(result);
    // The sides are computed from the merged cells and header by StoredSides, the same way a save
    // would store them. setHeader keeps ObjectCount at the length of the merged list.
    result.editHeader([&](TLevelHeader& h) {
        h.Width = sides.Width;
        h.Height = sides.Height;
    });
    // The merge produced the result as a whole, so no edit is marked; it starts out unmodified.
    result.setModified(false);
    return merge;
}
