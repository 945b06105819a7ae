// Replacing tiles through a table over the whole map, and counting what it would change (the
// highlight's count), against one pass over the map.

#include "Baselines.h"
#include "EditCommands.h"
#include "EditHistory.h"
#include "LevelDocument.h"
#include "PairedRatio.h"
#include "ReplaceCommands.h"
#include "TileReplace.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <utility>

namespace {

constexpr int Samples = 101;

// One pass over the map: a plain loop reading each cell and summing them.
std::uint64_t sumOfCells(const TTileMap& map)
{
    std::uint64_t sum = 0;
    for (int y = 0; y < MapRows; ++y) {
        const std::uint8_t* row = map.row(y);
        for (int x = 0; x < MapColumns; ++x)
            sum += row[x];
    }
    return sum;
}

bool check(bool condition, const char* what)
{
    if (!condition)
        std::printf("wrong result: %s\n", what);
    return condition;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool ok = true;
    volatile std::uint64_t sink = 0;

    TLevelDocument document;
    QRandomGenerator random(19);
    {
        TCellEdit edit(document);
        for (int y = 0; y < MapRows; ++y)
            for (int x = 0; x < MapColumns; ++x)
                edit.row(y)[x] = std::uint8_t(random.bounded(256));
        edit.touch(QRect(0, 0, MapColumns, MapRows));
    }
    // Every tile has a pair: each cell changes, and the table turns twice to where it began.
    TTileTable table;
    for (int tile = 0; tile < 256; ++tile)
        table.add(std::uint8_t(tile), std::uint8_t(255 - tile));
    const auto pass = [&] { sink = sink + sumOfCells(document.Map()); };

    const std::uint64_t before = sumOfCells(document.Map());
    ok &= check(ReplaceTiles(document, table, {}) == std::int64_t(TTileMap::ByteCount),
                "every cell replaced");
    ok &= check(sumOfCells(document.Map()) == 255 * TTileMap::ByteCount - before,
                "each cell through the table");
    ok &= check(CountTileChanges(document.Map(), table, {}) == std::int64_t(TTileMap::ByteCount),
                "every cell counted");

    const Figure replace = pairedRatio(
        Samples, [&] { sink = sink + ReplaceTiles(document, table, {}); }, pass, [] {}, 5);
    ok &= reportRatio("replace through 256 pairs over the map / one pass", replace, 2.0);
    // What the dialog shows before replacing: the cells marked and counted in one pass.
    const Figure count = pairedRatio(
        Samples, [&] { sink = sink + MarkTileChanges(document.Map(), table, {}).count(); }, pass,
        [] {}, 5);
    ok &= reportRatio("the highlight's count over the map / one pass", count, 1.0);

    // The editor's step: the replace with what undo needs, and its undo.
    TEditHistory history(document);
    const Figure step = pairedRatio(
        21, [&] { history.push(new TReplaceTilesCommand(document, table, {})); }, pass,
        [&] { history.clear(); }, 2);
    std::printf("%-62s %9.1f us / %9.1f us = %5.2f (shown)\n",
                "the history step of that replace / one pass", step.measured / 1e3,
                step.baseline / 1e3, step.ratio);
    const TCellMarks marks = MarkTileChanges(document.Map(), table, {});
    const Figure areas = pairedRatio(
        11, [&] { sink = sink + CountAreas(marks); }, pass, [] {}, 1);
    std::printf("%-62s %9.1f us / %9.1f us = %5.2f (shown)\n",
                "the areas of the marked cells, every cell marked / one pass", areas.measured / 1e3,
                areas.baseline / 1e3, areas.ratio);
    // The same passes where the processor lacks the vector instructions they use: shown only.
    AllowVectorPasses(false);
    for (const auto& [what, work] :
         std::initializer_list<std::pair<const char*, std::function<void()>>>{
             {"  without vector instructions: the replace / one pass",
              [&] { sink = sink + ReplaceTiles(document, table, {}); }},
             {"  without vector instructions: the highlight's count / one pass",
              [&] { sink = sink + MarkTileChanges(document.Map(), table, {}).count(); }}}) {
        const Figure f = pairedRatio(
            Samples, work, pass, [] {}, 5);
        std::printf("%-62s %9.1f us / %9.1f us = %5.2f (shown)\n", what, f.measured / 1e3,
                    f.baseline / 1e3, f.ratio);
    }
    AllowVectorPasses(true);
    return ok ? 0 : 1;
}
