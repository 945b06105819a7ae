/*
 * Replaces tile numbers and object types in a level through tab-separated tables, from an input
 * .lev file to an output one. Options come as "--name value" or "--name=value", each at most once.
 * Both tables are parsed before the level is read with NativeLevelFormat. ReplaceTiles changes
 * cells in the region, and ReplaceObjectTypes changes objects whose top-left corner lies in the
 * region's pixels. The level is then written, and the counts are printed.
 */
#include "ReplaceCommand.h"

#include "Error.h"
#include "FileNames.h"
#include "LevelFile.h"
#include "LevelFormat.h"
#include "ObjectReplace.h"
#include "RegularFile.h"
#include "TileReplace.h"
#include "ToolUsage.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <optional>
#include <string>

const char ReplaceOptionsHelp[] =
    "Options of replace (at least one table):\n"
    "  --tiles TABLE.tsv                  tile numbers to replace, from<TAB>to a line\n"
    "  --types TABLE.tsv                  object types to replace, from<TAB>to a line\n"
    "  --region X,Y,W,H                   only these cells, and the objects whose top-left\n"
    "                                     corner lies in them (default: the whole map)\n";

namespace {

// The whole table is read at once, and a read error names the file by its decoded name.
QByteArray readTable(const QByteArray& name)
{
    QFile file(QFile::decodeName(name));
    OpenRegularFile(file, name);
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EReadError(
            QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
    return text;
}

// Runs parse on the table's text; a damaged line is told with the file's name.
template <typename Table> Table parseTable(const QByteArray& name)
{
    const QByteArray text = readTable(name);
    try {
        // A damaged line's ETableError becomes an EReadError prefixed with the table's name, as in
        // "tiles.tsv: message".
        return Table::parse(text);
    } catch (const ETableError& e) {
        throw EReadError(QStringLiteral("%1: %2").arg(QFile::decodeName(name), e.message()));
    }
}

// A region reaching past the map is clipped, and one wholly outside is refused. For example
// -10,-10,15,15 becomes 0,0,5,5, while -10,-10,5,5 ends before 0 and is a usage error.
QRect parseRegion(const QByteArray& text)
{
    const QList<QByteArray> parts = text.split(',');
    int values[4] = {};
    bool ok = parts.size() == 4;
    for (qsizetype i = 0; ok && i < 4; ++i) {
        values[i] = parts[i].trimmed().toInt(&ok);
        ok = ok && values[i] >= -(1 << 24) && values[i] <= (1 << 24);
    }
    if (!ok || values[2] <= 0 || values[3] <= 0)
        throw TUsageError("--region takes X,Y,W,H in cells, W and H at least 1: " +
                          text.toStdString());
    const QRect region = QRect(values[0], values[1], values[2], values[3])
                             .intersected(QRect(0, 0, MapColumns, MapRows));
    if (region.isEmpty())
        throw TUsageError("--region lies wholly outside the map: " + text.toStdString());
    return region;
}

// counted(1, "cell", "cells") is "1 cell", and a count of 0 gives "0 cells".
std::string counted(std::int64_t count, const char* one, const char* many)
{
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

} // namespace

int RunReplaceCommand(const QList<QByteArray>& args)
{
    std::optional<QByteArray> tilesName, typesName, regionText;
    QList<QByteArray> files;
    bool options = true;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QByteArray& arg = args[i];
        if (options && arg == "--") {
            options = false;
            continue;
        }
        // After "--", or for any argument not starting with "--", the argument is a file name, so
        // "-" or "-x" is taken as one.
        if (!options || !arg.startsWith("--")) {
            files.append(arg);
            continue;
        }
        // The name ends at the first '=', so the value may itself hold '='. Without '=', the next
        // argument is the value even if it starts with dashes.
        const qsizetype equals = arg.indexOf('=');
        const QByteArray name = equals < 0 ? arg : arg.left(equals);
        std::optional<QByteArray>* target = name == "--tiles"    ? &tilesName
                                            : name == "--types"  ? &typesName
                                            : name == "--region" ? &regionText
                                                                 : nullptr;
        if (!target)
            throw TUsageError("unknown option of replace " + name.toStdString());
        // The pointer to the option's slot lets one check refuse a repeated option.
        if (*target)
            throw TUsageError(name.toStdString() + " is given twice");
        QByteArray value;
        if (equals >= 0)
            value = arg.mid(equals + 1);
        else if (++i < args.size())
            value = args[i];
        else
            throw TUsageError(name.toStdString() + " takes a value");
        // "--tiles=" with nothing after it is refused the same way.
        if (value.isEmpty())
            throw TUsageError(name.toStdString() + " takes a value");
        *target = value;
    }
    if (files.size() != 2)
        throw TUsageError("replace takes 2 file names: IN.lev OUT.lev");
    if (!tilesName && !typesName)
        throw TUsageError("replace takes a table: --tiles TABLE.tsv or --types TABLE.tsv");
    const TFileName in{files[0]}, out{files[1]};
    for (const TFileName& name : {in, out})
        if (!NativeLevelFormat().matches(name.shown()))
            throw TUsageError(name.bytes.toStdString() + " is not a .lev file");
    const std::optional<QRect> region =
        regionText ? std::optional<QRect>(parseRegion(*regionText)) : std::nullopt;

    // Both tables are read before the level, so that a damaged one stops everything.
    const TTileTable tiles = tilesName ? parseTable<TTileTable>(*tilesName) : TTileTable();
    const TTypeTable types = typesName ? parseTable<TTypeTable>(*typesName) : TTypeTable();

    const TLevelFileContext context{QDir::currentPath(), nullptr};
    TLevelDocument doc;
    const TTileMetrics metrics = NativeLevelFormat().read(in, context, doc);
    doc.setLevelFileName(FileNameText(in.bytes));

    // ReplaceTiles returns the number of changed cells, printed below.
    const std::int64_t cells = ReplaceTiles(doc, tiles, region ? TCellRegion{*region} : TCellRegion{});
    TObjectChoice choice;
    if (region) {
        // An object belongs to the cell its top-left corner lies in.
        const TTileMetrics usable = UsableMetrics(doc.tileMetrics());
        // The cell region is scaled to level pixels. Region 2,3,4,1 with 16 x 16 usable tiles
        // gives pixels 32,48 to 95,63, so an object at 95,63 is chosen and one at 96,48 is not.
        const QRect pixels(region->x() * usable.TileWidth, region->y() * usable.TileHeight,
                           region->width() * usable.TileWidth,
                           region->height() * usable.TileHeight);
        // With --region the choice is engaged even if no object ends up in it; without --region it
        // stays unset.
        choice.emplace();
        for (int i = 0; i < doc.ObjectListCount(); ++i)
            if (pixels.contains(doc.ObjectAt(i).X, doc.ObjectAt(i).Y))
                choice->push_back(i);
    }
    const int objects = ReplaceObjectTypes(doc, types, choice);
    // The level is written only after both replacements, with the metrics it was read with.
    NativeLevelFormat().write(doc, metrics, out, context);
    const std::string line = counted(cells, "cell", "cells") + " and " +
                             counted(objects, "object", "objects") + " changed\n";
    std::fputs(line.c_str(), stdout);
    // The status is 1 when flushing standard output fails, even though the level is already
    // written.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
