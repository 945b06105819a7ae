// Autotiling against the baselines of the same run: 300 rules of 3 x 3 over the whole map
// against one pass over the map, and a terrain brush's step (one cell painted, the rules
// applied around it, pushed as the stroke's pieces) against the copy of a 1920 x 1080 frame.
#include "AutoTile.h"
#include "AutoTiling.h"
#include "Baselines.h"
#include "EditCommands.h"
#include "EditHistory.h"
#include "LevelDocument.h"
#include "PairedRatio.h"

#include <QGuiApplication>
#include <QPoint>
#include <cstdio>

namespace {

bool report(const char* what, const Figure& f, double bound)
{
    const bool met = f.ratio <= bound;
    std::printf("%-58s %9.1f us / %9.1f us = %7.2f (bound %.1f) %s\n", what, f.measured / 1e3,
                f.baseline / 1e3, f.ratio, bound, met ? "ok" : "MISSED");
    return met;
}

constexpr int Terrains = 10;

// Ten terrains of 8 tiles each (terrain t: tiles 8t..8t+7), 30 rules of 3 x 3 each: the middle
// the terrain, each neighbour the terrain, another one or anything, from a fixed sequence, as
// the edges, corners and inner pieces of a tile set's terrains are written.
TAutoTileRuleSet rules()
{
    TAutoTileRuleSet set;
    for (int t = 0; t < Terrains; ++t)
        set.classes.push_back(
            {QStringLiteral("t%1").arg(t),
             {8 * t, 8 * t + 1, 8 * t + 2, 8 * t + 3, 8 * t + 4, 8 * t + 5, 8 * t + 6, 8 * t + 7}});
    std::uint64_t seed = 1;
    for (int t = 0; t < Terrains; ++t)
        for (int r = 0; r < 30; ++r) {
            TAutoTileRule rule;
            rule.name = QStringLiteral("t%1 rule %2").arg(t).arg(r);
            rule.size = 3;
            for (int i = 0; i < 9; ++i) {
                seed = TAutoTiler::hash(r, i, t, seed);
                const QString self = QStringLiteral("t%1").arg(t);
                rule.tokens += i == 4          ? self
                               : seed % 3 == 0 ? self
                               : seed % 3 == 1 ? u'!' + self
                                               : QStringLiteral("*");
            }
            rule.tiles = {{8 * t + r % 8, 1}, {8 * t + (r + 1) % 8, 2}};
            rule.chance = r % 5 == 0 ? 0.5 : 1;
            set.rules.push_back(rule);
        }
    return set;
}

// Blobs of terrain some cells across, from a fixed hash of coarse cells.
void fillTerrain(TLevelDocument& doc)
{
    TCellEdit edit(doc);
    for (int y = 0; y < MapRows; ++y) {
        std::uint8_t* row = edit.row(y);
        for (int x = 0; x < MapColumns; ++x) {
            const std::uint64_t coarse = TAutoTiler::hash(x / 6, y / 5, 0, 7);
            row[x] = std::uint8_t(8 * int(coarse % Terrains));
        }
    }
    edit.touch(QRect(0, 0, MapColumns, MapRows));
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    bool ok = true;
    TLevelDocument doc;
    fillTerrain(doc);
    const TAutoTileRuleSet set = rules();
    const TAutoTiler tiler(set, QStringLiteral("bench.rules.json"));

    // The whole map.
    std::vector<std::uint8_t> out(TTileMap::ByteCount);
    TAutoTiler::TCounts counts;
    std::size_t sink = 0;
    const Figure pass = pairedRatio(
        7, [&] { counts = tiler.run(doc.Map().data(), QRect(0, 0, 1024, 1024), out.data()); },
        [&] { sink += cellsHolding(doc.Map(), 3); }, [] {}, 1);
    std::printf("300 rules: %d cells changed, %d unmatched\n", counts.changed, counts.unmatched);
    if (counts.changed < 100000) {
        std::printf("wrong result: the rules changed too few cells\n");
        ok = false;
    }
    ok &= report("300 rules of 3 x 3 over the map / one pass over the map", pass, 1000);

    // A terrain brush's step: a cell of terrain 1 painted, the rules around it decided from the
    // painted level and pushed as the stroke's pieces, along a row that crosses the terrains.
    TEditHistory history(doc);
    FrameCopy frame(QSize(1920, 1080));
    std::uint32_t stroke = TChangeCellsCommand::newStroke();
    auto painting = std::make_unique<TRulesStroke>(tiler, doc);
    int x = 100;
    int y = 100;
    const Figure step = pairedRatio(
        401,
        [&] {
            const std::vector<QPoint> cells{{x, y}};
            history.push(TChangeCellsCommand::paint(doc, cells, 8, stroke));
            for (const auto& [tile, ruled] : painting->painted(cells, 8, doc))
                history.push(TChangeCellsCommand::paint(doc, ruled, tile, stroke));
        },
        [&] { frame(); },
        [&] {
            if (++x == 900) {
                x = 100;
                ++y;
            }
        },
        20);
    ok &= report("terrain brush step / 1920 x 1080 frame copy", step, 0.5);
    std::printf("(%zu)\n", sink % 2);
    return ok ? 0 : 1;
}
