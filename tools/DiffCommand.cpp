/*
 * Compares two levels and reports the changes as text, as JSON, or as a PNG picture of the second
 * level with its changes marked. The arguments are parsed into --json, --png and two names. Both
 * levels are read, DiffLevels computes the changes, and any picture is written before anything is
 * printed, so a picture that fails leaves standard output empty. The exit status is 0 for equal
 * levels and 1 for different ones. A TError or an out-of-memory error goes to TroubleStatus, while
 * a usage error is thrown on to the caller.
 */
#include "DiffCommand.h"

#include "Error.h"
#include "FileJson.h"
#include "FileNames.h"
#include "LevelDiff.h"
#include "LevelPaths.h"
#include "ObjectCatalogue.h"
#include "RenderCommand.h"
#include "StandardOutput.h"
#include "ToolUsage.h"

#include <QPainter>
#include <new>

namespace {

Json objectJson(const TLevelObject& o)
{
    return {{"type", o.Type}, {"param", o.Param}, {"x", o.X}, {"y", o.Y}};
}

// Numeric header fields become JSON integers, and other fields are written as their shown text.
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
    // A uniform region carries a single old/new pair. A mixed one lists its cells and adds "more",
    // the changed cells that are not listed: four changed and four listed give 0.
    for (const TChangedCells& r : diff.cells) {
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
        // Indexed by the integer value of the kind, so the order of these names must match the
        // order of TObjectChange::Kind.
        static const char* kinds[] = {"moved", "changed", "added", "removed"};
        Json change = {{"change", kinds[int(c.kind)]}};
        // A negative index means that side has no object, so an added object has only "new…" keys
        // and a removed one only "old…" keys.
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

// A picture of b as render draws it, its changed cells tinted, its moved, changed and added
// objects framed and a's removed objects framed with dashes, each frame of the size the
// catalogue of b gives (16 x 16 where it gives none).
void writeDiffPicture(const TLevelDocument& a, const TLevelDocument& b, const TLevelDiff& diff,
                      const QByteArray& levelName, const QByteArray& pictureName)
{
    TObjectCatalogue catalogue;
    // A missing or unreadable catalogue is not trouble here; every frame then gets the 16-pixel
    // default.
    try {
        catalogue.Load(ResolveLevelPath(b.ObjectFileName(), FileNameText(levelName)));
    } catch (const TError&) {
        // Frames of the default size.
    }
    // A catalogue width or height of 0 counts as absent, so each side falls back to 16 on its own.
    auto frame = [&catalogue](const TLevelObject& o) {
        const TObjectInfo* info = catalogue.FindByType(o.Type);
        const int w = info && info->Width ? info->Width : 16;
        const int h = info && info->Height ? info->Height : 16;
        return QRect(o.X, o.Y, w, h);
    };
    // Called by RenderLevel for each horizontal band of the picture. Translating by -top lets the
    // drawing use whole-picture coordinates, and shown is the band's area in those coordinates.
    const auto painter = [&](QImage& band, int top, const TPictureGeometry& g) {
        QPainter p(&band);
        p.translate(0, -top);
        const int tw = g.metrics.TileWidth, th = g.metrics.TileHeight;
        // Maps a rectangle of level pixels into the picture through pixelOf. The corner past the
        // bottom-right is mapped and then stepped back by one, so the last level pixel's whole
        // area is covered at any scale.
        auto pixels = [&](const QRect& levelPixels) {
            return QRect(g.pixelOf(levelPixels.topLeft()),
                         g.pixelOf(levelPixels.bottomRight() + QPoint(1, 1)) - QPoint(1, 1));
        };
        const QRect shown(0, top, band.width(), band.height());
        for (int y = g.cells.top(); y <= g.cells.bottom(); ++y) {
            // Rows whose strip of pixels misses this band are skipped before their cells are
            // compared.
            if (!pixels(QRect(g.cells.x() * tw, y * th, g.cells.width() * tw, th))
                     .intersects(shown))
                continue;
            const std::uint8_t* ra = a.Map().row(y);
            const std::uint8_t* rb = b.Map().row(y);
            // Consecutive differing cells are merged into one fill. With cells 3 and 4 of row 4
            // changed and 16-pixel tiles, this gives a single 32-pixel-wide rectangle starting at
            // x 48.
            for (int x = g.cells.left(); x <= g.cells.right();) {
                if (ra[x] == rb[x]) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end + 1 <= g.cells.right() && ra[end + 1] != rb[end + 1])
                    ++end;
                p.fillRect(pixels(QRect(x * tw, y * th, (end - x + 1) * tw, th)),
                           QColor(255, 0, 160, 110));
                x = end + 1;
            }
        }
        p.setBrush(Qt::NoBrush);
        for (const TObjectChange& c : diff.objects) {
            const bool removed = c.kind == TObjectChange::Kind::Removed;
            QPen pen(removed ? QColor(255, 40, 40) : QColor(255, 220, 0), 2,
                     removed ? Qt::DashLine : Qt::SolidLine);
            p.setPen(pen);
            // Removed objects are framed at their old place with a red dashed line, and all others
            // at their new place in yellow. Shrinking the rectangle by one pixel keeps the 2-pixel
            // pen inside it: a 16-pixel frame at 0,0 has its left edge at x 1.
            p.drawRect(pixels(frame(removed ? c.old : c.now)).adjusted(1, 1, -1, -1));
        }
    };
    // b is drawn again from its own file name, with the painter laid over each band.
    RenderLevel(levelName, pictureName, {}, painter);
}

} // namespace

int RunDiffCommand(const QList<QByteArray>& args)
{
    bool json = false;
    QByteArray png;
    QList<QByteArray> files;
    bool options = true;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QByteArray& arg = args[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--json") {
            json = true;
        } else if (options && (arg == "--png" || arg.startsWith("--png="))) {
            // "--png" needs a following argument, and "--png=" with nothing after it is refused
            // like a missing name.
            if (arg == "--png" && ++i == args.size())
                throw TUsageError("--png takes a file name");
            // "--png=" has six characters, so mid(6) is the name.
            png = arg == "--png" ? args[i] : arg.mid(6);
            if (png.isEmpty())
                throw TUsageError("--png takes a file name");
        } else if (options && arg.startsWith('-') && arg.size() > 1) {
            throw TUsageError("unknown option of diff " + arg.toStdString());
        } else {
            files.append(arg);
        }
    }
    if (files.size() != 2)
        throw TUsageError("diff takes 2 file names");
    // Usage errors are thrown above this point, outside the try, so only reading, diffing and
    // drawing failures become trouble statuses.
    try {
        TLevelDocument a, b;
        ReadLevelFile(files[0], a);
        ReadLevelFile(files[1], b);
        const TLevelDiff diff = DiffLevels(a, b);
        // The picture comes before the text, so when drawing fails nothing has been printed.
        if (!png.isEmpty())
            writeDiffPicture(a, b, diff, files[1], png);
        WriteStandardOutput(json ? FormatJson(diffJson(diff)) : DiffText(diff));
        return diff.same() ? 0 : 1;
    } catch (const TError& e) {
        return TroubleStatus(e.what());
    } catch (const std::bad_alloc&) {
        return TroubleStatus("not enough memory");
    }
}
