/*
 * Prints a level or an object catalogue as text: one file name, chosen by its suffix. A .lbj file
 * goes through CatalogueText and a .lev through LevelText, both via WriteStandardOutput.
 */
#include "TextCommand.h"

#include "FileNames.h"
#include "LevelDiff.h"
#include "LevelText.h"
#include "ObjectCatalogue.h"
#include "RegularFile.h"
#include "StandardOutput.h"
#include "ToolUsage.h"

#include <QFile>

int RunTextCommand(const QList<QByteArray>& args)
{
    QList<QByteArray> files;
    bool options = true;
    for (const QByteArray& arg : args) {
        if (options && arg == "--")
            options = false;
        else if (options && arg.startsWith('-') && arg.size() > 1)
            throw TUsageError("unknown option of text " + arg.toStdString());
        else
            files.append(arg);
    }
    if (files.size() != 1)
        throw TUsageError("text takes 1 file name");
    const QByteArray& name = files.first();
    // The suffix follows the last dot and is lowercased, so "A.LEV" counts as a level; a name with
    // no dot is refused even when it is "lev".
    const QByteArray suffix = name.mid(name.lastIndexOf('.') + 1).toLower();
    if (!name.contains('.') || (suffix != "lev" && suffix != "lbj"))
        throw TUsageError(name.toStdString() + " is neither a .lev nor a .lbj file");
    if (suffix == "lbj") {
        TObjectCatalogue catalogue;
        QFile file(FileNameText(name));
        OpenRegularFile(file, name);
        catalogue.LoadFrom(file);
        WriteStandardOutput(CatalogueText(catalogue));
        return 0;
    }
    TLevelDocument doc;
    ReadLevelFile(name, doc);
    WriteStandardOutput(LevelText(doc));
    return 0;
}
