// The diff, the text and the merge of two full levels of 100,000 objects each, as the tool runs
// them from their files, against reading one of the levels from its file in the same run.
#include "LevelDiff.h"
#include "LevelFile.h"
#include "LevelMerge.h"
#include "LevelText.h"
#include "PairedRatio.h"
#include "SafeSaveFile.h"

#include <QTemporaryDir>
#include <cstdio>
#include <random>

namespace {

bool report(const char* what, const Figure& f, double bound)
{
    const bool met = f.ratio <= bound;
    std::printf("%-58s %9.1f us / %9.1f us = %5.2f (bound %.1f) %s\n", what, f.measured / 1e3,
                f.baseline / 1e3, f.ratio, bound, met ? "ok" : "MISSED");
    return met;
}

bool check(bool condition, const char* what)
{
    if (!condition)
        std::printf("wrong result: %s\n", what);
    return condition;
}

constexpr int ObjectCount = 100000;

// A full map of mixed tiles and 100,000 objects spread over it.
void makeBase(TLevelDocument& doc)
{
    doc.Reset(16, 16, 4);
    std::mt19937 random(7);
    {
        TCellEdit edit(doc);
        for (int y = 0; y < MapRows; ++y) {
            std::uint8_t* row = edit.row(y);
            for (int x = 0; x < MapColumns; ++x)
                row[x] = std::uint8_t(1 + ((x / 7) * 31 + (y / 5) * 17) % 200);
        }
        edit.touch(QRect(0, 0, MapColumns, MapRows));
    }
    std::vector<TLevelObject> objects;
    std::vector<int> indices;
    for (int i = 0; i < ObjectCount; ++i) {
        objects.push_back({int(random() % 40), int(random() % 1000), int(random() % 16384),
                           int(random() % 16384)});
        indices.push_back(i);
    }
    doc.InsertObjects(indices, objects);
}

// A branch's work on one half of the map: 60 rectangles painted, 400 cells dotted, 600 objects
// moved, 100 changed, 100 removed and 100 added, all of them in the half's columns.
void edit(TLevelDocument& doc, int half, unsigned seed)
{
    std::mt19937 random(seed);
    const int left = half * 512;
    for (int r = 0; r < 60; ++r) {
        const int x = left + int(random() % 490), y = int(random() % 1000);
        const int w = 1 + int(random() % 20), h = 1 + int(random() % 20);
        const auto tile = std::uint8_t(random() % 256);
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                doc.SetCell(i, j, tile);
    }
    for (int c = 0; c < 400; ++c)
        doc.SetCell(left + int(random() % 512), int(random() % 1024), std::uint8_t(random()));
    // Objects are picked by their place, in the half's pixel columns.
    std::vector<int> mine;
    for (int i = 0; i < doc.ObjectListCount(); ++i)
        if (doc.ObjectAt(i).X / 8192 == half)
            mine.push_back(i);
    std::shuffle(mine.begin(), mine.end(), random);
    for (int k = 0; k < 600; ++k) {
        TLevelObject o = doc.ObjectAt(mine[std::size_t(k)]);
        o.Y = (o.Y + 40) % 16384;
        doc.ReplaceObject(mine[std::size_t(k)], o);
    }
    for (int k = 600; k < 700; ++k) {
        TLevelObject o = doc.ObjectAt(mine[std::size_t(k)]);
        o.Param += 1;
        doc.ReplaceObject(mine[std::size_t(k)], o);
    }
    std::vector<int> removed(mine.begin() + 700, mine.begin() + 800);
    std::sort(removed.begin(), removed.end());
    doc.DeleteObjects(removed);
    for (int k = 0; k < 100; ++k)
        doc.AppendObject(
            {int(random() % 40), 0, half * 8192 + int(random() % 8192), int(random() % 16384)});
}

void save(const TLevelDocument& doc, const QString& name)
{
    TSafeSaveFile file(name);
    WriteLevelData(doc, doc.tileMetrics(), file);
    file.commit();
}

} // namespace

int main()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    bool ok = true;
    const QString baseName = dir.filePath("base.lev"), oursName = dir.filePath("ours.lev"),
                  theirsName = dir.filePath("theirs.lev"), outName = dir.filePath("out.lev");
    {
        TLevelDocument base, ours, theirs;
        makeBase(base);
        makeBase(ours);
        makeBase(theirs);
        edit(ours, 0, 11);
        edit(theirs, 1, 12);
        save(base, baseName);
        save(ours, oursName);
        save(theirs, theirsName);
    }
    const QByteArray base = baseName.toLocal8Bit(), ours = oursName.toLocal8Bit(),
                     theirs = theirsName.toLocal8Bit(), out = outName.toLocal8Bit();

    const auto readOne = [&] {
        TLevelDocument doc;
        ReadLevelFile(ours, doc);
    };
    std::size_t lines = 0;
    const auto diff = [&] {
        TLevelDocument a, b;
        ReadLevelFile(base, a);
        ReadLevelFile(ours, b);
        const std::string text = DiffText(DiffLevels(a, b));
        lines = std::size_t(std::count(text.begin(), text.end(), '\n'));
    };
    std::size_t textSize = 0;
    const auto text = [&] {
        TLevelDocument doc;
        ReadLevelFile(ours, doc);
        textSize = LevelText(doc).size();
    };
    std::size_t conflicts = 1;
    // The result is written into the save's temporary file; the commit's sync waits for the disk,
    // whatever the merge costs, and is left out of the figure (it runs once, after).
    const auto merge = [&](bool commit) {
        TLevelDocument b, o, t, result;
        ReadLevelFile(base, b);
        ReadLevelFile(ours, o);
        ReadLevelFile(theirs, t);
        conflicts = MergeLevels(b, o, t, result).conflicts.size();
        TSafeSaveFile file(out, outName);
        WriteLevelData(result, result.tileMetrics(), file);
        if (commit)
            file.commit();
    };

    const int runs = 21;
    ok &= report("diff of two levels from their files / reading one",
                 pairedRatio(
                     runs, diff, readOne, [] {}, 2),
                 5);
    ok &= report("text of a level from its file / reading one",
                 pairedRatio(
                     runs, text, readOne, [] {}, 2),
                 10);
    ok &= report("merge of three levels, result written unsynced / reading one",
                 pairedRatio(
                     runs, [&] { merge(false); }, readOne, [] {}, 2),
                 10);

    merge(true);
    // The figures stand for the work done: the edits were found, the halves merged cleanly.
    ok &= check(lines > 1000, "diff lines of the edits");
    ok &= check(textSize > 1000000, "text of the level");
    ok &= check(conflicts == 0, "a merge of two halves without conflict");
    TLevelDocument merged, o, t;
    ReadLevelFile(out, merged);
    ReadLevelFile(ours, o);
    ReadLevelFile(theirs, t);
    ok &= check(merged.ObjectListCount() == ObjectCount &&
                    merged.ObjectListCount() == o.ObjectListCount(),
                "objects of the merge");
    bool cells = true;
    for (int y = 0; y < MapRows; ++y)
        for (int x = 0; x < MapColumns; ++x)
            cells = cells && merged.Cell(x, y) == (x < 512 ? o : t).Cell(x, y);
    ok &= check(cells, "cells of the merge: each half from the side that edited it");
    return ok ? 0 : 1;
}
