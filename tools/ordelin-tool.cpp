// ordelin-tool: reads and writes level and catalogue files from the command line, through the
// same document code as the editor.
#include "Error.h"
#include "FileJson.h"
#include "SafeSaveFile.h"
#include "TmxFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <iostream>

namespace {

constexpr int ExitFileError = 1;
constexpr int ExitUsage = 2;

const char usageText[] =
    "Usage: ordelin-tool COMMAND ARGUMENTS\n"
    "Reads and writes Ordelin level (.lev) and object catalogue (.lbj) files.\n"
    "\n"
    "Commands:\n"
    "  info FILE.lev|FILE.lbj             print the file as JSON (a level without its rows)\n"
    "  export FILE.lev|FILE.lbj OUT.json  write the file as JSON\n"
    "  import IN.json OUT.lev|OUT.lbj     build a level or catalogue from JSON and save it\n"
    "  resave IN.lev OUT.lev              read a level and write it again, as Open and Save As "
    "would\n"
    "  export-tmx IN.lev OUT.tmx          write the level as a Tiled map (TMX)\n"
    "  import-tmx IN.tmx OUT.lev          build a level from a Tiled map and save it\n"
    "\n"
    "Options:\n"
    "  -h, --help                         print this help\n"
    "\n"
    "Exit status: 0 on success, 1 when a file cannot be read or written, 2 for wrong usage.\n";

class TUsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class TKind { Level, Catalogue };

TKind kindOf(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("lev"))
        return TKind::Level;
    if (suffix == QLatin1String("lbj"))
        return TKind::Catalogue;
    throw TUsageError(QFile::encodeName(fileName).toStdString() +
                      " is neither a .lev nor a .lbj file");
}

TTileMetrics readLevel(const QString& fileName, TLevelDocument& doc)
{
    doc.Reset(16, 16, 4);
    QFile file(fileName);
    OpenForReading(file);
    return ReadLevel(file, doc);
}

Json fileJson(const QString& fileName, bool withRows)
{
    if (kindOf(fileName) == TKind::Level) {
        TLevelDocument doc;
        readLevel(fileName, doc);
        return LevelToJson(doc, withRows);
    }
    TObjectCatalogue catalogue;
    catalogue.Load(fileName);
    return CatalogueToJson(catalogue);
}

Json readJson(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError::forFile(fileName);
    const QByteArray text = file.readAll();
    try {
        return Json::parse(text.constData(), text.constData() + text.size());
    } catch (const Json::parse_error& e) {
        throw EReadError(
            QStringLiteral("%1 is not valid JSON: %2").arg(fileName, QString::fromUtf8(e.what())));
    }
}

void importFile(const QString& jsonName, const QString& outName)
{
    const TKind kind = kindOf(outName);
    const Json json = readJson(jsonName);
    try {
        if (kind == TKind::Level) {
            TLevelDocument doc;
            const TTileMetrics metrics = LevelFromJson(json, doc);
            doc.LevelFileName = outName;
            WriteLevel(doc, metrics);
        } else {
            TObjectCatalogue catalogue;
            CatalogueFromJson(json, catalogue);
            catalogue.Save(outName);
        }
    } catch (const TSchemaError& e) {
        throw EReadError(QStringLiteral("%1 does not fit the schema: %2")
                             .arg(jsonName, QString::fromUtf8(e.what())));
    }
}

void exportFile(const QString& fileName, const QString& jsonName)
{
    const std::string text = FormatJson(fileJson(fileName, true));
    TSafeSaveFile out(jsonName);
    out.write(text.data(), qint64(text.size()));
    out.commit();
}

void resaveFile(const QString& inName, const QString& outName)
{
    if (kindOf(inName) != kindOf(outName))
        throw TUsageError("resave keeps the kind of file: both names end in .lev or both in .lbj");
    if (kindOf(inName) == TKind::Level) {
        TLevelDocument doc;
        const TTileMetrics metrics = readLevel(inName, doc);
        doc.LevelFileName = outName;
        WriteLevel(doc, metrics);
    } else {
        TObjectCatalogue catalogue;
        catalogue.Load(inName);
        catalogue.Save(outName);
    }
}

int run(const QStringList& args)
{
    for (const QString& arg : args) {
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            std::cout << usageText;
            return 0;
        }
        if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1)
            throw TUsageError("unknown option " + arg.toStdString());
    }
    if (args.isEmpty())
        throw TUsageError("no command given");
    const QString command = args.first();
    const int operands = command == QLatin1String("info") ? 1 : 2;
    if (command != QLatin1String("info") && command != QLatin1String("export") &&
        command != QLatin1String("import") && command != QLatin1String("resave") &&
        command != QLatin1String("export-tmx") && command != QLatin1String("import-tmx"))
        throw TUsageError("unknown command " + command.toStdString());
    if (args.size() - 1 != operands)
        throw TUsageError(command.toStdString() + " takes " + std::to_string(operands) +
                          (operands == 1 ? " file name" : " file names"));
    if (command == QLatin1String("export-tmx") && kindOf(args[1]) != TKind::Level)
        throw TUsageError("export-tmx reads a .lev file");
    if (command == QLatin1String("import-tmx") && kindOf(args[2]) != TKind::Level)
        throw TUsageError("import-tmx writes a .lev file");

    if (command == QLatin1String("info"))
        std::cout << FormatJson(fileJson(args[1], false));
    else if (command == QLatin1String("export"))
        exportFile(args[1], args[2]);
    else if (command == QLatin1String("import"))
        importFile(args[1], args[2]);
    else if (command == QLatin1String("export-tmx"))
        ExportTmx(args[1], args[2]);
    else if (command == QLatin1String("import-tmx"))
        ImportTmx(args[1], args[2]);
    else
        resaveFile(args[1], args[2]);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QFile::decodeName(argv[i]));
    try {
        return run(args);
    } catch (const TUsageError& e) {
        std::cerr << "ordelin-tool: " << e.what() << "\nTry 'ordelin-tool --help'.\n";
        return ExitUsage;
    } catch (const TError& e) {
        std::cerr << "ordelin-tool: " << e.what() << '\n';
        return ExitFileError;
    }
}
