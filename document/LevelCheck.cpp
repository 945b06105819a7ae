#include "LevelCheck.h"

#include "LevelFile.h"

#include <QStringList>
#include <algorithm>
#include <bitset>
#include <cstring>

namespace {

TLevelIssue objectIssue(const char* kind, int index, const TLevelObject& object,
                        const QString& message)
{
    return {QLatin1String(kind), index, object, {}, message};
}

std::int64_t floorDiv(std::int64_t value, std::int64_t by)
{
    return value >= 0 ? value / by : -((-value + by - 1) / by);
}

// An open-addressed table of the objects seen so far, by all four fields: 100,000 objects cost
// a few lookups each and no allocation per object.
class TObjectTable
{
public:
    explicit TObjectTable(int count)
    {
        std::size_t size = 16;
        while (size < std::size_t(count) * 2)
            size *= 2;
        m_slots.assign(size, -1);
    }

    // The index of an earlier equal object, or -1 after taking this one.
    int earlierOrAdd(const std::vector<TLevelObject>& objects, int index)
    {
        const TLevelObject& object = objects[std::size_t(index)];
        std::uint64_t hash = 0;
        for (std::int32_t field : {object.Type, object.Param, object.X, object.Y})
            hash = (hash ^ std::uint32_t(field)) * 0x9e3779b97f4a7c15ull;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = (hash >> 20) & mask;; slot = (slot + 1) & mask) {
            const int seen = m_slots[slot];
            if (seen < 0) {
                m_slots[slot] = index;
                return -1;
            }
            if (objects[std::size_t(seen)] == object)
                return seen;
        }
    }

private:
    std::vector<int> m_slots;
};

QString hexBits(std::uint32_t bits)
{
    return QStringLiteral("0x%1").arg(bits, 8, 16, QLatin1Char('0'));
}

void checkParam(const TParamTypeSchema& schema, int index, const TLevelObject& object,
                std::vector<TLevelIssue>& issues)
{
    QStringList faults;
    for (const TParamField& field : schema.fields) {
        const std::int64_t value = field.decode(object.Param);
        if (field.kind == TParamField::Kind::Int) {
            if ((field.min && value < *field.min) || (field.max && value > *field.max))
                faults.append(QStringLiteral("%1 %2 is outside %3..%4")
                                  .arg(field.name)
                                  .arg(value)
                                  .arg(field.min.value_or(field.lowest()))
                                  .arg(field.max.value_or(field.highest())));
        } else if (field.kind == TParamField::Kind::Enum && !field.nameOf(value)) {
            faults.append(QStringLiteral("%1 %2 is no named value").arg(field.name).arg(value));
        }
    }
    if (const std::uint32_t loose = std::uint32_t(object.Param) & ~schema.covered)
        faults.append(
            QStringLiteral("bits %1 are set and no field covers them").arg(hexBits(loose)));
    if (!faults.isEmpty())
        issues.push_back(objectIssue(
            IssueKind::ParamOutsideSchema, index, object,
            QStringLiteral("param %1: %2")
                .arg(hexBits(std::uint32_t(object.Param)), faults.join(QStringLiteral("; ")))));
}

QString tileList(const std::bitset<256>& tiles)
{
    QStringList numbers;
    for (int n = 0; n < 256; ++n)
        if (tiles[std::size_t(n)])
            numbers.append(QString::number(n));
    return numbers.join(QStringLiteral(", "));
}

} // namespace

QString TLevelIssue::place() const
{
    if (object >= 0)
        return QStringLiteral("object %1").arg(object);
    if (!cells.isNull())
        return QStringLiteral("cells %1,%2,%3,%4")
            .arg(cells.x())
            .arg(cells.y())
            .arg(cells.width())
            .arg(cells.height());
    return QStringLiteral("level");
}

std::vector<TLevelIssue> CheckFileIssues(const TCheckFiles& files)
{
    std::vector<TLevelIssue> issues;
    if (!files.tileBitmapName.isEmpty() && !files.tileBitmapProblem.isEmpty())
        issues.push_back({QLatin1String(IssueKind::MissingTileBitmap),
                          -1,
                          {},
                          {},
                          QStringLiteral("the tile bitmap %1 cannot be read: %2")
                              .arg(files.tileBitmapName, files.tileBitmapProblem)});
    if (!files.catalogueName.isEmpty() && !files.catalogueProblem.isEmpty())
        issues.push_back({QLatin1String(IssueKind::MissingCatalogue),
                          -1,
                          {},
                          {},
                          QStringLiteral("the object catalogue %1 cannot be read: %2")
                              .arg(files.catalogueName, files.catalogueProblem)});
    return issues;
}

std::vector<TLevelIssue> CheckCellIssues(const TLevelDocument& doc, const TCheckFiles& files)
{
    std::vector<TLevelIssue> issues;
    if (files.bitmapWidth < 0 || files.bitmapHeight < 0)
        return issues;
    const TTileMetrics metrics = UsableMetrics(doc.tileMetrics());
    bool bad[256];
    bool anyBad = false;
    for (int n = 0; n < 256; ++n) {
        const std::int64_t left = std::int64_t(n % metrics.TilesPerRow) * metrics.TileWidth;
        const std::int64_t top = std::int64_t(n / metrics.TilesPerRow) * metrics.TileHeight;
        bad[n] = left + metrics.TileWidth > files.bitmapWidth ||
                 top + metrics.TileHeight > files.bitmapHeight;
        anyBad = anyBad || bad[n];
    }
    if (!anyBad)
        return issues;

    // Runs of such cells in a row; a run spanning the same columns as one in the row above
    // grows that rectangle downwards.
    struct Open
    {
        int left, right, top;
        std::bitset<256> tiles;
    };
    std::vector<Open> open, next;
    std::vector<std::pair<QRect, std::bitset<256>>> found;
    auto close = [&](const Open& o, int bottom) {
        found.push_back({QRect(o.left, o.top, o.right - o.left, bottom - o.top), o.tiles});
    };
    const TLevelExtent extent = StoredSides(doc);
    for (int y = 0; y <= extent.Height; ++y) {
        next.clear();
        std::size_t above = 0;
        if (y < extent.Height) {
            const std::uint8_t* row = doc.Map().row(y);
            for (int x = 0; x < extent.Width;) {
                if (!bad[row[x]]) {
                    ++x;
                    continue;
                }
                Open run{x, x, y, {}};
                while (x < extent.Width && bad[row[x]])
                    run.tiles.set(row[x++]);
                run.right = x;
                while (above < open.size() && open[above].left < run.left)
                    close(open[above++], y);
                if (above < open.size() && open[above].left == run.left &&
                    open[above].right == run.right) {
                    run.top = open[above].top;
                    run.tiles |= open[above++].tiles;
                }
                next.push_back(run);
            }
        }
        while (above < open.size())
            close(open[above++], y);
        std::swap(open, next);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::pair(a.first.y(), a.first.x()) < std::pair(b.first.y(), b.first.x());
    });
    for (const auto& [cells, tiles] : found)
        issues.push_back({QLatin1String(IssueKind::TileOutsideBitmap),
                          -1,
                          {},
                          cells,
                          (tiles.count() == 1 ? QStringLiteral("tile %1 lies outside the tile "
                                                               "bitmap (%2 x %3 pixels)")
                                              : QStringLiteral("tiles %1 lie outside the tile "
                                                               "bitmap (%2 x %3 pixels)"))
                              .arg(tileList(tiles))
                              .arg(files.bitmapWidth)
                              .arg(files.bitmapHeight)});
    return issues;
}

std::vector<TLevelIssue> CheckObjectIssues(const TLevelDocument& doc, const TCheckFiles& files)
{
    std::vector<TLevelIssue> issues;
    const int count = doc.ObjectListCount();
    if (count == 0)
        return issues;
    const TTileMetrics metrics = UsableMetrics(doc.tileMetrics());
    const TLevelExtent extent = StoredSides(doc);
    const std::int64_t mapWidth = std::int64_t(MapColumns) * metrics.TileWidth;
    const std::int64_t mapHeight = std::int64_t(MapRows) * metrics.TileHeight;

    std::vector<std::int32_t> known;
    const TObjectCatalogue& catalogue = doc.catalogue();
    for (int i = 0; i < catalogue.Count(); ++i)
        known.push_back(catalogue.ObjectAt(i).Type);
    std::sort(known.begin(), known.end());
    const bool checkTypes = files.catalogueProblem.isEmpty();
    const TParamSchema& schema = doc.paramSchema();

    std::vector<TLevelObject> objects(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        objects[std::size_t(i)] = doc.ObjectAt(i);
    TObjectTable seen(count);
    // Objects of one type come in runs: the last type's answers are kept.
    std::int32_t lastType = 0;
    bool lastKnown = false;
    const TParamTypeSchema* lastSchema = nullptr;
    bool haveLast = false;
    for (int i = 0; i < count; ++i) {
        const TLevelObject& object = objects[std::size_t(i)];
        if (object.X < 0 || object.Y < 0 || object.X >= mapWidth || object.Y >= mapHeight)
            issues.push_back(objectIssue(
                IssueKind::ObjectOutsideMap, i, object,
                QStringLiteral("type %1 at (%2, %3) lies outside the map of %4 x %5 pixels")
                    .arg(object.Type)
                    .arg(object.X)
                    .arg(object.Y)
                    .arg(mapWidth)
                    .arg(mapHeight)));
        else if (floorDiv(object.X, metrics.TileWidth) >= extent.Width ||
                 floorDiv(object.Y, metrics.TileHeight) >= extent.Height)
            issues.push_back(objectIssue(
                IssueKind::ObjectOutsideExtent, i, object,
                QStringLiteral("type %1 at (%2, %3) lies outside the %4 x %5 cells a save stores")
                    .arg(object.Type)
                    .arg(object.X)
                    .arg(object.Y)
                    .arg(extent.Width)
                    .arg(extent.Height)));
        if (!haveLast || object.Type != lastType) {
            lastType = object.Type;
            lastKnown = std::binary_search(known.begin(), known.end(), object.Type);
            lastSchema = schema.forType(object.Type);
            haveLast = true;
        }
        if (checkTypes && !lastKnown)
            issues.push_back(objectIssue(
                IssueKind::UnknownType, i, object,
                QStringLiteral("type %1 is not described in the catalogue").arg(object.Type)));
        if (const int earlier = seen.earlierOrAdd(objects, i); earlier >= 0)
            issues.push_back(
                objectIssue(IssueKind::DuplicateObject, i, object,
                            QStringLiteral("type %1 at (%2, %3), param %4: the same as object %5")
                                .arg(object.Type)
                                .arg(object.X)
                                .arg(object.Y)
                                .arg(object.Param)
                                .arg(earlier)));
        if (lastSchema)
            checkParam(*lastSchema, i, object, issues);
    }
    return issues;
}

std::vector<TLevelIssue> CheckLevel(const TLevelDocument& doc, const TCheckFiles& files)
{
    std::vector<TLevelIssue> issues = CheckFileIssues(files);
    for (auto* part : {&CheckCellIssues, &CheckObjectIssues}) {
        std::vector<TLevelIssue> more = part(doc, files);
        issues.insert(issues.end(), std::make_move_iterator(more.begin()),
                      std::make_move_iterator(more.end()));
    }
    return issues;
}

TIssueFix PlainFix(const TLevelDocument& doc, const TLevelIssue& issue)
{
    if (issue.object < 0 || issue.object >= doc.ObjectListCount() ||
        doc.ObjectAt(issue.object) != issue.found)
        return {};
    if (issue.kind == QLatin1String(IssueKind::DuplicateObject))
        return {TIssueFix::Kind::Delete, {}};
    if (issue.kind != QLatin1String(IssueKind::ObjectOutsideMap))
        return {};
    // Inside the map whole where it fits, its corner on the map at least.
    const TTileMetrics metrics = UsableMetrics(doc.tileMetrics());
    const TObjectInfo* info = doc.catalogue().FindByType(issue.found.Type);
    auto inside = [](std::int32_t at, std::int64_t map, int size) {
        const std::int64_t last = std::max<std::int64_t>(0, map - std::max(size, 1));
        return std::int32_t(std::clamp<std::int64_t>(at, 0, last));
    };
    TLevelObject moved = issue.found;
    moved.X = inside(moved.X, std::int64_t(MapColumns) * metrics.TileWidth, info ? info->Width : 0);
    moved.Y = inside(moved.Y, std::int64_t(MapRows) * metrics.TileHeight, info ? info->Height : 0);
    return {TIssueFix::Kind::Move, moved};
}
