/*
 * Merges two levels against their base as git's merge driver calls it. The arguments give three
 * file names plus the -o and --path names, and the three levels are read. MergeLevels fills a
 * fourth document, which is saved before any conflict is reported. Errors inside the try become
 * status 2 through TroubleStatus; usage errors are thrown before it and reach the caller.
 */
#include "MergeCommand.h"

#include "Error.h"
#include "FileNames.h"
#include "LevelDiff.h"
#include "LevelFile.h"
#include "LevelMerge.h"
#include "RegularFile.h"
#include "SafeSaveFile.h"
#include "StandardOutput.h"
#include "ToolUsage.h"

#include <QFile>
#include <iostream>
#include <new>

namespace {

// A base that is an empty file (git's, for a level both sides added) is an empty level.
void readSide(const QByteArray& name, TLevelDocument& doc)
{
    // The base is opened first only to learn its size. An empty one leaves doc as the caller made
    // it; otherwise the file is closed and ReadLevelFile reads it again by name.
    QFile file(FileNameText(name));
    OpenRegularFile(file, name);
    if (file.size() == 0)
        return;
    file.close();
    ReadLevelFile(name, doc);
}

void writeConflicts(const QByteArray& levelName, const std::vector<QString>& conflicts)
{
    // For the path level.lev, the conflicts go to level.lev.conflicts.txt, one ShownName line
    // each.
    const QByteArray name = levelName + ".conflicts.txt";
    std::string text;
    for (const QString& line : conflicts)
        text += ShownName(line).toStdString() + '\n';
    TSafeSaveFile file(name, FileNameText(name));
    file.write(text.data(), qint64(text.size()));
    file.commit();
}

} // namespace

int RunMergeCommand(const QList<QByteArray>& args)
{
    QList<QByteArray> files;
    QByteArray out, path;
    bool options = true;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QByteArray& arg = args[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "-o" || arg == "--path")) {
            // The pre-increment takes the next argument as the value, so -o as the last argument,
            // or followed by an empty one, is a usage error.
            if (++i == args.size() || args[i].isEmpty())
                throw TUsageError(arg.toStdString() + " takes a file name");
            (arg == "-o" ? out : path) = args[i];
        } else if (options && arg.startsWith('-') && arg.size() > 1) {
            throw TUsageError("unknown option of merge " + arg.toStdString());
        } else {
            files.append(arg);
        }
    }
    if (files.size() != 3)
        throw TUsageError("merge takes 3 file names: BASE OURS THEIRS");
    // The result replaces OURS unless -o names another file, and the conflicts file follows the
    // result unless --path names the level.
    if (out.isEmpty())
        out = files[1];
    if (path.isEmpty())
        path = out;
    try {
        TLevelDocument base, ours, theirs, result;
        readSide(files[0], base);
        ReadLevelFile(files[1], ours);
        ReadLevelFile(files[2], theirs);
        const TLevelMerge merge = MergeLevels(base, ours, theirs, result);
        TSafeSaveFile file(out, FileNameText(out));
        // The merged level is saved even when conflicts remain, and they are reported only after
        // the commit.
        WriteLevelData(result, result.tileMetrics(), file);
        file.commit();
        if (merge.conflicts.empty())
            return 0;
        for (const QString& line : merge.conflicts)
            std::cerr << "ordelin-tool: conflict: " << ShownName(line).toStdString() << '\n';
        writeConflicts(path, merge.conflicts);
        return 1;
    } catch (const TError& e) {
        return TroubleStatus(e.what());
    } catch (const std::bad_alloc&) {
        return TroubleStatus("not enough memory");
    }
}
