/*
 * Runs the level's auto-tile rules over a rectangle of its map and writes the result to a second
 * level file. The argument loop collects --rules and --region, each given as --name=value or as
 * the next argument, and stops taking options after "--". Exactly two .lev names are required. The
 * input is read with the native format, and the rules file is either the one given or the one that
 * goes with the level's tile bitmap. TAutoTiler::run fills a scratch buffer for the region, those
 * rows are copied back through a TCellEdit, the level is written with the metrics read from the
 * input, and the counts are printed.
 */
#include "AutotileCommand.h"

#include "AutoTile.h"
#include "AutoTileRules.h"
#include "FileNames.h"
#include "LevelDocument.h"
#include "LevelFormat.h"
#include "ToolUsage.h"

#include <QDir>
#include <QRect>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Parses "X,Y,W,H". It needs exactly four parts, each a trimmed integer within ±2^24 so that X+W
// stays far from int overflow, and W and H of at least 1. The rectangle is then cut to the map, so
// "-5,0,10,1" keeps columns 0 to 4 of row 0, while a rectangle wholly off the map is a usage
// error.
QRect regionOf(const QByteArray& text)
{
    const QList<QByteArray> parts = text.split(',');
    int values[4] = {};
    bool ok = parts.size() == 4;
    // ok is rechecked at each step, so the first bad part stops parsing and is reported with the
    // whole text.
    for (qsizetype i = 0; ok && i < 4; ++i) {
        values[i] = parts[i].trimmed().toInt(&ok);
        ok = ok && values[i] >= -(1 << 24) && values[i] <= (1 << 24);
    }
    if (!ok || values[2] <= 0 || values[3] <= 0)
        throw TUsageError("--region takes X,Y,W,H in cells, W and H at least 1: " +
                          text.toStdString());
    const QRect region =
        QRect(values[0], values[1], values[2], values[3]) & QRect(0, 0, MapColumns, MapRows);
    if (region.isEmpty())
        throw TUsageError("--region lies outside the map: " + text.toStdString());
    return region;
}

} // namespace

int RunAutotileCommand(const QList<QByteArray>& args)
{
    QByteArray rulesName;
    QRect region(0, 0, MapColumns, MapRows);
    QList<QByteArray> files;
    bool options = true;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QByteArray& arg = args[i];
        // The name is split at '=' only for a "--" argument before the "--" marker, and only when
        // '=' is past its first character, so a file name containing '=' is left whole.
        const qsizetype equals = arg.indexOf('=');
        const QByteArray name =
            options && arg.startsWith("--") && equals > 0 ? arg.left(equals) : arg;
        if (options && arg == "--") {
            options = false;
        } else if (options && (name == "--rules" || name == "--region")) {
            QByteArray value;
            // name differs from arg only when the value came after '='. "--rules=" gives an empty
            // value and falls back to the level's own rules file, while "--region=" fails in
            // regionOf.
            if (equals > 0 && name != arg)
                value = arg.mid(equals + 1);
            else if (++i < args.size())
                value = args[i];
            else
                throw TUsageError(name.toStdString() + " takes a value");
            if (name == "--rules")
                rulesName = value;
            else
                region = regionOf(value);
        } else if (options && arg.startsWith('-') && arg.size() > 1) {
            throw TUsageError("unknown option of autotile " + arg.toStdString());
        } else {
            files.append(arg);
        }
    }
    if (files.size() != 2)
        throw TUsageError("autotile takes 2 file names");
    const TFileName in{files[0]};
    const TFileName out{files[1]};
    // Both names are checked by their shown form before anything is read, so a wrong extension
    // never opens a file.
    if (!NativeLevelFormat().matches(in.shown()) || !NativeLevelFormat().matches(out.shown()))
        throw TUsageError("autotile reads and writes .lev files");

    TLevelDocument doc;
    const TLevelFileContext context{QDir::currentPath(), nullptr};
    const TTileMetrics metrics = NativeLevelFormat().read(in, context, doc);
    // Setting the level's name lets AutoTileRulesFileForLevel resolve its tile bitmap relative to
    // this level.
    doc.setLevelFileName(FileNameText(in.bytes));
    const QString rulesFile =
        rulesName.isEmpty()
            ? AutoTileRulesFileForLevel(doc.TileBitmapFileName(), doc.LevelFileName())
            : FileNameText(rulesName);
    // An empty rules file name means the level gives nothing to look one up from. This is reported
    // before any output is written.
    if (rulesFile.isEmpty())
        throw TError(QStringLiteral("%1 names no tile bitmap, so it has no rules file: give one "
                                    "with --rules")
                         .arg(in.shown()));
    // The rules are loaded before the map is touched, so a rules file that cannot be loaded leaves
    // OUT unwritten.
    const TAutoTiler tiler(LoadAutoTileRules(rulesFile), rulesFile);

    // One byte per region cell, row by row with the region's width as the stride. The copy below
    // reads it in the same layout, and the size_t products avoid int overflow.
    std::vector<std::uint8_t> tiles(std::size_t(region.width()) * std::size_t(region.height()));
    const TAutoTiler::TCounts counts = tiler.run(doc.Map().data(), region, tiles.data());
    {
        TCellEdit edit(doc);
        for (int y = 0; y < region.height(); ++y)
            std::copy_n(tiles.data() + std::size_t(y) * std::size_t(region.width()), region.width(),
                        edit.row(region.top() + y) + region.left());
        edit.touch(region);
    }
    NativeLevelFormat().write(doc, metrics, out, context);
    // For example "12 cells changed, 3 unmatched". A failing standard output is reported as TError
    // even though OUT has already been written.
    const std::string text = std::to_string(counts.changed) + " cells changed, " +
                             std::to_string(counts.unmatched) + " unmatched\n";
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0)
        throw TError(QStringLiteral("Cannot write to standard output"));
    return 0;
}
