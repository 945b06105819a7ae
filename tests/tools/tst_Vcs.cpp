// ordelin-tool diff, text, merge and git-setup, run as a user runs them, and through real git.
#include "LevelDiff.h"
#include "LevelFile.h"
#include "ObjectCatalogue.h"
#include "SafeSaveFile.h"
#include "ToolRun.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {

using Edit = std::function<void(TLevelDocument&)>;

// 64 x 48 cells of a pattern, with objects.
void makeLevel(TLevelDocument& doc, const Edit& edit = {})
{
    // The document is reset on every call, so makeLevel always starts from the same empty state.
    doc.Reset(16, 16, 4);
    // Each cell holds 1 + (x + y) % 5, cycling 1 to 5 along the diagonals. For example (0,0) is 1,
    // (1,1) is 3, and row 47 starts with 3, as the text test expects.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            doc.SetCell(x, y, std::uint8_t(1 + (x + y) % 5));
    doc.setTileBitmapFileName(QStringLiteral("tiles.bmp"));
    doc.setObjectFileName(QStringLiteral("objects.lbj"));
    // Object i has type i % 3, param i, and sits at 100·i,50. Object 2 is thus type 2 param 2 at
    // 200,50, and object 5 is type 2 param 5 at 500,50.
    for (int i = 0; i < 6; ++i)
        doc.AppendObject({i % 3, i, 100 * i, 50});
    // The edit runs on top of the base level, so every variant differs from the base only by what
    // it changes. An empty Edit leaves the base as it is.
    if (edit)
        edit(doc);
}

void writeLevel(const TLevelDocument& doc, const QString& name)
{
    // The level bytes, written with the document's own tile metrics, go to name through the save
    // file's commit.
    TSafeSaveFile file(name);
    WriteLevelData(doc, doc.tileMetrics(), file);
    file.commit();
}

// Two calls with equal edits give byte-equal files, which the "same" diff case relies on.
void writeLevel(const QString& name, const Edit& edit = {})
{
    TLevelDocument doc;
    makeLevel(doc, edit);
    writeLevel(doc, name);
}

// Returns false only when the file cannot be opened. Errors thrown by ReadLevel reach the caller.
bool readLevel(const QString& name, TLevelDocument& doc)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Reset to the same state as makeLevel, so the levels read back compare with ones built in
    // memory.
    doc.Reset(16, 16, 4);
    ReadLevel(file, doc);
    return true;
}

Edit paint(int x, int y, int w, int h, int tile)
{
    // Captured by value, so the Edit remains valid after paint returns. paint(3, 4, 2, 1, 9) sets
    // cells (3,4) and (4,4) to 9.
    return [=](TLevelDocument& d) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                d.SetCell(i, j, std::uint8_t(tile));
    };
}

Edit move(int index, int x, int y)
{
    // Only X and Y change, so type and param are kept. move(2, 0, 0) shows in the diff as "type 2
    // param 2 at 200,50 -> 0,0".
    return [=](TLevelDocument& d) {
        TLevelObject o = d.ObjectAt(index);
        o.X = x;
        o.Y = y;
        d.ReplaceObject(index, o);
    };
}

Edit all(QList<Edit> edits)
{
    // Edits run in list order, so where two overlap the later one wins.
    return [=](TLevelDocument& d) {
        for (const Edit& e : edits)
            e(d);
    };
}

// A repository of its own, with no set-up of the machine's or the user's in the way.
class TRepository
{
public:
    // Git is cut off from global and system config, paging and the locale. GIT_DIR and
    // GIT_WORK_TREE are removed as well, since either would point git away from this folder.
    TRepository()
    {
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QStringLiteral("/dev/null"));
        m_env.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
        m_env.insert(QStringLiteral("GIT_PAGER"), QStringLiteral("cat"));
        // The C locale keeps git's messages in English, so a merge can be checked for the word
        // "CONFLICT".
        m_env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        m_env.remove(QStringLiteral("GIT_DIR"));
        m_env.remove(QStringLiteral("GIT_WORK_TREE"));
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    TToolRun git(const QStringList& args) const
    {
        // Identity, branch name and signing are passed on each command, so commit works with no
        // config file and "main" exists to check out.
        return run(QStringLiteral("git"),
                   QStringList{"-c", "user.name=Level Designer", "-c",
                               "user.email=designer@example.org", "-c", "init.defaultBranch=main",
                               "-c", "commit.gpgsign=false"} +
                       args);
    }
    TToolRun shell(const QString& command) const
    {
        // Used for the whole command lines git-setup prints, which need the shell to handle their
        // quoting.
        return run(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    }
    void commit(const QString& message) const
    {
        // "-A" also stages deletions and the .gitattributes file written by setUp.
        QCOMPARE(git({"add", "-A"}).exitCode, 0);
        const TToolRun done = git({"commit", "-q", "-m", message});
        QVERIFY2(done.exitCode == 0, done.err.constData());
    }

private:
    // Waits up to 120 seconds. A timeout or a crash returns a default TToolRun with no output.
    TToolRun run(const QString& program, const QStringList& args) const
    {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.setWorkingDirectory(m_dir.path());
        process.start(program, args);
        TToolRun result;
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
            return result;
        result.exitCode = process.exitCode();
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

    // Created on construction and removed together with the object, so each repository starts
    // empty.
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
};

// A repository set up by the lines git-setup prints: those for .gitattributes go there, the git
// config commands are run as given.
void setUp(const TRepository& repo)
{
    // init comes first so that the config commands printed below run inside a repository.
    QCOMPARE(repo.git({"init", "-q"}).exitCode, 0);
    const TToolRun setup = runTool({"git-setup"});
    QCOMPARE(setup.exitCode, 0);
    QByteArray attributes;
    int commands = 0;
    // Blank lines and '#' lines are skipped, "git config" lines are run in the repository, and
    // every other line is gathered for .gitattributes.
    for (const QByteArray& line : setup.out.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith("git config ")) {
            const TToolRun done = repo.shell(QString::fromUtf8(line));
            QVERIFY2(done.exitCode == 0, done.err.constData());
            ++commands;
        } else {
            attributes += line + '\n';
        }
    }
    // Exactly three config commands are expected.
    QCOMPARE(commands, 3);
    QVERIFY(attributes.contains("*.lev diff=ordelin merge=ordelin"));
    QVERIFY(attributes.contains("*.lbj diff=ordelin"));
    QVERIFY(writeFileBytes(repo.path(".gitattributes"), attributes));
}

// The + and - lines of a git patch, without the file header lines.
QList<QByteArray> patchLines(const QByteArray& patch)
{
    QList<QByteArray> lines;
    // The "+++" and "---" file headers are dropped. So is a content line whose own text begins
    // with "++" or "--".
    for (const QByteArray& line : patch.split('\n'))
        if ((line.startsWith('+') || line.startsWith('-')) && !line.startsWith("+++") &&
            !line.startsWith("---"))
            lines.append(line);
    return lines;
}

} // namespace

// Lets Edit be held in a QVariant.
Q_DECLARE_METATYPE(Edit)

class VcsToolTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void diffStatuses_data();
    void diffStatuses();
    void diffJson();
    void diffPicture();
    void textOfLevelsAndCatalogues();
    void mergeWritesConflictsBeside();
    void gitMergesDifferentCorners();
    void gitMarksAConflict();
    void gitDiffShowsOneLinePerCell();
};

void VcsToolTest::diffStatuses_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    // The columns are arguments, exit status, exact standard output, and a piece of standard error
    // (empty meaning stderr must be empty). Status 0 means same, 1 different, 2 trouble.
    QTest::newRow("same") << QStringList{"a.lev", "copy.lev"} << 0 << QByteArray() << QByteArray();
    // a has 1 at cells (3,4) and (4,4) where b has 9, which gives one 2x1 region. Object 2 keeps
    // its index while moving from 200,50 to 0,0.
    QTest::newRow("different") << QStringList{"a.lev", "b.lev"} << 1
                               << QByteArray(
                                      "cells 3,4 2x1: 1 -> 9\n"
                                      "moved object 2 -> 2: type 2 param 2 at 200,50 -> 0,0\n")
                               << QByteArray();
    QTest::newRow("no such file") << QStringList{"a.lev", "none.lev"} << 2 << QByteArray()
                                  << QByteArray("ordelin-tool: Cannot open file none.lev\n");
    QTest::newRow("a folder") << QStringList{"folder.lev", "a.lev"} << 2 << QByteArray()
                              << QByteArray("not a regular file");
    // short.lev holds 100 zero bytes, so a level header is longer than that.
    QTest::newRow("too short") << QStringList{"a.lev", "short.lev"} << 2 << QByteArray()
                               << QByteArray("shorter than a level header");
    QTest::newRow("one name") << QStringList{"a.lev"} << 2 << QByteArray()
                              << QByteArray("diff takes 2 file names");
    QTest::newRow("unknown option") << QStringList{"--fast", "a.lev", "b.lev"} << 2 << QByteArray()
                                    << QByteArray("unknown option of diff --fast");
}

void VcsToolTest::diffStatuses()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    // Every row gets the same folder of files, and only the arguments differ.
    QTemporaryDir dir;
    writeLevel(dir.filePath("a.lev"), paint(3, 4, 2, 1, 1));
    writeLevel(dir.filePath("copy.lev"), paint(3, 4, 2, 1, 1));
    writeLevel(dir.filePath("b.lev"), all({paint(3, 4, 2, 1, 9), move(2, 0, 0)}));
    QVERIFY(QDir(dir.path()).mkdir("folder.lev"));
    QVERIFY(writeFileBytes(dir.filePath("short.lev"), QByteArray(100, '\0')));
    const TToolRun run = runTool(QStringList{"diff"} + args, dir.path());
    QCOMPARE(run.exitCode, status);
    QCOMPARE(run.out, out);
    // An empty expectation is compared exactly, so any stray message fails the row.
    if (err.isEmpty())
        QCOMPARE(run.err, err);
    else
        QVERIFY2(run.err.contains(err), run.err.constData());
}

void VcsToolTest::diffJson()
{
    QTemporaryDir dir;
    writeLevel(dir.filePath("a.lev"));
    // b paints the 2x2 corner with 7, clears cell (5,5), renames the object file and deletes
    // object 0.
    writeLevel(dir.filePath("b.lev"),
               all({paint(0, 0, 2, 2, 7), [](TLevelDocument& d) { d.SetCell(5, 5, 0); },
                    [](TLevelDocument& d) { d.setObjectFileName("other.lbj"); },
                    [](TLevelDocument& d) { d.DeleteObject(0); }}));
    const TToolRun run = runTool({"diff", "--json", "a.lev", "b.lev"}, dir.path());
    QCOMPARE(run.exitCode, 1);
    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(run.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // The default of true makes a missing "same" key fail.
    QCOMPARE(json["same"].toBool(true), false);
    const QJsonArray header = json["header"].toArray();
    QCOMPARE(header.size(), 2);
    QCOMPARE(header[0].toObject()["field"].toString(), "objectCount");
    // Deleting one of six objects leaves 5.
    QCOMPARE(header[0].toObject()["new"].toInt(), 5);
    QCOMPARE(header[1].toObject()["field"].toString(), "objectFile");
    QCOMPARE(header[1].toObject()["new"].toString(), "other.lbj");
    const QJsonArray cells = json["cells"].toArray();
    // The square comes before cell (5,5).
    QCOMPARE(cells.size(), 2);
    // Cell (1,1) held 3 and (0,0) 1: the square is mixed.
    const QJsonObject square = cells[0].toObject();
    QCOMPARE(square["width"].toInt(), 2);
    // Four changed cells, all four listed.
    QCOMPARE(square["changed"].toInt(), 4);
    QCOMPARE(square["cells"].toArray().size(), 4);
    // Cells are listed row by row, which puts (1,1) last.
    QCOMPARE(square["cells"].toArray()[3].toObject()["old"].toInt(), 3);
    // Cell (5,5) held 1 + 10 % 5 = 1 and now holds 0. It is a single cell, so it gets one old/new
    // pair.
    QCOMPARE(cells[1].toObject()["new"].toInt(), 0);
    const QJsonArray objects = json["objects"].toArray();
    // Only the deletion is reported; the other five objects shifting down an index do not count as
    // moves.
    QCOMPARE(objects.size(), 1);
    QCOMPARE(objects[0].toObject()["change"].toString(), "removed");
    QCOMPARE(objects[0].toObject()["oldIndex"].toInt(), 0);
    QCOMPARE(objects[0].toObject()["old"].toObject()["x"].toInt(), 0);
    // The same levels: an empty diff.
    const TToolRun same = runTool({"diff", "--json", "a.lev", "a.lev"}, dir.path());
    QCOMPARE(same.exitCode, 0);
    QCOMPARE(QJsonDocument::fromJson(same.out).object()["same"].toBool(), true);
}

void VcsToolTest::diffPicture()
{
    QTemporaryDir dir;
    // x·4 reaches at most 252 and y/4 at most 255 for y up to 1023, so each channel stays within 0
    // to 255 and the tiles differ from one another.
    QImage tiles(64, 64 * 16, QImage::Format_RGB32);
    for (int y = 0; y < tiles.height(); ++y)
        for (int x = 0; x < tiles.width(); ++x)
            tiles.setPixel(x, y, qRgb(x * 4, y / 4, 128));
    QVERIFY(tiles.save(dir.filePath("tiles.bmp"), "BMP"));
    // An empty catalogue gives every frame the 16-pixel default.
    TObjectCatalogue().Save(dir.filePath("objects.lbj"));
    writeLevel(dir.filePath("a.lev"));
    // Cells 3..4 of row 4 painted, object 2 moved to 0,0 and object 5 (at 500,50) removed.
    writeLevel(dir.filePath("b.lev"), all({paint(3, 4, 2, 1, 9), move(2, 0, 0),
                                           [](TLevelDocument& d) { d.DeleteObject(5); }}));
    const TToolRun diff = runTool({"diff", "--png", "diff.png", "a.lev", "b.lev"}, dir.path());
    QCOMPARE(diff.exitCode, 1);
    QCOMPARE(runTool({"render", "b.lev", "b.png"}, dir.path()).exitCode, 0);
    const QImage picture(dir.filePath("diff.png")), plain(dir.filePath("b.png"));
    // 64 by 48 cells of 16 pixels each give 1024 x 768.
    QCOMPARE(picture.size(), QSize(64 * 16, 48 * 16));
    QCOMPARE(picture.size(), plain.size());
    // The painted cells are tinted; a cell beside them is as render draws it.
    QVERIFY(picture.pixel(3 * 16 + 8, 4 * 16 + 8) != plain.pixel(3 * 16 + 8, 4 * 16 + 8));
    QVERIFY(picture.pixel(4 * 16 + 8, 4 * 16 + 8) != plain.pixel(4 * 16 + 8, 4 * 16 + 8));
    QCOMPARE(picture.pixel(5 * 16 + 8, 4 * 16 + 8), plain.pixel(5 * 16 + 8, 4 * 16 + 8));
    QCOMPARE(picture.pixel(30 * 16 + 8, 30 * 16 + 8), plain.pixel(30 * 16 + 8, 30 * 16 + 8));
    // The moved object is framed where it now is, the removed one where it was; the object that
    // stayed (object 1 at 100,50) is not.
    QVERIFY(picture.pixel(1, 8) != plain.pixel(1, 8));
    // The removed frame is dashed, so either of two adjacent pixels on its left edge may fall in a
    // gap.
    QVERIFY(picture.pixel(501, 50 + 1) != plain.pixel(501, 50 + 1) ||
            picture.pixel(501, 50 + 2) != plain.pixel(501, 50 + 2));
    QCOMPARE(picture.pixel(101, 58), plain.pixel(101, 58));
    // A picture that cannot be drawn is trouble, and nothing is printed.
    QVERIFY(QFile::remove(dir.filePath("tiles.bmp")));
    const TToolRun trouble = runTool({"diff", "--png", "x.png", "a.lev", "b.lev"}, dir.path());
    QCOMPARE(trouble.exitCode, 2);
    QCOMPARE(trouble.out, QByteArray());
    QVERIFY(!QFile::exists(dir.filePath("x.png")));
}

void VcsToolTest::textOfLevelsAndCatalogues()
{
    QTemporaryDir dir;
    writeLevel(dir.filePath("a.lev"));
    const TToolRun level = runTool({"text", "a.lev"}, dir.path());
    QCOMPARE(level.exitCode, 0);
    const QList<QByteArray> lines = level.out.split('\n');
    QCOMPARE(lines.first(), "ordelin level");
    QVERIFY(lines.contains("width 64"));
    QVERIFY(
        lines.contains("row 47: 3 4 5 1 2 3 4 5 1 2 3 4 5 1 2 3 4 5 1 2 3 4 5 1 2 3 4 5 1 2 3 4 "
                       "5 1 2 3 4 5 1 2 3 4 5 1 2 3 4 5 1 2 3 4 5 1 2 3 4 5 1 2 3 4 5 1"));
    // Object 5 is listed with the type, param and position it was built with.
    QVERIFY(lines.contains("object type 2 param 5 at 500,50"));

    TObjectCatalogue catalogue;
    TObjectInfo info;
    info.Type = 4;
    SetFieldText(info.Name, sizeof info.Name, "Gem");
    info.Width = info.Height = 8;
    catalogue.appendEntry(info);
    catalogue.Save(dir.filePath("objects.lbj"));
    const TToolRun text = runTool({"text", "objects.lbj"}, dir.path());
    QCOMPARE(text.exitCode, 0);
    // The fields left unset show as param 0 and an empty picture name.
    QCOMPARE(text.out, "ordelin catalogue\ntype 4 name \"Gem\" param 0 size 8x8 picture \"\"\n");

    // A missing .lev gives 1, while a .txt name gives 2 without existing, so the kind of name is
    // judged before any file is looked for.
    QCOMPARE(runTool({"text", "none.lev"}, dir.path()).exitCode, 1);
    QCOMPARE(runTool({"text", "a.txt"}, dir.path()).exitCode, 2);
}

void VcsToolTest::mergeWritesConflictsBeside()
{
    QTemporaryDir dir;
    writeLevel(dir.filePath("base.lev"));
    // Both sides change cell (0,0) and object 1 differently, so every change conflicts.
    writeLevel(dir.filePath("ours.lev"), all({paint(0, 0, 1, 1, 9), move(1, 7, 7)}));
    writeLevel(dir.filePath("theirs.lev"), all({paint(0, 0, 1, 1, 8), move(1, 9, 9)}));
    const QByteArray oursBefore = fileBytes(dir.filePath("ours.lev"));
    const TToolRun run =
        runTool({"merge", "base.lev", "ours.lev", "theirs.lev", "-o", "out.lev"}, dir.path());
    QCOMPARE(run.exitCode, 1);
    const QByteArray expected =
        "cells 0,0 1x1: 1 of 1 changed differently on both sides (ours kept)\n"
        "object 1 (type 1 param 1 at 100,50): ours type 1 param 1 at 7,7; theirs type 1 param 1 "
        "at 9,9 (ours kept)\n";
    QCOMPARE(fileBytes(dir.filePath("out.lev.conflicts.txt")), expected);
    QVERIFY(run.err.contains("ordelin-tool: conflict: cells 0,0 1x1"));
    // Ours is kept whole: the result has ours' bytes, and ours' file is left alone.
    QCOMPARE(fileBytes(dir.filePath("out.lev")), oursBefore);
    QCOMPARE(fileBytes(dir.filePath("ours.lev")), oursBefore);
    // Trouble is 2, and nothing is written.
    const TToolRun trouble = runTool({"merge", "base.lev", "ours.lev", "none.lev"}, dir.path());
    QCOMPARE(trouble.exitCode, 2);
    QCOMPARE(fileBytes(dir.filePath("ours.lev")), oursBefore);
}

void VcsToolTest::gitMergesDifferentCorners()
{
    TRepository repo;
    setUp(repo);
    writeLevel(repo.path("level.lev"));
    repo.commit("A level");
    QCOMPARE(repo.git({"branch", "other"}).exitCode, 0);
    // Ours: the top-left corner and object 1; theirs: the bottom-right corner and object 4.
    const Edit ours = all({paint(0, 0, 5, 4, 11), move(1, 16, 16)});
    // 55+9 = 64 and 40+8 = 48, so theirs reaches the bottom-right corner exactly, and the two
    // areas share no cell.
    const Edit theirs = all({paint(55, 40, 9, 8, 12), move(4, 320, 320)});
    writeLevel(repo.path("level.lev"), ours);
    repo.commit("Top left");
    QCOMPARE(repo.git({"checkout", "-q", "other"}).exitCode, 0);
    writeLevel(repo.path("level.lev"), theirs);
    repo.commit("Bottom right");
    QCOMPARE(repo.git({"checkout", "-q", "main"}).exitCode, 0);

    const TToolRun merge = repo.git({"merge", "--no-edit", "other"});
    QVERIFY2(merge.exitCode == 0, merge.out + merge.err);
    // No unmerged index entries means git took the driver's result as clean.
    QCOMPARE(repo.git({"ls-files", "-u"}).out, QByteArray());
    QVERIFY(!QFile::exists(repo.path("level.lev.conflicts.txt")));

    TLevelDocument merged, expected;
    QVERIFY(readLevel(repo.path("level.lev"), merged));
    // The expected level has both sides' edits on the base, so any cell lost from either side
    // fails the comparison.
    makeLevel(expected, all({ours, theirs}));
    for (int y = 0; y < MapRows; ++y)
        for (int x = 0; x < MapColumns; ++x)
            if (merged.Cell(x, y) != expected.Cell(x, y))
                QFAIL(qPrintable(QStringLiteral("cell %1,%2").arg(x).arg(y)));
    QCOMPARE(merged.ObjectListCount(), expected.ObjectListCount());
    for (int i = 0; i < expected.ObjectListCount(); ++i)
        QCOMPARE(merged.ObjectAt(i), expected.ObjectAt(i));
    QCOMPARE(merged.TileBitmapFileName(), QStringLiteral("tiles.bmp"));
}

void VcsToolTest::gitMarksAConflict()
{
    TRepository repo;
    setUp(repo);
    writeLevel(repo.path("level.lev"));
    repo.commit("A level");
    QCOMPARE(repo.git({"branch", "other"}).exitCode, 0);
    // Ours sets the square to 7 and (0,0) to 9, while theirs sets the square to 8 and (63,47) to
    // 9. Only the square clashes.
    writeLevel(repo.path("level.lev"), all({paint(10, 10, 2, 2, 7), paint(0, 0, 1, 1, 9)}));
    repo.commit("Ours");
    const QByteArray oursBytes = fileBytes(repo.path("level.lev"));
    QCOMPARE(repo.git({"checkout", "-q", "other"}).exitCode, 0);
    writeLevel(repo.path("level.lev"), all({paint(10, 10, 2, 2, 8), paint(63, 47, 1, 1, 9)}));
    repo.commit("Theirs");
    QCOMPARE(repo.git({"checkout", "-q", "main"}).exitCode, 0);

    const TToolRun merge = repo.git({"merge", "--no-edit", "other"});
    QVERIFY(merge.exitCode != 0);
    QVERIFY2(merge.out.contains("CONFLICT"), merge.out.constData());
    // The file stays unmerged in the index while the work tree holds the driver's output.
    QVERIFY(repo.git({"ls-files", "-u", "level.lev"}).out.contains("level.lev"));
    QCOMPARE(fileBytes(repo.path("level.lev.conflicts.txt")),
             "cells 10,10 2x2: 4 of 4 changed differently on both sides (ours kept)\n");
    // Ours kept where they clash; theirs' other change taken. Still a level.
    TLevelDocument merged;
    // The file still reads as a level, so it holds no text conflict markers.
    QVERIFY(readLevel(repo.path("level.lev"), merged));
    QCOMPARE(merged.Cell(10, 10), 7);
    QCOMPARE(merged.Cell(0, 0), 9);
    QCOMPARE(merged.Cell(63, 47), 9);
    // It differs from ours because theirs' corner cell was taken.
    QVERIFY(fileBytes(repo.path("level.lev")) != oursBytes);
}

void VcsToolTest::gitDiffShowsOneLinePerCell()
{
    TRepository repo;
    setUp(repo);
    writeLevel(repo.path("level.lev"));
    repo.commit("A level");
    // Base plus one cell: (20,30) held 1 + 50 % 5 = 1 and becomes 0, so only row 30 changes.
    writeLevel(repo.path("level.lev"), paint(20, 30, 1, 1, 0));
    const TToolRun diff = repo.git({"diff"});
    QCOMPARE(diff.exitCode, 0);
    QVERIFY2(!diff.out.contains("Binary"), diff.out.constData());
    const QList<QByteArray> lines = patchLines(diff.out);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith("-row 30: "), lines[0].constData());
    QVERIFY2(lines[1].startsWith("+row 30: "), lines[1].constData());
    // Cell 20 is in the middle of the row, so its 0 has a space on each side.
    QVERIFY(lines[1].contains(" 0 "));
    repo.commit("One cell");
    // An object moved, committed: git log -p shows it as one line too.
    writeLevel(repo.path("level.lev"), all({paint(20, 30, 1, 1, 0), move(3, 33, 44)}));
    repo.commit("One object");
    const TToolRun log = repo.git({"log", "-p", "-2"});
    QCOMPARE(log.exitCode, 0);
    const QList<QByteArray> changes = patchLines(log.out);
    // log lists the newest commit first, so the object line comes before the earlier row change.
    QCOMPARE(changes, (QList<QByteArray>{"-object type 0 param 3 at 300,50",
                                         "+object type 0 param 3 at 33,44", lines[0], lines[1]}));
    // A catalogue reads as text too.
    TObjectCatalogue catalogue;
    // The empty catalogue is committed first, so the diff shows only the added entry.
    catalogue.Save(repo.path("objects.lbj"));
    repo.commit("Catalogue");
    TObjectInfo info;
    info.Type = 2;
    SetFieldText(info.Name, sizeof info.Name, "Key");
    catalogue.appendEntry(info);
    catalogue.Save(repo.path("objects.lbj"));
    QCOMPARE(patchLines(repo.git({"diff"}).out),
             QList<QByteArray>{"+type 2 name \"Key\" param 0 size 0x0 picture \"\""});
}

// Runs the tests with a QCoreApplication and no GUI application.
QTEST_GUILESS_MAIN(VcsToolTest)
#include "tst_Vcs.moc"
