/*
 * Drives the command-line tool end to end. Each test forks it as a child process with a chosen
 * working folder, resource limits and standard output, then checks the exit status, standard error
 * and the files left behind. Helpers build inputs as raw bytes (levels and catalogues with given
 * name fields) or as JSON, and read results back as bytes or JSON. The tests cover usage errors,
 * round trips, byte-exact resave, schema errors, file, disk and memory failures, names that are
 * not UTF-8, the object limit and option parsing. Failures are expected as one line on standard
 * error, with any earlier output file unchanged.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// exitCode stays -1 when the pipes cannot be made or when the child does not exit normally, for
// instance when a signal kills it.
struct TRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Where the child's standard output goes: a pipe read back into TRun::out, /dev/full so every
// write fails with no space left, or closed so every write fails on a bad descriptor.
enum class TOutput { Pipe, Full, Closed };

// Tests brace-initialise the first three fields in order (size limit, output, folder) and set
// dataLimit by name.
struct TRunOptions
{
    rlim_t fileSizeLimit = RLIM_INFINITY; // writes past it fail as on a full disk
    TOutput output = TOutput::Pipe;
    // Empty means the child keeps the test's own working folder.
    QByteArray folder;                // the working folder, when not this one
    rlim_t dataLimit = RLIM_INFINITY; // the process's private memory: allocations past it fail
};

// Reads until end of file, retries a read that a signal interrupts and stops on any other error;
// fd is always closed here, so the caller must not close it again.
QByteArray readAll(int fd)
{
    QByteArray bytes;
    char chunk[65536];
    for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) != 0;) {
        if (got > 0)
            bytes.append(chunk, got);
        else if (errno != EINTR)
            break;
    }
    ::close(fd);
    return bytes;
}

// Runs the tool with its arguments as bytes, as a shell passes them, whatever their encoding.
TRun runToolWithBytes(const QList<QByteArray>& args, const TRunOptions& options = {})
{
    // Both pipes are made before fork so the child inherits them; if either fails, a default TRun
    // with exitCode -1 is returned and nothing is run.
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        if (options.output == TOutput::Pipe)
            ::dup2(out[1], 1);
        else if (options.output == TOutput::Full)
            ::dup2(::open("/dev/full", O_WRONLY), 1);
        else
            ::close(1);
        ::dup2(err[1], 2);
        // After the dup2 calls the child closes the original pipe ends; only the duplicates on 1
        // and 2 stay open.
        for (int fd : {out[0], out[1], err[0], err[1]})
            ::close(fd);
        // Status 126 marks a folder that could not be entered and 127 an exec that failed; no test
        // here expects either.
        if (!options.folder.isEmpty() && ::chdir(options.folder.constData()) != 0)
            ::_exit(126);
        // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG ("File too large")
        // instead of killing the child, which is the message the full-disk test expects.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const rlimit data{options.dataLimit, options.dataLimit};
        ::setrlimit(RLIMIT_DATA, &data);
        // argv[0] is the tool path itself, followed by the given arguments and the terminating
        // null.
        std::vector<char*> argv{const_cast<char*>(ORDELIN_TOOL)};
        for (const QByteArray& arg : args)
            argv.push_back(const_cast<char*>(arg.constData()));
        argv.push_back(nullptr);
        ::execv(ORDELIN_TOOL, argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    TRun run;
    // Standard output is read to its end first, then standard error.
    run.out = readAll(out[0]);
    run.err = readAll(err[0]);
    int status = 0;
    // Waits again if a signal interrupts the wait, so the child is always reaped.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A normal exit gives its status; death by a signal gives -1, which no test expects.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Text arguments are passed as their UTF-8 bytes.
TRun runTool(const QStringList& args, const TRunOptions& options = {})
{
    QList<QByteArray> bytes;
    for (const QString& arg : args)
        bytes.append(arg.toUtf8());
    return runToolWithBytes(bytes, options);
}

// A file that cannot be opened reads as empty bytes, so a missing file and an empty one compare
// alike.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed QVERIFY or QCOMPARE returns only from this helper; the failure is still recorded
// against the running test.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The names in a folder, as the file system's bytes.
QList<QByteArray> namesIn(const QString& folder)
{
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.append(entry->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Opens the name exactly as the given bytes; a missing file reads as the text <missing>, which no
// expected content equals.
QByteArray bytesAt(const QByteArray& name)
{
    const int fd = ::open(name.constData(), O_RDONLY);
    return fd < 0 ? QByteArray("<missing>") : readAll(fd);
}

// An empty level of 300 bytes whose two name fields hold the given bytes.
QByteArray levelNamed(const QByteArray& tileBitmap, const QByteArray& objects)
{
    // 296 header bytes plus a 2 x 2 map of zero cells make the 300; the int32 values at 24 and 28
    // are the map's width and height, both 2, and the object count at 32 stays 0.
    QByteArray bytes(300, '\0');
    qToLittleEndian<std::int32_t>(2, bytes.data() + 24);
    qToLittleEndian<std::int32_t>(2, bytes.data() + 28);
    // replace overwrites as many bytes as the name has, so the size stays 300 and the zeros after
    // each name end it; the two name fields start 128 bytes apart, at 36 and 164.
    bytes.replace(36, tileBitmap.size(), tileBitmap);
    bytes.replace(164, objects.size(), objects);
    return bytes;
}

// A catalogue of one entry with the given name and picture bytes.
QByteArray catalogueNamed(const QByteArray& name, const QByteArray& bitmap)
{
    // A 2-byte entry count, set to 1 in its first byte, then one 76-byte entry with the name at
    // entry offset 8 and the picture name at 42.
    QByteArray bytes(2 + 76, '\0');
    bytes[0] = 1;
    bytes.replace(2 + 8, name.size(), name);
    bytes.replace(2 + 42, bitmap.size(), bitmap);
    return bytes;
}

QString fixture(const QString& name)
{
    return QStringLiteral(ORDELIN_TEST_DATA "/") + name;
}

// A parse error or a top-level array gives an empty object, which callers check for or compare
// against.
QJsonObject jsonOf(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    return error.error == QJsonParseError::NoError ? doc.object() : QJsonObject();
}

// A level with every header field set, names, rows of different lengths and objects.
const QByteArray fullLevelJson = R"({
  "header": {"prefix": "00ff10203040a0b0", "fixedWidth": 0, "fixedHeight": 1, "spare": "0102",
             "tileWidth": 24, "tileHeight": 12, "tilesPerRow": 7, "width": 4, "height": 3,
             "objectCount": 5, "tileBitmapFile": "Плитки.bmp", "objectFile": "objects.lbj",
             "trailer": "cafebabe"},
  "rows": [[0, 1, 2, 3, 4, 255], [9], [0, 0, 0, 0, 0, 0]],
  "objects": [{"type": 1, "param": -2147483648, "x": 2147483647, "y": -1},
              {"type": 5, "param": 0, "x": 16, "y": 32}]
})";

// Two entries share a type and a name; the widths 255 and 0, type -1 and a defaultParam of
// 2147483647 sit at the ends of their ranges.
const QByteArray catalogueJson = R"({"entries": [
  {"type": 5, "defaultParam": -7, "name": "door", "width": 16, "height": 32, "bitmapFile": "door.bmp"},
  {"type": 5, "defaultParam": 1, "name": "door", "width": 255, "height": 0, "bitmapFile": ""},
  {"type": -1, "defaultParam": 2147483647, "name": "ключ", "width": 1, "height": 1, "bitmapFile": "k.bmp"}
]})";

} // namespace

// m_dir is one temporary folder for the whole class; tests that need an empty folder or a precise
// file listing make their own QTemporaryDir.
class TestOrdelinTool : public QObject
{
    Q_OBJECT

private slots:
    void usage_data();
    void usage();
    void exportAndImportRoundTrip_data();
    void exportAndImportRoundTrip();
    void infoIsExportWithoutRows_data();
    void infoIsExportWithoutRows();
    void resaveIsByteForByte_data();
    void resaveIsByteForByte();
    void importFillsWhatIsMissing();
    void importedRowsAreTrimmed();
    void schemaErrorWritesNothing_data();
    void schemaErrorWritesNothing();
    void unreadableAndUnwritableFiles_data();
    void unreadableAndUnwritableFiles();
    void fullDiskKeepsThePreviousFile_data();
    void fullDiskKeepsThePreviousFile();
    void namesThatAreNotUtf8SurviveExportAndImport_data();
    void namesThatAreNotUtf8SurviveExportAndImport();
    void fileNamesAreTakenAsBytes();
    void importKeepsToTheObjectLimit();
    void specialFilesAreRefused();
    void hugeObjectCountIsOneLine();
    void outOfMemoryIsOneLine_data();
    void outOfMemoryIsOneLine();
    void unwritableOutputIsAnError_data();
    void unwritableOutputIsAnError();
    void doubleDashEndsTheOptions();

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
};

void TestOrdelinTool::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << QByteArray();
    // -h after a command still prints help and exits with 0.
    QTest::newRow("-h after a command") << QStringList{"info", "-h"} << 0 << QByteArray();
    QTest::newRow("nothing") << QStringList{} << 2 << QByteArray("no command given");
    QTest::newRow("unknown command")
        << QStringList{"show", "a.lev"} << 2 << QByteArray("unknown command show");
    QTest::newRow("unknown option")
        << QStringList{"info", "--all", "a.lev"} << 2 << QByteArray("unknown option --all");
    QTest::newRow("too few") << QStringList{"export", "a.lev"} << 2
                             << QByteArray("export takes 2 file names");
    QTest::newRow("too many") << QStringList{"info", "a.lev", "b.lev"} << 2
                              << QByteArray("info takes 1 file name");
    QTest::newRow("other extension") << QStringList{"info", "a.txt"} << 2
                                     << QByteArray("a.txt is neither a .lev nor a .lbj file");
    QTest::newRow("resave across kinds")
        << QStringList{"resave", fixture("level_zero_metrics.lev"), "b.lbj"} << 2
        << QByteArray("resave keeps the kind of file");
}

// Help goes to standard output with nothing on standard error; a usage error goes to standard
// error, after the program prefix, with nothing on standard output.
void TestOrdelinTool::usage()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, err);
    const TRun run = runTool(args);
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 0) {
        QVERIFY(run.out.startsWith("Usage: ordelin-tool COMMAND ARGUMENTS\n"));
        for (const char* command : {"info ", "export ", "import ", "resave "})
            QVERIFY(run.out.contains(command));
        QVERIFY(run.err.isEmpty());
    } else {
        QVERIFY2(run.err.startsWith("ordelin-tool: " + err), run.err.constData());
        QVERIFY(run.out.isEmpty());
    }
}

void TestOrdelinTool::exportAndImportRoundTrip_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("extension");
    QTest::newRow("level") << fullLevelJson << "lev";
    QTest::newRow("catalogue") << catalogueJson << "lbj";
    QTest::newRow("empty catalogue") << QByteArray(R"({"entries": []})") << "lbj";
}

// Import, export, import: the two binary files must be equal, and the exported JSON must equal the
// input except where the writer sets the header itself.
void TestOrdelinTool::exportAndImportRoundTrip()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, extension);
    const QString in = path("in-" + extension + ".json");
    const QString first = path("first." + extension);
    const QString exported = path("exported-" + extension + ".json");
    const QString second = path("second." + extension);
    writeBytes(in, json);

    QCOMPARE(runTool({"import", in, first}).exitCode, 0);
    QCOMPARE(runTool({"export", first, exported}).exitCode, 0);
    QCOMPARE(runTool({"import", exported, second}).exitCode, 0);
    QVERIFY(!fileBytes(first).isEmpty());
    QCOMPARE(fileBytes(second), fileBytes(first));

    QJsonObject expected = jsonOf(json);
    if (extension == "lev") {
        // The writer trims the width and counts the records; stored rows come back whole.
        QJsonObject header = expected["header"].toObject();
        // Width becomes 6, the length of the longest row [0,1,2,3,4,255], and objectCount becomes
        // 2, the number of objects listed; row [9] comes back padded with zeros to six cells.
        header["width"] = 6;
        header["objectCount"] = 2;
        expected["header"] = header;
        expected["rows"] =
            QJsonDocument::fromJson("[[0,1,2,3,4,255],[9,0,0,0,0,0],[0,0,0,0,0,0]]").array();
    }
    QCOMPARE(jsonOf(fileBytes(exported)), expected);
}

void TestOrdelinTool::infoIsExportWithoutRows_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("level") << "level_carried_bytes.lev";
    QTest::newRow("catalogue") << "catalogue_two.lbj";
}

// info prints the JSON that export writes, minus the rows; for the level, its two rows are checked
// before they are removed for the comparison.
void TestOrdelinTool::infoIsExportWithoutRows()
{
    QFETCH(QString, file);
    const QString json = path(file + ".json");
    QCOMPARE(runTool({"export", fixture(file), json}).exitCode, 0);
    const TRun info = runTool({"info", fixture(file)});
    QCOMPARE(info.exitCode, 0);
    QJsonObject exported = jsonOf(fileBytes(json));
    QVERIFY(!exported.isEmpty());
    if (file.endsWith(".lev")) {
        QCOMPARE(exported["rows"].toArray().size(), 2);
        QCOMPARE(exported["rows"].toArray()[1].toArray().toVariantList(),
                 (QVariantList{4, 5, 200}));
        exported.remove("rows");
    }
    QCOMPARE(jsonOf(info.out), exported);
}

void TestOrdelinTool::resaveIsByteForByte_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("level with carried bytes") << "level_carried_bytes.lev";
    QTest::newRow("level with zero metrics") << "level_zero_metrics.lev";
    QTest::newRow("catalogue") << "catalogue_two.lbj";
}

void TestOrdelinTool::resaveIsByteForByte()
{
    QFETCH(QString, file);
    const QString out = path("resaved-" + file);
    // Resave must reproduce every byte, including the bytes the fixtures carry outside the known
    // fields.
    QCOMPARE(runTool({"resave", fixture(file), out}).exitCode, 0);
    QCOMPARE(fileBytes(out), fileBytes(fixture(file)));
}

void TestOrdelinTool::importFillsWhatIsMissing()
{
    const QString in = path("defaults.json");
    const QString out = path("defaults.lev");
    // Only a width of 5 and no rows: the file must be 300 bytes of zeros apart from five int32
    // values. The width at 24 holds 2, not 5, so the map is 2 x 2, and its 4 zero cells follow the
    // 296-byte header.
    writeBytes(in, R"({"header": {"width": 5}})");
    QCOMPARE(runTool({"import", in, out}).exitCode, 0);
    QByteArray expected(300, '\0');
    for (auto [offset, value] : {std::pair{12, 16}, {16, 16}, {20, 4}, {24, 2}, {28, 2}})
        qToLittleEndian<std::int32_t>(value, expected.data() + offset);
    QCOMPARE(fileBytes(out), expected);
}

void TestOrdelinTool::importedRowsAreTrimmed()
{
    const QString in = path("rows.json");
    const QString out = path("rows.lev");
    writeBytes(in, fullLevelJson);
    QCOMPARE(runTool({"import", in, out}).exitCode, 0);
    const QByteArray bytes = fileBytes(out);
    // Width trimmed to 6, the fixed height 3 kept, then two records.
    QCOMPARE(bytes.size(), 296 + 6 * 3 + 2 * 16);
    QCOMPARE(qFromLittleEndian<std::int32_t>(bytes.constData() + 24), 6);
    QCOMPARE(qFromLittleEndian<std::int32_t>(bytes.constData() + 28), 3);
    // Row [9] is padded with zeros to 6 cells and the third row is all zeros: 18 cell bytes in row
    // order.
    QCOMPARE(bytes.mid(296, 18), QByteArray::fromHex("0001020304ff090000000000000000000000"));
    QCOMPARE(bytes.left(8), QByteArray::fromHex("00ff10203040a0b0"));
    // The prefix and trailer hex strings land at offsets 0 and 292 as their raw bytes.
    QCOMPARE(bytes.mid(292, 4), QByteArray::fromHex("cafebabe"));
    // The name is stored as UTF-8: six Cyrillic letters of 2 bytes, 4 bytes for ".bmp", then the
    // terminating zero, 17 bytes in all.
    QCOMPARE(bytes.mid(36, 17), QByteArray("Плитки.bmp") + '\0');
}

void TestOrdelinTool::schemaErrorWritesNothing_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArray>("fault");
    // The object file field runs from 164 to the trailer at 292, 128 bytes, so a 128-byte name
    // leaves no room for the terminating zero.
    const QByteArray name128 = R"({"header": {"objectFile": ")" + QByteArray(128, 'o') + R"("}})";
    const QByteArray name32 = R"({"entries": [{"name": ")" + QByteArray(32, 'n') + R"("}]})";
    // 1025 empty rows, one more than the 1024 allowed.
    QByteArray rows1025 = R"({"rows": [)";
    for (int i = 0; i < 1025; ++i)
        rows1025 += i ? ",[]" : "[]";
    rows1025 += "]}";
    QTest::newRow("not JSON") << QByteArray("{\"header\": ") << "lev"
                              << QByteArray("is not valid JSON");
    QTest::newRow("array") << QByteArray("[]") << "lev" << QByteArray("level: expected an object");
    QTest::newRow("unknown field") << QByteArray(R"({"header": {"widht": 5}})") << "lev"
                                   << QByteArray(R"(header: unknown field "widht")");
    QTest::newRow("level for a catalogue") << QByteArray(R"({"header": {}})") << "lbj"
                                           << QByteArray(R"(catalogue: unknown field "header")");
    QTest::newRow("fraction") << QByteArray(R"({"header": {"width": 5.5}})") << "lev"
                              << QByteArray("header.width: expected an integer");
    QTest::newRow("past int32") << QByteArray(R"({"header": {"tileWidth": 2147483648}})") << "lev"
                                << QByteArray("header.tileWidth: out of range");
    QTest::newRow("flag 256") << QByteArray(R"({"header": {"fixedWidth": 256}})") << "lev"
                              << QByteArray("header.fixedWidth: out of range 0..255");
    QTest::newRow("short prefix") << QByteArray(R"({"header": {"prefix": "00"}})") << "lev"
                                  << QByteArray("header.prefix: expected 16 lowercase");
    QTest::newRow("upper-case spare") << QByteArray(R"({"header": {"spare": "ABCD"}})") << "lev"
                                      << QByteArray("header.spare: expected 4 lowercase");
    QTest::newRow("name not text") << QByteArray(R"({"header": {"objectFile": 5}})") << "lev"
                                   << QByteArray("header.objectFile: expected a string");
    QTest::newRow("upper-case hex name")
        << QByteArray(R"({"header": {"objectFile": {"hex": "E9"}}})") << "lev"
        << QByteArray("header.objectFile.hex: expected lowercase hexadecimal digits in pairs");
    QTest::newRow("odd hex name") << QByteArray(R"({"entries": [{"name": {"hex": "e"}}]})") << "lbj"
                                  << QByteArray("entries[0].name.hex: expected lowercase");
    QTest::newRow("NUL in a hex name")
        << QByteArray(R"({"entries": [{"bitmapFile": {"hex": "6100"}}]})") << "lbj"
        << QByteArray("entries[0].bitmapFile: contains a NUL character");
    QTest::newRow("hex name with extra")
        << QByteArray(R"({"header": {"tileBitmapFile": {"hex": "e9", "text": "a"}}})") << "lev"
        << QByteArray(R"(header.tileBitmapFile: unknown field "text")");
    QTest::newRow("hex name without hex")
        << QByteArray(R"({"header": {"tileBitmapFile": {}}})") << "lev"
        << QByteArray(R"(header.tileBitmapFile: expected a string or {"hex": ...})");
    QTest::newRow("1025 rows") << rows1025 << "lev" << QByteArray("rows: more than 1024 rows");
    QTest::newRow("cell 256") << QByteArray(R"({"rows": [[0, 256]]})") << "lev"
                              << QByteArray("rows[0][1]: out of range 0..255");
    QTest::newRow("row not array")
        << QByteArray(R"({"rows": [1]})") << "lev" << QByteArray("rows[0]: expected an array");
    QTest::newRow("object field") << QByteArray(R"({"objects": [{"x": "1"}]})") << "lev"
                                  << QByteArray("objects[0].x: expected an integer");
    QTest::newRow("object with extra") << QByteArray(R"({"objects": [{"z": 1}]})") << "lev"
                                       << QByteArray(R"(objects[0]: unknown field "z")");
    QTest::newRow("name of 128 bytes")
        << name128 << "lev" << QByteArray("The object catalogue file name is 128 bytes");
    QTest::newRow("entry name of 32 bytes")
        << name32 << "lbj" << QByteArray("entries[0].name: longer than 31 bytes");
    QTest::newRow("entry width 256") << QByteArray(R"({"entries": [{"width": 256}]})") << "lbj"
                                     << QByteArray("entries[0].width: out of range 0..255");
}

// Each schema fault must end with status 1, exactly one prefixed line on standard error, and no
// output file created.
void TestOrdelinTool::schemaErrorWritesNothing()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, extension);
    QFETCH(QByteArray, fault);
    const QString in = path("bad.json");
    const QString out = path("bad." + extension);
    writeBytes(in, json);
    const TRun run = runTool({"import", in, out});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(fault), run.err.constData());
    QVERIFY(run.err.startsWith("ordelin-tool: "));
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY(run.err.endsWith('\n'));
    QVERIFY(!QFile::exists(out));
}

void TestOrdelinTool::unreadableAndUnwritableFiles_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("err");
    const QString missing = path("missing.lev");
    const QString noFolder = path("no-folder/out.json");
    QTest::newRow("missing level")
        << QStringList{"info", missing} << ("Cannot open file " + missing.toUtf8());
    QTest::newRow("missing json") << QStringList{"import", path("missing.json"), path("x.lev")}
                                  << ("Cannot open file " + path("missing.json").toUtf8());
    QTest::newRow("malformed level") << QStringList{"info", fixture("level_count_too_large.lev")}
                                     << QByteArray("Cannot read level file");
    QTest::newRow("short catalogue")
        << QStringList{"export", fixture("catalogue_short.lbj"), path("c.json")}
        << QByteArray("Cannot read object catalogue");
    QTest::newRow("export to no folder")
        << QStringList{"export", fixture("level_zero_metrics.lev"), noFolder}
        << ("Cannot create file " + noFolder.toUtf8());
    QTest::newRow("resave to no folder")
        << QStringList{"resave", fixture("level_zero_metrics.lev"), path("no-folder/a.lev")}
        << ("Cannot create file " + path("no-folder/a.lev").toUtf8());
}

void TestOrdelinTool::unreadableAndUnwritableFiles()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, err);
    const TRun run = runTool(args);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.startsWith("ordelin-tool: " + err), run.err.constData());
    QVERIFY(run.out.isEmpty());
    // c.json is the output named by the short catalogue row; the failed export must not leave it
    // behind.
    QVERIFY(!QFile::exists(path("c.json")));
}

void TestOrdelinTool::fullDiskKeepsThePreviousFile_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("limit");
    // limit is RLIMIT_FSIZE in bytes: 0 lets nothing be written, and 4096 lets a first page
    // through but not the whole 9,408-byte file.
    QTest::newRow("resave, nothing fits") << "resave" << 0;
    QTest::newRow("resave, one page of 9,408 bytes") << "resave" << 4096;
    QTest::newRow("import, one page") << "import" << 4096;
    QTest::newRow("export, one page") << "export" << 4096;
}

void TestOrdelinTool::fullDiskKeepsThePreviousFile()
{
    QFETCH(QString, command);
    QFETCH(int, limit);
    QTemporaryDir dir;
    // 296 + 40 x 225 cells + 7 records: 9,408 bytes.
    const QString source = dir.filePath("source.lev");
    const QString json = dir.filePath("source.json");
    // Both fixed flags are set, so the 40 x 225 size stands although only one row of one cell is
    // given; the seven empty objects become default records.
    QByteArray rows = R"({"header": {"fixedWidth": 1, "fixedHeight": 1, "width": 40, "height": 225},
                         "rows": [[1]], "objects": [{}, {}, {}, {}, {}, {}, {}]})";
    writeBytes(json, rows);
    QCOMPARE(runTool({"import", json, source}).exitCode, 0);
    QCOMPARE(fileBytes(source).size(), 9408);
    const QString target = dir.filePath(command == "export" ? "target.json" : "target.lev");
    // A target with known content: the failed write must leave it exactly as it was.
    writeBytes(target, "previous");

    // import reads the JSON itself; resave and export read the level built from it.
    const QStringList args = command == "import" ? QStringList{"import", json, target}
                                                 : QStringList{command, source, target};
    const TRun run = runTool(args, {rlim_t(limit), TOutput::Pipe, {}});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(QString::fromUtf8(run.err),
             "ordelin-tool: Cannot write file " + target + ": File too large\n");
    QCOMPARE(fileBytes(target), QByteArray("previous"));
    // Exactly three files remain, hidden ones included (source.json, source.lev, target), so the
    // failed write left no temporary file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

void TestOrdelinTool::namesThatAreNotUtf8SurviveExportAndImport_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArray>("names"); // the record's name fields as exported
    // "Плитки.bmp" and "Дверь" as the original program wrote them, in Windows-1251.
    const QByteArray tiles("\xcf\xeb\xe8\xf2\xea\xe8.bmp");
    const QByteArray door("\xc4\xe2\xe5\xf0\xfc");
    // The tile name is not valid UTF-8 and is exported as a hex object; the object file name is
    // valid UTF-8 and is exported as a plain string.
    QTest::newRow("level") << levelNamed(tiles, "ключи.lbj") << "lev"
                           << QByteArray(R"({"tileBitmapFile": {"hex": "cfebe8f2eae82e626d70"},
                                             "objectFile": "ключи.lbj"})");
    QTest::newRow("catalogue") << catalogueNamed(door, "d\xfc.bmp") << "lbj"
                               << QByteArray(R"({"name": {"hex": "c4e2e5f0fc"},
                                                 "bitmapFile": {"hex": "64fc2e626d70"}})");
}

// The exported record must hold the expected name fields, and importing that JSON must give back
// the original file byte for byte.
void TestOrdelinTool::namesThatAreNotUtf8SurviveExportAndImport()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, extension);
    QFETCH(QByteArray, names);
    const QString original = path("cp1251." + extension);
    const QString json = path("cp1251-" + extension + ".json");
    const QString back = path("back." + extension);
    writeBytes(original, file);

    QCOMPARE(runTool({"export", original, json}).exitCode, 0);
    const QJsonObject exported = jsonOf(fileBytes(json));
    const QJsonObject record = extension == "lev" ? exported["header"].toObject()
                                                  : exported["entries"].toArray().at(0).toObject();
    const QJsonObject expected = jsonOf(names);
    QVERIFY(!expected.isEmpty());
    // Only the listed keys are compared; the record's other fields are not checked.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(record[it.key()], it.value());
    const TRun imported = runTool({"import", json, back});
    QVERIFY2(imported.exitCode == 0, imported.err.constData());
    QCOMPARE(fileBytes(back), file);
}

void TestOrdelinTool::fileNamesAreTakenAsBytes()
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    const QByteArray level = levelNamed("t.bmp", "o.lbj");
    // "é.lev" in Latin-1: the byte 0xE9 alone is no UTF-8.
    const QByteArray in = folder + "\xe9.lev";
    {
        // Created with open on the byte name itself, not through a QString.
        const int fd = ::open(in.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, level.constData(), std::size_t(level.size())), ssize_t(level.size()));
        ::close(fd);
    }

    // runToolWithBytes passes the names unchanged as the child's arguments.
    const TRun info = runToolWithBytes({"info", in});
    QVERIFY2(info.exitCode == 0, info.err.constData());
    QVERIFY(info.out.contains(R"("tileBitmapFile": "t.bmp")"));
    QCOMPARE(runToolWithBytes({"resave", in, folder + "\xe9\xe8.lev"}).exitCode, 0);
    QCOMPARE(runToolWithBytes({"export", in, folder + "\xe9.json"}).exitCode, 0);
    QCOMPARE(runToolWithBytes({"import", folder + "\xe9.json", folder + "\xe8.lev"}).exitCode, 0);
    // The map's objects take their sizes from the level's catalogue, an empty one here.
    writeBytes(dir.filePath("o.lbj"), QByteArray(2, '\0'));
    // Both map commands run with the temporary folder as working folder, where o.lbj has just been
    // written.
    const TRunOptions inFolder{RLIM_INFINITY, TOutput::Pipe, folder};
    const TRun exported = runToolWithBytes({"export-tmx", in, folder + "\xff.tmx"}, inFolder);
    QVERIFY2(exported.exitCode == 0, exported.err.constData());
    const TRun imported =
        runToolWithBytes({"import-tmx", folder + "\xff.tmx", folder + "\xfd.lev"}, inFolder);
    QVERIFY2(imported.exitCode == 0, imported.err.constData());

    // Seven names: the input, the five outputs and the catalogue; any stray file would break the
    // comparison.
    QList<QByteArray> expected{"\xe8.lev", "\xe9.json", "\xe9.lev", "\xe9\xe8.lev",
                               "\xfd.lev", "\xff.tmx",  "o.lbj"};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(namesIn(dir.path()), expected);
    // Resave, the JSON round trip and the map round trip must each give the level back byte for
    // byte.
    QCOMPARE(bytesAt(folder + "\xe9\xe8.lev"), level);
    QCOMPARE(bytesAt(folder + "\xe8.lev"), level);
    QCOMPARE(bytesAt(folder + "\xfd.lev"), level);
    // QTemporaryDir names its files as text and could not remove these.
    for (const QByteArray& name : namesIn(dir.path()))
        ::unlink((folder + name).constData());
}

void TestOrdelinTool::importKeepsToTheObjectLimit()
{
    // Empty records, objects at 0 of type 0: the shortest JSON of that many objects.
    auto objects = [](int count) {
        QByteArray json = R"({"objects": [)";
        // Three bytes for each ",{}" plus room for the brackets.
        json.reserve(3 * qsizetype(count) + 16);
        for (int i = 0; i < count; ++i)
            json += i ? ",{}" : "{}";
        return json + "]}";
    };
    QTemporaryDir dir;
    const QString in = dir.filePath("objects.json");
    const QString out = dir.filePath("objects.lev");
    // 1048576 objects, the most a level may hold according to the error below.
    writeBytes(in, objects(1048576));
    const TRun full = runTool({"import", in, out});
    QVERIFY2(full.exitCode == 0, full.err.constData());
    const QByteArray level = fileBytes(out);
    // 296 header bytes, the 2 x 2 map a level gets without rows, and 16 bytes per object: 300 +
    // 16,777,216 = 16,777,516.
    QCOMPARE(level.size(), 296 + 2 * 2 + 1048576 * 16);
    // The object count is the int32 at offset 32.
    QCOMPARE(qFromLittleEndian<std::int32_t>(level.constData() + 32), 1048576);
    // What import writes, the reader takes.
    const TRun resave = runTool({"resave", out, dir.filePath("again.lev")});
    QVERIFY2(resave.exitCode == 0, resave.err.constData());
    QCOMPARE(fileBytes(dir.filePath("again.lev")), level);

    // One object more than the limit, written over the same input file.
    writeBytes(in, objects(1048577));
    const TRun over = runTool({"import", in, out});
    QCOMPARE(over.exitCode, 1);
    QCOMPARE(QString::fromUtf8(over.err),
             "ordelin-tool: " + in +
                 " does not fit the schema: objects: more than the 1048576 objects a level may "
                 "hold\n");
    // The refused import leaves the earlier level unchanged, and the listing shows no other file
    // was made.
    QCOMPARE(fileBytes(out), level);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"again.lev", "objects.json", "objects.lev"}));
}

void TestOrdelinTool::specialFilesAreRefused()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.lev");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    writeBytes(dir.filePath("in.json"), "{}");
    // A FIFO nobody writes to: opening it to read would wait for ever, to write replace it.
    const TRun read = runTool({"info", fifo});
    QCOMPARE(read.exitCode, 1);
    QCOMPARE(QString::fromUtf8(read.err),
             "ordelin-tool: Cannot open file " + fifo + ": it is not a regular file\n");
    const TRun written = runTool({"import", dir.filePath("in.json"), fifo});
    QCOMPARE(written.exitCode, 1);
    QCOMPARE(QString::fromUtf8(written.err),
             "ordelin-tool: Cannot create file " + fifo + ": it is not a regular file\n");
    const TRun zero = runTool({"export", "/dev/zero", dir.filePath("x.json")});
    QCOMPARE(zero.exitCode, 2); // not a .lev name; a link with one is refused like the FIFO
    // A symbolic link with a .lbj name to /dev/zero is refused like the FIFO: the check applies to
    // what the link points to.
    QVERIFY(QFile::link("/dev/zero", dir.filePath("zero.lbj")));
    const TRun link = runTool({"info", dir.filePath("zero.lbj")});
    QCOMPARE(link.exitCode, 1);
    QVERIFY(link.err.endsWith(": it is not a regular file\n"));
    // The FIFO is still there and still not a regular file, so the refused import did not replace
    // it.
    QCOMPARE(QFileInfo(fifo).isFile(), false);
}

void TestOrdelinTool::hugeObjectCountIsOneLine()
{
    // A sparse file as long as its header's 2^31 - 1 records need: 32 GiB, none of it on disk.
    QTemporaryDir dir;
    const QString name = dir.filePath("huge.lev");
    QByteArray header(296, '\0');
    // The object count at 32 is INT32_MAX; truncate stretches the file to 296 + 2,147,483,647 x 16
    // = 34,359,738,648 bytes, so the refusal comes from the count, not from a short file, and
    // qint64 keeps the product from overflowing.
    qToLittleEndian<std::int32_t>(INT32_MAX, header.data() + 32);
    writeBytes(name, header);
    QCOMPARE(::truncate(QFile::encodeName(name).constData(), 296 + qint64(INT32_MAX) * 16), 0);
    const TRun run = runTool({"info", name});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(QString::fromUtf8(run.err), "ordelin-tool: Cannot read level file " + name +
                                             ": its object count 2147483647 is more than the "
                                             "1048576 a level may hold\n");
}

void TestOrdelinTool::outOfMemoryIsOneLine_data()
{
    // Memory runs out while the level is read, while its JSON is built, and while the JSON
    // built so far is freed again.
    QTest::addColumn<QString>("command");
    // mebibytes caps the child's RLIMIT_DATA.
    QTest::addColumn<int>("mebibytes");
    QTest::newRow("info, 32 MiB") << "info" << 32;
    QTest::newRow("info, 128 MiB") << "info" << 128;
    QTest::newRow("export, 256 MiB") << "export" << 256;
}

void TestOrdelinTool::outOfMemoryIsOneLine()
{
    QFETCH(QString, command);
    QFETCH(int, mebibytes);
    // As many objects as a level may hold, in a sparse file: every record reads as zeros.
    QTemporaryDir dir;
    const QString name = dir.filePath("many.lev");
    QByteArray header(296, '\0');
    // The same header values as the file importFillsWhatIsMissing expects, plus the largest object
    // count, 1,048,576, at 32.
    for (const auto& [offset, value] :
         {std::pair{12, 16}, {16, 16}, {20, 4}, {24, 2}, {28, 2}, {32, 1048576}})
        qToLittleEndian<std::int32_t>(value, header.data() + offset);
    writeBytes(name, header);
    // 296 + 16,777,216 + 4 = 16,777,516 bytes, the same length as the largest level that
    // importKeepsToTheObjectLimit writes.
    QCOMPARE(::truncate(QFile::encodeName(name).constData(), 296 + 1048576 * 16 + 4), 0);
    QStringList args{command, name};
    if (command == "export")
        args.append(dir.filePath("many.json"));
    TRunOptions options;
    // Shifting by 20 turns mebibytes into bytes: 32 becomes 33,554,432.
    options.dataLimit = rlim_t(mebibytes) << 20;
    const TRun run = runTool(args, options);
    QCOMPARE(run.err, QByteArray("ordelin-tool: not enough memory\n"));
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    // Only the input remains, so export leaves no partial many.json.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"many.lev"});
}

void TestOrdelinTool::unwritableOutputIsAnError_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("output");
    QTest::addColumn<QByteArray>("reason");
    const QStringList info{"info", fixture("level_carried_bytes.lev")};
    QTest::newRow("info to /dev/full")
        << info << int(TOutput::Full) << QByteArray("No space left on device");
    QTest::newRow("info, output closed")
        << info << int(TOutput::Closed) << QByteArray("Bad file descriptor");
    QTest::newRow("help to /dev/full")
        << QStringList{"--help"} << int(TOutput::Full) << QByteArray("No space left on device");
}

void TestOrdelinTool::unwritableOutputIsAnError()
{
    QFETCH(QStringList, args);
    QFETCH(int, output);
    QFETCH(QByteArray, reason);
    // The output mode is kept in the data table as an int and cast back here.
    const TRun run = runTool(args, {RLIM_INFINITY, TOutput(output), {}});
    QCOMPARE(run.exitCode, 1);
    // The reason is the system's text for the write error, after a fixed prefix.
    QCOMPARE(run.err, "ordelin-tool: Cannot write to standard output: " + reason + "\n");
}

void TestOrdelinTool::doubleDashEndsTheOptions()
{
    QTemporaryDir dir;
    QVERIFY(QFile::copy(fixture("level_zero_metrics.lev"), dir.filePath("-level.lev")));
    const QByteArray folder = QFile::encodeName(dir.path());
    // Without --, a name starting with - is taken as an option and refused as a usage error.
    const TRun option =
        runToolWithBytes({"info", "-level.lev"}, {RLIM_INFINITY, TOutput::Pipe, folder});
    QCOMPARE(option.exitCode, 2);
    QVERIFY(option.err.startsWith("ordelin-tool: unknown option -level.lev"));
    const TRun info =
        runToolWithBytes({"info", "--", "-level.lev"}, {RLIM_INFINITY, TOutput::Pipe, folder});
    QVERIFY2(info.exitCode == 0, info.err.constData());
    QVERIFY(info.out.contains("\"header\""));
    // A -- before the command ends option parsing for the whole line, so --help.lev is an output
    // name and not a request for help.
    const TRun resave = runToolWithBytes({"--", "resave", "-level.lev", "--help.lev"},
                                         {RLIM_INFINITY, TOutput::Pipe, folder});
    QCOMPARE(resave.exitCode, 0);
    QCOMPARE(fileBytes(dir.filePath("--help.lev")), fileBytes(dir.filePath("-level.lev")));
}

QTEST_GUILESS_MAIN(TestOrdelinTool)
#include "tst_OrdelinTool.moc"
