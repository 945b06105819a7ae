// Saving, loading and trimming a full level against the plain transfers they stand on.
// Each figure is the median ratio of many alternating pairs, measured in this one process so
// that the ratios hold on any machine.
#include "LevelFile.h"
#include "PairedRatio.h"
#include "SafeSaveFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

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

// A row-major pass that touches every byte once, as cheaply as a pass can.
std::uint64_t orOfAllBytes(const TTileMap& map)
{
    std::uint64_t any = 0;
    for (std::size_t i = 0; i < TTileMap::ByteCount; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, map.data() + i, sizeof word);
        any |= word;
    }
    return any;
}

TLevelExtent extentByScans(const TLevelDocument& doc)
{
    TLevelExtent extent{1024, 1024};
    while (extent.Width > 2 && !doc.ColumnHasContent(extent.Width - 1))
        --extent.Width;
    while (extent.Height > 2 && !doc.RowHasContent(extent.Height - 1))
        --extent.Height;
    return extent;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    bool ok = true;
    const TTileMetrics metrics;

    TLevelDocument doc;
    doc.Reset(16, 16, 4);
    for (int y = 0; y < MapRows; ++y)
        for (int x = 0; x < MapColumns; ++x)
            doc.SetCell(x, y, std::uint8_t((x + y) % 255 + 1));
    doc.setLevelFileName(dir.filePath("level.lev"));
    WriteLevel(doc, metrics);
    QFile written(doc.LevelFileName());
    if (!written.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray levelBytes = written.readAll();
    written.close();
    ok &= check(levelBytes.size() == 296 + 1024 * 1024, "size of a full level");

    const int runs = 61;
    const QString plainName = dir.filePath("plain.lev");
    const Figure save = pairedRatio(
        runs, [&] { WriteLevel(doc, metrics); },
        [&] {
            TSafeSaveFile file(plainName);
            file.write(levelBytes.constData(), levelBytes.size());
            file.commit();
        });
    ok &= report("save a full level / one write, same safe save", save, 1.2);

    QByteArray buffer(levelBytes.size(), '\0');
    TLevelDocument loaded;
    // Reset is New's step, not reading's: it runs before each load, outside the figure.
    const Figure load = pairedRatio(
        runs,
        [&] {
            QFile file(doc.LevelFileName());
            OpenForReading(file);
            ReadLevel(file, loaded);
        },
        [&] {
            QFile file(doc.LevelFileName());
            OpenForReading(file);
            file.read(buffer.data(), buffer.size());
        },
        [&] { loaded.Reset(16, 16, 4); });
    ok &= report("load a full level / one read", load, 1.2);
    // The pairs may end with the baseline after a Reset, so the result is read once more.
    loaded.Reset(16, 16, 4);
    {
        QFile file(doc.LevelFileName());
        OpenForReading(file);
        ReadLevel(file, loaded);
    }
    ok &= check(buffer == levelBytes, "bytes of the plain read");
    ok &= check(std::memcmp(loaded.Map().data(), doc.Map().data(), TTileMap::ByteCount) == 0,
                "map of the loaded level");

    TLevelDocument empty;
    empty.Reset(16, 16, 4);
    volatile std::uint64_t sink = 0;
    TLevelExtent extent;
    const Figure trim = pairedRatio(
        101, [&] { extent = TrimmedExtent(empty.Map()); },
        [&] { sink = sink | orOfAllBytes(empty.Map()); });
    // The trim ORs every word into two accumulators where the pass ORs it into one: about two
    // passes' work, which the bound keeps it to, with room for the machines that read just over
    // 2.0; a scan per column would read hundreds.
    ok &= report("trim an all-zero map, both dimensions / one row-major pass", trim, 2.5);
    ok &= check(extent == extentByScans(empty) && extent == TLevelExtent{2, 2},
                "extent of the all-zero map");
    ok &= check(TrimmedExtent(doc.Map()) == extentByScans(doc), "extent of the full map");

    return ok ? 0 : 1;
}
