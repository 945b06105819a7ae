// ordelin-tool: reads and writes level and catalogue files from the command line, through the
// same document code as the editor.
#include "AutotileCommand.h"
#include "CheckCommand.h"
#include "DiffCommand.h"
#include "Error.h"
#include "FileJson.h"
#include "FileNames.h"
#include "GitSetupCommand.h"
#include "HeaderFields.h"
#include "LevelFormat.h"
#include "LevelPaths.h"
#include "MergeCommand.h"
#include "ObjectCatalogue.h"
#include "RegularFile.h"
#include "RenderCommand.h"
#include "ReplaceCommand.h"
#include "SafeSaveFile.h"
#include "TextCommand.h"
#include "ToolUsage.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <iostream>
#include <new>
#include <unistd.h>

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
    "  convert IN OUT                     convert a level between the formats that the names'\n"
    "                                     extensions give: .lev, .tmx, .json\n"
    "  render [OPTIONS] IN.lev OUT.png    draw the level into a PNG picture as the editor's\n"
    "                                     view shows it\n"
    "  diff [--json] [--png OUT.png] A.lev B.lev\n"
    "                                     print what changed from A to B; --png draws B with\n"
    "                                     the changes marked\n"
    "  text FILE.lev|FILE.lbj             print the file as lines of text (git's textconv)\n"
    "  merge BASE OURS THEIRS [-o OUT] [--path NAME]\n"
    "                                     merge two levels three-way, as git's merge driver;\n"
    "                                     the result goes into OURS or OUT\n"
    "  git-setup                          print the lines that set git up for levels\n"
    "  autotile [--rules FILE] [--region X,Y,W,H] IN.lev OUT.lev\n"
    "                                     choose the cells' tiles by the rules file beside\n"
    "                                     the level's tile bitmap (or FILE) over the region\n"
    "                                     (default: the whole map); prints how many cells\n"
    "                                     changed and how many are unmatched\n"
    "  check [--json] FILE.lev...         list what is wrong in the levels, a line per finding\n"
    "                                     (--json: one JSON object per file and line)\n"
    "  replace OPTIONS IN.lev OUT.lev     replace tiles and object types through tables; IN\n"
    "                                     and OUT may be the same file\n"
    "\n"
    "Options:\n"
    "  -h, --help                         print this help\n"
    "  --                                 end of options: a file name may begin with -\n"
    "\n";

const char exitText[] =
    "\n"
    "Exit status: 0 on success, 1 when a file cannot be read or written, 2 for wrong usage.\n"
    "diff: 0 when the levels are the same, 1 when they differ, 2 for trouble. merge: 0 without\n"
    "conflicts, 1 with conflicts (listed on standard error and in NAME.conflicts.txt beside the\n"
    "level), 2 for trouble.\n"
    "check: 0 with no finding, 1 with findings, 2 for wrong usage or a level that cannot be "
    "read.\n"
    "replace: 1 also for a damaged table, its line named; nothing is then written.\n";

enum class TKind { Level, Catalogue };

// The native level format decides a level by the shown name. A catalogue needs a dot in the last
// path part and "lbj" after its last dot, in any case. For example, "maps/a.LBJ" gives base
// "a.LBJ", suffix "lbj", Catalogue. A bare "lbj" has no dot, so mid(0) still yields "lbj" and only
// the contains check rejects it. Any other name throws, so callers only ever see these two kinds.
TKind kindOf(const TFileName& name)
{
    // With no slash, lastIndexOf gives -1, and +1 makes the base the whole name.
    const QByteArray base = name.bytes.mid(name.bytes.lastIndexOf('/') + 1);
    const QByteArray suffix = base.mid(base.lastIndexOf('.') + 1).toLower();
    if (NativeLevelFormat().matches(name.shown()))
        return TKind::Level;
    if (base.contains('.') && suffix == "lbj")
        return TKind::Catalogue;
    throw TUsageError(name.bytes.toStdString() + " is neither a .lev nor a .lbj file");
}

// The file opened for reading; QFile's name is only the shown one, the bytes open it.
void openForReading(QFile& file, const TFileName& name)
{
    file.setFileName(name.shown());
    OpenRegularFile(file, name.bytes);
}

// Names in a level are looked up from the current folder, as the editor looks them up.
TLevelFileContext levelContext()
{
    // No catalogue is attached here; writeLevel attaches one only for formats that show object
    // sizes.
    return {QDir::currentPath(), nullptr};
}

// The metrics the format reads are returned so that callers can hand them unchanged to writeLevel
// with the same document.
TTileMetrics readLevel(const TLevelFormat& format, const TFileName& name, TLevelDocument& doc)
{
    const TTileMetrics metrics = format.read(name, levelContext(), doc);
    // The names the level holds lead beside its file where the current folder has no such file.
    doc.setLevelFileName(FileNameText(name.bytes));
    return metrics;
}

// A format that shows the objects' sizes takes them from the catalogue the level names, and
// fails when it cannot read it.
void writeLevel(const TLevelFormat& format, const TLevelDocument& doc, const TTileMetrics& metrics,
                const TFileName& name)
{
    TLevelFileContext context = levelContext();
    // The catalogue lives in this frame, so context.catalogue points at it only until format.write
    // returns.
    TObjectCatalogue catalogue;
    if (format.showsObjectSizes()) {
        const QString& level = doc.LevelFileName();
        // The object file name is resolved against the level's file name, which readLevel stored
        // in the document.
        catalogue.Load(ResolveLevelPath(doc.ObjectFileName(), level));
        context.catalogue = &catalogue;
        const QString& bitmap = doc.TileBitmapFileName();
        // When resolving changes the bitmap's name, the bitmap was not taken as named from the
        // current folder, and the names folder becomes the level's folder.
        if (ResolveLevelPath(bitmap, level) != bitmap)
            context.namesFolder = LevelFolder(level);
    }
    format.write(doc, metrics, name, context);
}

void readCatalogue(const TFileName& name, TObjectCatalogue& catalogue)
{
    // The file is opened through its bytes before loading, so a missing or non-regular file fails
    // in OpenRegularFile rather than in LoadFrom.
    QFile file;
    openForReading(file, name);
    catalogue.LoadFrom(file);
}

void writeCatalogue(const TObjectCatalogue& catalogue, const TFileName& name)
{
    // commit runs only after SaveTo returns, so an exception from SaveTo skips it.
    TSafeSaveFile out(name.bytes, name.shown());
    catalogue.SaveTo(out);
    out.commit();
}

// withRows is false only for info; a catalogue is always given whole.
Json fileJson(const TFileName& name, bool withRows)
{
    if (kindOf(name) == TKind::Level) {
        TLevelDocument doc;
        const TTileMetrics metrics = readLevel(NativeLevelFormat(), name, doc);
        return LevelToJson(doc, metrics, HeaderSides(doc), withRows);
    }
    TObjectCatalogue catalogue;
    readCatalogue(name, catalogue);
    return CatalogueToJson(catalogue);
}

void importFile(const TFileName& jsonName, const TFileName& outName)
{
    // The output name's kind chooses the path. A level is read through JsonLevelFormat like any
    // level file, and a catalogue is parsed and checked against the schema here.
    if (kindOf(outName) == TKind::Level) {
        TLevelDocument doc;
        const TTileMetrics metrics = readLevel(JsonLevelFormat(), jsonName, doc);
        writeLevel(NativeLevelFormat(), doc, metrics, outName);
        return;
    }
    const Json json = ReadJsonFile(jsonName.bytes);
    // ReadJsonFile stays outside the try, so only schema errors from building or saving the
    // catalogue get the file name added.
    try {
        TObjectCatalogue catalogue;
        CatalogueFromJson(json, catalogue);
        writeCatalogue(catalogue, outName);
    } catch (const TSchemaError& e) {
        // The schema message is rethrown as a read error with the JSON file's shown name in front.
        throw EReadError(QStringLiteral("%1 does not fit the schema: %2")
                             .arg(jsonName.shown(), QString::fromUtf8(e.what())));
    }
}

void exportFile(const TFileName& fileName, const TFileName& jsonName)
{
    // A level goes through JsonLevelFormat's write, so writeLevel's catalogue lookup applies if
    // that format shows sizes. A catalogue is formatted from fileJson with rows.
    if (kindOf(fileName) == TKind::Level) {
        TLevelDocument doc;
        const TTileMetrics metrics = readLevel(NativeLevelFormat(), fileName, doc);
        writeLevel(JsonLevelFormat(), doc, metrics, jsonName);
        return;
    }
    const std::string text = FormatJson(fileJson(fileName, true));
    TSafeSaveFile out(jsonName.bytes, jsonName.shown());
    // All the text is written before commit, so a failing write skips the commit.
    out.write(text.data(), qint64(text.size()));
    out.commit();
}

// From one level format to another, or the same: the one before the other.
void convertLevel(const TLevelFormat& from, const TFileName& inName, const TLevelFormat& to,
                  const TFileName& outName)
{
    TLevelDocument doc;
    const TTileMetrics metrics = readLevel(from, inName, doc);
    writeLevel(to, doc, metrics, outName);
}

void resaveFile(const TFileName& inName, const TFileName& outName)
{
    // Both names are classified before any file is read, so an unknown extension or a mismatch
    // fails as usage with nothing touched.
    if (kindOf(inName) != kindOf(outName))
        throw TUsageError("resave keeps the kind of file: both names end in .lev or both in .lbj");
    if (kindOf(inName) == TKind::Level) {
        convertLevel(NativeLevelFormat(), inName, NativeLevelFormat(), outName);
    } else {
        TObjectCatalogue catalogue;
        readCatalogue(inName, catalogue);
        writeCatalogue(catalogue, outName);
    }
}

// The level format a name's extension gives, for convert.
const TLevelFormat& formatOf(const TFileName& name)
{
    // A null result means no format claims the extension. The message then lists every format's
    // extensions, for example "(.lev, .tmx, .json)" when those three are registered.
    if (const TLevelFormat* format = LevelFormatFor(name.shown()))
        return *format;
    std::string known;
    for (const TLevelFormat* format : LevelFormats())
        for (const QString& extension : format->extensions())
            known += (known.empty() ? "." : ", .") + extension.toStdString();
    throw TUsageError(name.bytes.toStdString() + " is not a level file of a known format (" +
                      known + ")");
}

// Standard output is written unbuffered and checked, so that a full or closed output is an error.
void writeOutput(const std::string& text)
{
    const char* data = text.data();
    // A write may take only part of the text. For example, of 10 bytes, 4 written moves data on by
    // 4 and leaves 6 for the next turn.
    for (std::size_t left = text.size(); left > 0;) {
        const ssize_t written = ::write(STDOUT_FILENO, data, left);
        // A write cut off by a signal before writing anything is retried.
        if (written < 0 && errno == EINTR)
            continue;
        // A zero return sets no errno, so it is reported as EIO.
        if (written <= 0)
            throw TError(
                QStringLiteral("Cannot write to standard output: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(written < 0 ? errno : EIO))));
        data += written;
        left -= std::size_t(written);
    }
}

int run(const QList<QByteArray>& args)
{
    // These commands parse their own arguments and get those after the command's name, so their
    // options never pass through the loop below.
    if (!args.isEmpty() && args.first() == "diff")
        return RunDiffCommand(args.mid(1));
    if (!args.isEmpty() && args.first() == "text")
        return RunTextCommand(args.mid(1));
    if (!args.isEmpty() && args.first() == "merge")
        return RunMergeCommand(args.mid(1));
    if (!args.isEmpty() && args.first() == "git-setup")
        return RunGitSetupCommand(args.mid(1));
    if (!args.isEmpty() && args.first() == "autotile")
        return RunAutotileCommand(args.mid(1));
    if (!args.isEmpty() && args.first() == "check")
        return RunCheckCommand(args.mid(1));
    if (!args.isEmpty() && args.first() == "replace")
        return RunReplaceCommand(args.mid(1));
    // "--" ends the options: every argument after it is a command or a file name.
    QList<QByteArray> operands;
    QList<TRenderOption> renderOptions;
    bool options = true;
    // Help is handled where it appears: "-h" before any unknown option prints help and exits 0
    // even with no command, while an unknown option earlier throws first.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QByteArray& arg = args[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "-h" || arg == "--help")) {
            writeOutput(std::string(usageText) + RenderOptionsHelp + ReplaceOptionsHelp + exitText);
            return 0;
        } else if (options && arg.startsWith('-') && arg.size() > 1) {
            // --name VALUE or --name=VALUE
            const qsizetype equals = arg.indexOf('=');
            // The split is at the first '=': "--a=b=c" gives name "--a" and value "b=c".
            TRenderOption option{equals < 0 ? arg : arg.left(equals),
                                 equals < 0 ? QByteArray() : arg.mid(equals + 1)};
            // Every option is checked against render's table whatever the command; that only
            // render may take options is checked after the loop.
            const std::optional<bool> takesValue = RenderOptionTakesValue(option.name);
            if (!takesValue)
                throw TUsageError("unknown option " + arg.toStdString());
            if (!*takesValue && equals >= 0)
                throw TUsageError(option.name.toStdString() + " takes no value");
            if (*takesValue && equals < 0) {
                // A value-taking option takes the next argument as it is, even "--" or a word
                // beginning with '-'.
                if (++i == args.size())
                    throw TUsageError(option.name.toStdString() + " takes a value");
                option.value = args[i];
            }
            renderOptions.append(option);
        } else {
            operands.append(arg);
        }
    }
    if (operands.isEmpty())
        throw TUsageError("no command given");
    const QByteArray command = operands.first();
    // info takes one file name; the other commands handled here take two.
    const int count = command == "info" ? 1 : 2;
    if (command != "info" && command != "export" && command != "import" && command != "resave" &&
        command != "export-tmx" && command != "import-tmx" && command != "convert" &&
        command != "render")
        throw TUsageError("unknown command " + command.toStdString());
    if (command != "render" && !renderOptions.isEmpty())
        throw TUsageError(renderOptions.first().name.toStdString() + " is an option of render");
    // The operands include the command itself, hence the -1.
    if (operands.size() - 1 != count)
        throw TUsageError(command.toStdString() + " takes " + std::to_string(count) +
                          (count == 1 ? " file name" : " file names"));
    const TFileName first{operands[1]};
    // For info the second name stays empty and is never used.
    const TFileName second{count == 2 ? operands[2] : QByteArray()};
    // kindOf throws for a name that is neither .lev nor .lbj, so "export-tmx a.tmx b.tmx" fails
    // with that message rather than this one. All these checks run before any file is read.
    if (command == "export-tmx" && kindOf(first) != TKind::Level)
        throw TUsageError("export-tmx reads a .lev file");
    if (command == "import-tmx" && kindOf(second) != TKind::Level)
        throw TUsageError("import-tmx writes a .lev file");
    if (command == "render" && kindOf(first) != TKind::Level)
        throw TUsageError("render reads a .lev file");

    if (command == "info")
        writeOutput(FormatJson(fileJson(first, false)));
    else if (command == "export")
        exportFile(first, second);
    else if (command == "import")
        importFile(first, second);
    else if (command == "export-tmx")
        convertLevel(NativeLevelFormat(), first, TmxLevelFormat(), second);
    else if (command == "import-tmx")
        convertLevel(TmxLevelFormat(), first, NativeLevelFormat(), second);
    else if (command == "convert") {
        const TLevelFormat& from = formatOf(first);
        const TLevelFormat& to = formatOf(second);
        // Both formats are resolved first, so an unknown extension on either name is reported
        // before the read and write checks.
        if (!from.canRead())
            throw TUsageError("convert cannot read " + from.name().toStdString() + " files");
        if (!to.canWrite())
            throw TUsageError("convert cannot write " + to.name().toStdString() + " files");
        convertLevel(from, first, to, second);
    } else if (command == "render")
        RenderLevel(first.bytes, second.bytes, renderOptions);
    else
        resaveFile(first, second);
    return 0;
}

// A closed standard stream would be taken by the next file opened, and the output would go
// into it; the stream is held by /dev/null instead, read-only for the output, so that writing
// to it still fails.
void holdClosedStreams()
{
    // F_GETFD fails with EBADF only on a closed descriptor. Any other result, or success, leaves
    // the stream alone.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Standard input and output are held read-only, so writes to output still fail. Standard
        // error is held write-only, so error messages are dropped rather than failing.
        const int held = ::open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
        // With every lower standard descriptor already open or held, open's lowest-free rule gives
        // fd itself. dup2 covers any other result, and a failed open leaves the stream closed.
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

// An exception that cannot reach main's handlers still ends in one line: memory that runs out
// while a large JSON tree is built is needed again to free the tree, and that second failure,
// inside a destructor, ends the program through here.
[[noreturn]] void endOnUncaughtException()
{
    const char* text = "ordelin-tool: unexpected failure\n";
    // There is no current exception when terminate is reached without one, and the generic text
    // stays.
    if (const std::exception_ptr error = std::current_exception()) {
        try {
            std::rethrow_exception(error);
        } catch (const std::bad_alloc&) {
            text = "ordelin-tool: not enough memory\n";
        } catch (...) {
        }
    }
    // The result is ignored: there is nowhere left to report a failed write.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
    // _Exit runs no destructors or atexit handlers, and ends with the same status as other
    // failures.
    std::_Exit(ExitFileError);
}

} // namespace

int main(int argc, char* argv[])
{
    // The handler is set before any work, so a failure anywhere in run ends through it.
    std::set_terminate(endOnUncaughtException);
    // Past a file-size limit a write fails with EFBIG and is reported, rather than ending the tool.
    std::signal(SIGXFSZ, SIG_IGN);
    // This runs before anything opens a file, so no file can take descriptor 0, 1 or 2.
    holdClosedStreams();
    QList<QByteArray> args;
    // argv[0], the program's name, is left out, so args begins with the command or an option.
    for (int i = 1; i < argc; ++i)
        args.append(QByteArray(argv[i]));
    // Every failure ends in one line on standard error and a non-zero exit status.
    try {
        return run(args);
    } catch (const TUsageError& e) {
        std::cerr << "ordelin-tool: " << e.what() << "\nTry 'ordelin-tool --help'.\n";
        return ExitUsage;
    } catch (const TError& e) {
        // This and the handlers below fall through to the exit status for a file error.
        std::cerr << "ordelin-tool: " << e.what() << '\n';
    } catch (const std::bad_alloc&) {
        std::cerr << "ordelin-tool: not enough memory\n";
    } catch (const std::exception& e) {
        std::cerr << "ordelin-tool: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "ordelin-tool: unexpected failure\n";
    }
    return ExitFileError;
}
