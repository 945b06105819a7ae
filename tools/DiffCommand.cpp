#include "DiffCommand.h"

#include "Error.h"
#include "FileJson.h"
#include "FileNames.h"
#include "LevelDiff.h"
#include "StandardOutput.h"
#include "ToolUsage.h"

#include <new>

namespace {

Json objectJson(const TLevelObject& o)
{
    return {{"type", o.Type}, {"param", o.Param}, {"x", o.X}, {"y", o.Y}};
}

Json fieldJson(THeaderField field, const QString& value)
{
    if (HeaderFieldIsNumber(field))
        return value.toLongLong();
    // Names keep bytes that are no UTF-8 as their \uFFFD stand-in, as the level's JSON shows.
    return ShownName(value).toStdString();
}

Json diffJson(const TLevelDiff& diff)
{
    Json header = Json::array();
    for (const THeaderChange& c : diff.header)
        header.push_back({{"field", HeaderFieldName(c.field)},
                          {"old", fieldJson(c.field, c.before)},
                          {"new", fieldJson(c.field, c.after)}});
    Json cells = Json::array();
    for (const TCellRegion& r : diff.cells) {
        Json region = {{"x", r.rect.x()},
                       {"y", r.rect.y()},
                       {"width", r.rect.width()},
                       {"height", r.rect.height()},
                       {"changed", r.changed}};
        if (r.uniform) {
            region["old"] = r.before;
            region["new"] = r.after;
        } else {
            Json listed = Json::array();
            for (const TCellChange& c : r.cells)
                listed.push_back({{"x", c.x}, {"y", c.y}, {"old", c.before}, {"new", c.after}});
            region["cells"] = std::move(listed);
            region["more"] = r.changed - int(r.cells.size());
        }
        cells.push_back(std::move(region));
    }
    Json objects = Json::array();
    for (const TObjectChange& c : diff.objects) {
        static const char* kinds[] = {"moved", "changed", "added", "removed"};
        Json change = {{"change", kinds[int(c.kind)]}};
        if (c.before >= 0) {
            change["oldIndex"] = c.before;
            change["old"] = objectJson(c.old);
        }
        if (c.after >= 0) {
            change["newIndex"] = c.after;
            change["new"] = objectJson(c.now);
        }
        objects.push_back(std::move(change));
    }
    return {{"same", diff.same()}, {"header", header}, {"cells", cells}, {"objects", objects}};
}

} // namespace

int RunDiffCommand(const QList<QByteArray>& args)
{
    bool json = false;
    QList<QByteArray> files;
    bool options = true;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QByteArray& arg = args[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--json") {
            json = true;
        } else if (options && arg.startsWith('-') && arg.size() > 1) {
            throw TUsageError("unknown option of diff " + arg.toStdString());
        } else {
            files.append(arg);
        }
    }
    if (files.size() != 2)
        throw TUsageError("diff takes 2 file names");
    try {
        TLevelDocument a, b;
        ReadLevelFile(files[0], a);
        ReadLevelFile(files[1], b);
        const TLevelDiff diff = DiffLevels(a, b);
        WriteStandardOutput(json ? FormatJson(diffJson(diff)) : DiffText(diff));
        return diff.same() ? 0 : 1;
    } catch (const TError& e) {
        return TroubleStatus(e.what());
    } catch (const std::bad_alloc&) {
        return TroubleStatus("not enough memory");
    }
}
