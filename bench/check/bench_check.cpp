// The whole level check of a full level with 100,000 objects against reading that level from
// its file, in one run: the check must cost no more than two reads.
#include "LevelCheck.h"
#include "LevelFile.h"
#include "PairedRatio.h"
#include "SafeSaveFile.h"

#include <QFile>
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

} // namespace

int main()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    bool ok = true;

    // A catalogue of eight types, three of them with a schema.
    const QString catalogueName = dir.filePath("objects.lbj");
    {
        TObjectCatalogue catalogue;
        for (int type = 1; type <= 8; ++type) {
            TObjectInfo info;
            info.Type = type;
            info.Width = info.Height = 16;
            catalogue.appendEntry(info);
        }
        catalogue.Save(catalogueName);
        QFile schema(catalogueName + ".params.json");
        if (!schema.open(QIODevice::WriteOnly))
            return 1;
        schema.write(R"({"types": {
          "1": {"fields": [{"name": "speed", "bits": "0-7", "kind": "int", "min": 0, "max": 200}]},
          "2": {"fields": [{"name": "dir", "bits": "8-9", "kind": "enum",
                            "values": {"left": 0, "right": 1, "up": 2}}]},
          "3": {"fields": [{"name": "f", "bits": "16-23", "kind": "flags",
                            "flags": {"a": 16, "b": 17}}]}}})");
    }

    // Tiles of the bitmap's 8 rows everywhere, and some blocks of a tile below them.
    TLevelDocument doc;
    doc.Reset(16, 16, 16);
    doc.setTileMetrics({16, 16, 16});
    std::mt19937 random(27);
    for (int y = 0; y < MapRows; ++y)
        for (int x = 0; x < MapColumns; ++x)
            doc.SetCell(x, y, std::uint8_t(random() % 128));
    for (int block = 0; block < 40; ++block) {
        const int left = int(random() % 1000), top = int(random() % 1000);
        for (int y = top; y < top + 8; ++y)
            for (int x = left; x < left + 8 + block % 3; ++x)
                doc.SetCell(x, y, std::uint8_t(200 + block % 4));
    }
    // Mostly sound; one in a hundred or so off the map, of a type not described, repeated, or
    // with a param the schema does not allow.
    std::vector<int> indices;
    std::vector<TLevelObject> objects;
    for (int i = 0; i < 100000; ++i) {
        TLevelObject object{int(random() % 8) + 1, 0, int(random() % (1024 * 16)),
                            int(random() % (1024 * 16))};
        if (object.Type == 1)
            object.Param = int(random() % 200);
        if (i % 97 == 0)
            object.X = -object.X - 1;
        if (i % 101 == 0)
            object.Type = 9;
        if (i % 103 == 0)
            object.Param = 0x40000000;
        if (i % 89 == 0 && !objects.empty())
            object = objects[random() % objects.size()];
        indices.push_back(i);
        objects.push_back(object);
    }
    doc.InsertObjects(indices, objects);
    doc.setLevelFileName(dir.filePath("level.lev"));
    WriteLevel(doc);
    doc.loadCatalogue(catalogueName);
    ok &= check(doc.paramSchema().typeCount() == 3, "the schema beside the catalogue");

    // A bitmap of 16 x 8 tiles of 16 x 16: tiles 128 on lie past it.
    TCheckFiles files;
    files.tileBitmapName = QStringLiteral("tiles.bmp");
    files.bitmapWidth = 256;
    files.bitmapHeight = 128;
    files.catalogueName = catalogueName;

    std::size_t found = 0;
    TLevelDocument loaded;
    const Figure figure = pairedRatio(
        31, [&] { found = CheckLevel(doc, files).size(); },
        [&] {
            QFile file(doc.LevelFileName());
            OpenForReading(file);
            ReadLevel(file, loaded);
        },
        [&] { loaded.Reset(16, 16, 16); }, 2);
    ok &= report("check a full level, 100,000 objects / read it from its file", figure, 2.0);

    // What the check found: every kind the level was built to hold.
    const std::vector<TLevelIssue> issues = CheckLevel(doc, files);
    auto count = [&](const char* kind) {
        return std::count_if(issues.begin(), issues.end(),
                             [&](const TLevelIssue& i) { return i.kind == QLatin1String(kind); });
    };
    ok &= check(found == issues.size(), "the same findings in every run");
    ok &= check(count(IssueKind::ObjectOutsideMap) >= 1000, "objects off the map");
    ok &= check(count(IssueKind::UnknownType) >= 900, "objects of type 9");
    ok &= check(count(IssueKind::DuplicateObject) >= 1100, "repeated objects");
    ok &= check(count(IssueKind::ParamOutsideSchema) >= 300, "params with stray bits");
    ok &= check(count(IssueKind::TileOutsideBitmap) >= 40, "cells past the bitmap");
    std::printf("%zu findings\n", issues.size());
    return ok ? 0 : 1;
}
