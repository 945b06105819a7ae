#include "LevelCheck.h"

#include <QStringList>
#include <algorithm>
#include <bitset>
#include <cstring>
#include <deque>

namespace {

TLevelIssue objectIssue(const char* kind, int index, const TLevelObject& object,
                        std::int64_t first = 0, std::int64_t second = 0)
{
    TLevelIssue issue{QLatin1String(kind), index, object, {}, {first, second}, {}};
    return issue;
}

TLevelIssue fileIssue(const char* kind, const QString& name, const QString& problem)
{
    TLevelIssue issue{QLatin1String(kind), -1, {}, {}, {}, name};
    issue.detail = QStringLiteral("%1 cannot be read: %2").arg(name, problem);
    return issue;
}

std::uint64_t objectHash(const TLevelObject& object)
{
    const std::uint64_t a = std::uint32_t(object.Type) | std::uint64_t(std::uint32_t(object.Param))
                                                             << 32;
    const std::uint64_t b = std::uint32_t(object.X) | std::uint64_t(std::uint32_t(object.Y)) << 32;
    const std::uint64_t hash = a * 0x9e3779b97f4a7c15ull ^ b * 0xc2b2ae3d27d4eb4full;
    return hash ^ (hash >> 31);
}

// The objects equal to an earlier one in all four fields, each with the first of them, in list
// order. The objects are first parted by their hash's top byte into 256 runs, in list order
// within each, and each run is then looked up in a table that stays in the nearest cache: a
// table for all 100,000 at once would wait on memory for nearly every object.
std::vector<std::pair<int, int>> duplicates(const TLevelObject* objects, int count)
{
    struct Entry
    {
        std::uint64_t hash;
        int index;
    };
    static thread_local std::vector<Entry> parted;
    static thread_local std::vector<std::uint64_t> hashes;
    static thread_local std::vector<int> table;
    hashes.resize(std::size_t(count));
    parted.resize(std::size_t(count));
    std::size_t starts[257] = {};
    for (int i = 0; i < count; ++i) {
        const std::uint64_t hash = objectHash(objects[i]);
        hashes[std::size_t(i)] = hash;
        ++starts[(hash >> 56) + 1];
    }
    for (int b = 0; b < 256; ++b)
        starts[b + 1] += starts[b];
    std::size_t next[256];
    std::copy(starts, starts + 256, next);
    for (int i = 0; i < count; ++i) {
        const std::uint64_t hash = hashes[std::size_t(i)];
        parted[next[hash >> 56]++] = {hash, i};
    }
    std::vector<std::pair<int, int>> found;
    for (int b = 0; b < 256; ++b) {
        const std::size_t size = starts[b + 1] - starts[b];
        std::size_t tableSize = 16;
        while (tableSize < size * 2)
            tableSize *= 2;
        table.assign(tableSize, -1);
        const std::size_t mask = tableSize - 1;
        for (std::size_t e = starts[b]; e < starts[b + 1]; ++e) {
            const Entry& entry = parted[e];
            for (std::size_t slot = entry.hash & mask;; slot = (slot + 1) & mask) {
                const int seen = table[slot];
                if (seen < 0) {
                    table[slot] = int(e);
                    break;
                }
                const Entry& other = parted[std::size_t(seen)];
                if (other.hash == entry.hash && objects[other.index] == objects[entry.index]) {
                    found.push_back({entry.index, other.index});
                    break;
                }
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// A type's schema as the tests an object's param must pass, inline: most params pass them all.
struct TParamRules
{
    struct Rule
    {
        int low;
        std::uint32_t ones; // the field's bits, shifted down
        bool isSigned;
        std::int64_t min, max;
        const TParamField* enumField; // for an enum: its names
    };
    std::uint32_t covered = 0;
    std::vector<Rule> rules;

    explicit TParamRules(const TParamTypeSchema& schema) : covered(schema.covered)
    {
        for (const TParamField& field : schema.fields) {
            const bool isEnum = field.kind == TParamField::Kind::Enum;
            if (field.kind != TParamField::Kind::Int && !isEnum)
                continue;
            if (!isEnum && !field.min && !field.max)
                continue;
            rules.push_back({field.low, field.rangeMask() >> field.low, field.isSigned,
                             field.min.value_or(field.lowest()),
                             field.max.value_or(field.highest()), isEnum ? &field : nullptr});
        }
    }

    bool passes(std::int32_t param) const
    {
        const std::uint32_t bits = std::uint32_t(param);
        if (bits & ~covered)
            return false;
        for (const Rule& rule : rules) {
            const std::uint32_t raw = (bits >> rule.low) & rule.ones;
            std::int64_t value = raw;
            if (rule.isSigned && raw > (rule.ones >> 1))
                value -= std::int64_t(rule.ones) + 1;
            if (rule.enumField ? !rule.enumField->nameOf(value)
                               : value < rule.min || value > rule.max)
                return false;
        }
        return true;
    }
};

// What the catalogue and the schema say of a type, kept for the types met so far: a level has
// few types, looked up for every object.
class TTypeAnswers
{
public:
    TTypeAnswers(const TObjectCatalogue& catalogue, const TParamSchema& schema) : m_schema(schema)
    {
        for (int i = 0; i < catalogue.Count(); ++i)
            m_known.push_back(catalogue.ObjectAt(i).Type);
        std::sort(m_known.begin(), m_known.end());
    }

    struct Answer
    {
        std::int32_t type;
        bool known;
        bool filled;
        const TParamTypeSchema* schema;
        const TParamRules* rules;
    };

    const Answer& operator()(std::int32_t type)
    {
        Answer& a = m_cache[std::uint32_t(type) & (CacheSize - 1)];
        if (!a.filled || a.type != type) {
            const TParamTypeSchema* schema = m_schema.forType(type);
            const TParamRules* rules = nullptr;
            if (schema)
                rules = &m_rules.emplace_back(*schema);
            a = {type, std::binary_search(m_known.begin(), m_known.end(), type), true, schema,
                 rules};
        }
        return a;
    }

private:
    static constexpr int CacheSize = 256;
    const TParamSchema& m_schema;
    std::vector<std::int32_t> m_known;
    std::deque<TParamRules> m_rules;
    Answer m_cache[CacheSize] = {};
};

QString hexBits(std::uint32_t bits)
{
    return QStringLiteral("0x%1").arg(bits, 8, 16, QLatin1Char('0'));
}

// Worded here, where it is rare: only params that fail their type's rules come this far.
void checkParam(const TParamTypeSchema& schema, int index, const TLevelObject& object,
                std::vector<TLevelIssue>& issues)
{
    const std::uint32_t loose = std::uint32_t(object.Param) & ~schema.covered;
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
    if (loose)
        faults.append(
            QStringLiteral("bits %1 are set and no field covers them").arg(hexBits(loose)));
    TLevelIssue issue = objectIssue(IssueKind::ParamOutsideSchema, index, object);
    issue.detail = faults.join(QStringLiteral("; "));
    issues.push_back(std::move(issue));
}

QString tileList(const std::bitset<256>& tiles)
{
    QStringList numbers;
    for (int n = 0; n < 256; ++n)
        if (tiles[std::size_t(n)])
            numbers.append(QString::number(n));
    return numbers.join(QStringLiteral(", "));
}

// Whether a row holds a tile of the bad ones. Where the bad tiles are those from one number on
// (a bitmap too short for the last rows of tiles, the common case) the test is a comparison the
// compiler does many bytes at a time.
// Eight cells at a time, where the bad tiles are those from one number on (a bitmap too short
// for the last rows of tiles, the common case): non-zero when a byte of word is at or above the
// threshold, whose high bit the sum sets. Past 128 only bytes with the high bit set can reach it,
// and their low seven bits are tested; below it a carry out of a byte comes only from a byte
// that is at or above it already.
std::uint64_t badBytes(std::uint64_t word, int threshold)
{
    constexpr std::uint64_t Ones = 0x0101010101010101ull, Highs = Ones * 0x80;
    return threshold <= 128
               ? ((word + Ones * std::uint64_t(128 - threshold)) | word) & Highs
               : ((word & ~Highs) + Ones * std::uint64_t(256 - threshold)) & word & Highs;
}

// The first column from x on that holds a bad tile, or width.
int nextBad(const std::uint8_t* row, int x, int width, const bool* bad, int threshold)
{
    if (threshold >= 1)
        for (; x + 8 <= width; x += 8) {
            std::uint64_t word;
            std::memcpy(&word, row + x, sizeof word);
            if (badBytes(word, threshold))
                break;
        }
    while (x < width && !bad[row[x]])
        ++x;
    return x;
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

QString TLevelIssue::message() const
{
    const auto at = [this](const QString& text) {
        return text.arg(found.Type).arg(found.X).arg(found.Y);
    };
    if (kind == QLatin1String(IssueKind::ObjectOutsideMap))
        return at(QStringLiteral("type %1 at (%2, %3) lies outside the map of %4 x %5 pixels"))
            .arg(numbers[0])
            .arg(numbers[1]);
    if (kind == QLatin1String(IssueKind::ObjectOutsideExtent))
        return at(QStringLiteral(
                      "type %1 at (%2, %3) lies outside the %4 x %5 cells a save stores"))
            .arg(numbers[0])
            .arg(numbers[1]);
    if (kind == QLatin1String(IssueKind::UnknownType))
        return QStringLiteral("type %1 is not described in the catalogue").arg(found.Type);
    if (kind == QLatin1String(IssueKind::DuplicateObject))
        return at(QStringLiteral("type %1 at (%2, %3), param %4: the same as object %5"))
            .arg(found.Param)
            .arg(numbers[0]);
    if (kind == QLatin1String(IssueKind::ParamOutsideSchema))
        return QStringLiteral("param %1: %2").arg(hexBits(std::uint32_t(found.Param)), detail);
    if (kind == QLatin1String(IssueKind::TileOutsideBitmap))
        return (detail.contains(QLatin1Char(','))
                    ? QStringLiteral("tiles %1 lie outside the tile bitmap (%2 x %3 pixels)")
                    : QStringLiteral("tile %1 lies outside the tile bitmap (%2 x %3 pixels)"))
            .arg(detail)
            .arg(numbers[0])
            .arg(numbers[1]);
    if (kind == QLatin1String(IssueKind::MissingTileBitmap))
        return QStringLiteral("the tile bitmap %1").arg(detail);
    if (kind == QLatin1String(IssueKind::MissingCatalogue))
        return QStringLiteral("the object catalogue %1").arg(detail);
    return detail;
}

std::vector<TLevelIssue> CheckFileIssues(const TCheckFiles& files)
{
    std::vector<TLevelIssue> issues;
    if (!files.tileBitmapName.isEmpty() && !files.tileBitmapProblem.isEmpty())
        issues.push_back(
            fileIssue(IssueKind::MissingTileBitmap, files.tileBitmapName, files.tileBitmapProblem));
    if (!files.catalogueName.isEmpty() && !files.catalogueProblem.isEmpty())
        issues.push_back(
            fileIssue(IssueKind::MissingCatalogue, files.catalogueName, files.catalogueProblem));
    return issues;
}

std::vector<TLevelIssue> CheckCellIssues(const TLevelDocument& doc, const TCheckFiles& files)
{
    return CheckCellIssues(doc, files, StoredSides(doc));
}

std::vector<TLevelIssue> CheckCellIssues(const TLevelDocument& doc, const TCheckFiles& files,
                                         const TLevelExtent& extent)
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
    int threshold = int(std::find(bad, bad + 256, true) - bad);
    if (!std::all_of(bad + threshold, bad + 256, [](bool b) { return b; }))
        threshold = -1;

    // Runs of such cells in a row; a run spanning the same columns as one in the row above
    // grows that rectangle downwards.
    struct Open
    {
        int left, right, top;
        std::bitset<256> tiles;
    };
    std::vector<Open> open, next;
    std::vector<Open> found;
    std::vector<int> bottoms;
    auto close = [&](const Open& o, int bottom) {
        found.push_back(o);
        bottoms.push_back(bottom);
    };
    for (int y = 0; y <= extent.Height; ++y) {
        next.clear();
        std::size_t above = 0;
        const std::uint8_t* row = y < extent.Height ? doc.Map().row(y) : nullptr;
        if (row) {
            for (int x = nextBad(row, 0, extent.Width, bad, threshold); x < extent.Width;
                 x = nextBad(row, x, extent.Width, bad, threshold)) {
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
    std::vector<std::size_t> order(found.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::pair(found[a].top, found[a].left) < std::pair(found[b].top, found[b].left);
    });
    for (std::size_t i : order) {
        const Open& o = found[i];
        TLevelIssue issue{QLatin1String(IssueKind::TileOutsideBitmap),
                          -1,
                          {},
                          QRect(o.left, o.top, o.right - o.left, bottoms[i] - o.top),
                          {files.bitmapWidth, files.bitmapHeight},
                          tileList(o.tiles)};
        issues.push_back(std::move(issue));
    }
    return issues;
}

std::vector<TLevelIssue> CheckObjectIssues(const TLevelDocument& doc, const TCheckFiles& files)
{
    return CheckObjectIssues(doc, files, StoredSides(doc));
}

std::vector<TLevelIssue> CheckObjectIssues(const TLevelDocument& doc, const TCheckFiles& files,
                                           const TLevelExtent& extent)
{
    std::vector<TLevelIssue> issues;
    const int count = doc.ObjectListCount();
    if (count == 0)
        return issues;
    const TTileMetrics metrics = UsableMetrics(doc.tileMetrics());
    const std::int64_t mapWidth = std::int64_t(MapColumns) * metrics.TileWidth;
    const std::int64_t mapHeight = std::int64_t(MapRows) * metrics.TileHeight;
    const std::int64_t extentWidth = std::int64_t(extent.Width) * metrics.TileWidth;
    const std::int64_t extentHeight = std::int64_t(extent.Height) * metrics.TileHeight;

    const bool checkTypes = files.catalogueProblem.isEmpty();
    TTypeAnswers types(doc.catalogue(), doc.paramSchema());

    const TLevelObject* objects = &doc.ObjectAt(0);
    const std::vector<std::pair<int, int>> repeated = duplicates(objects, count);
    auto nextRepeated = repeated.begin();
    for (int i = 0; i < count; ++i) {
        const TLevelObject& object = objects[i];
        if (object.X < 0 || object.Y < 0 || object.X >= mapWidth || object.Y >= mapHeight)
            issues.push_back(
                objectIssue(IssueKind::ObjectOutsideMap, i, object, mapWidth, mapHeight));
        else if (object.X >= extentWidth || object.Y >= extentHeight)
            issues.push_back(objectIssue(IssueKind::ObjectOutsideExtent, i, object, extent.Width,
                                         extent.Height));
        const TTypeAnswers::Answer& type = types(object.Type);
        if (checkTypes && !type.known)
            issues.push_back(objectIssue(IssueKind::UnknownType, i, object));
        if (nextRepeated != repeated.end() && nextRepeated->first == i)
            issues.push_back(
                objectIssue(IssueKind::DuplicateObject, i, object, (nextRepeated++)->second));
        if (type.rules && !type.rules->passes(object.Param))
            checkParam(*type.schema, i, object, issues);
    }
    return issues;
}

std::vector<TLevelIssue> CheckLevel(const TLevelDocument& doc, const TCheckFiles& files)
{
    const TLevelExtent extent = StoredSides(doc);
    std::vector<TLevelIssue> issues = CheckFileIssues(files);
    std::vector<TLevelIssue> cells = CheckCellIssues(doc, files, extent);
    std::vector<TLevelIssue> objects = CheckObjectIssues(doc, files, extent);
    issues.reserve(issues.size() + cells.size() + objects.size());
    std::move(cells.begin(), cells.end(), std::back_inserter(issues));
    std::move(objects.begin(), objects.end(), std::back_inserter(issues));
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
