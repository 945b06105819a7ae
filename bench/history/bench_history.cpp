// The edit history: undo and redo of a large stroke against one pass over the map, and the
// memory the history holds for many small steps and for one step over the whole map.

#include "Baselines.h"
#include "CellChanges.h"
#include "EditCommands.h"
#include "EditHistory.h"
#include "LevelDocument.h"
#include "PairedRatio.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>
#include <malloc.h>
#include <vector>

namespace {

// Each undo and redo figure is taken over this many pairs of runs.
constexpr int Samples = 101;

bool reportBytes(const char* what, std::size_t bytes, std::size_t bound)
{
    // A figure passes when the heap it held is at or under its bound, so main can fold every
    // result into one exit status.
    const bool met = bytes <= bound;
    std::printf("%-58s %9.1f KiB (bound %.1f KiB) %s\n", what, double(bytes) / 1024,
                double(bound) / 1024, met ? "ok" : "MISSED");
    return met;
}

std::size_t heapInUse()
{
    // glibc's count of bytes in chunks malloc has handed out and not freed. A difference of two
    // readings is what the code between them kept.
    return mallinfo2().uordblks;
}

// A stroke of the brush as the tool records it: each cell's tile before, then the tile.
TCellChanges stroke(TLevelDocument& document, const std::vector<QPoint>& cells, std::uint8_t tile)
{
    // The old tile is recorded before the cell is set, so the recorded value is the one undo must
    // bring back.
    TCellChanges changes;
    TCellEdit edit(document);
    for (QPoint cell : cells) {
        changes.recordBefore(cell.x(), cell.y(), document.Cell(cell.x(), cell.y()));
        edit.set(cell.x(), cell.y(), tile);
    }
    // The edit is finished before the changes see the map, so they are finished against the map as
    // the stroke left it.
    edit.finish();
    changes.finish(document.Map());
    return changes;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool ok = true;
    volatile std::size_t sink = 0;

    {
        TLevelDocument document;
        TEditHistory history(document);
        // 10,000 cells strewn over the map, the stroke's worst case.
        QRandomGenerator random(5);
        std::vector<QPoint> cells;
        // Random points may repeat, so the 10,000 entries can cover fewer distinct cells.
        while (cells.size() < 10000)
            cells.emplace_back(random.bounded(MapColumns), random.bounded(MapRows));
        history.push(
            new TChangeCellsCommand(document, TStep::PaintTiles, stroke(document, cells, 7)));
        const auto pass = [&] { sink = sink + cellsHolding(document.Map(), 7); };
        // Each undo sample is prepared by a redo, and each redo sample by an undo, so every run
        // starts from the state it needs.
        const Figure undo = pairedRatio(
            Samples, [&] { history.undo(); }, pass, [&] { history.redo(); }, 5);
        const Figure redo = pairedRatio(
            Samples, [&] { history.redo(); }, pass, [&] { history.undo(); }, 5);
        ok &= reportRatio("undo a stroke over 10,000 cells / one pass over the map", undo, 2.0);
        ok &= reportRatio("redo a stroke over 10,000 cells / one pass over the map", redo, 2.0);
    }

    {
        TLevelDocument document;
        TEditHistory history(document);
        const std::size_t before = heapInUse();
        // For i below 1,000, i / 1024 is 0, so all steps touch row 0: i = 999 gives cell (999, 0).
        // The 256 KiB bound allows about 262 bytes per step.
        for (int i = 0; i < 1000; ++i)
            history.push(new TChangeCellsCommand(document, TStep::PaintTiles,
                                                 stroke(document, {{i % 1024, i / 1024}}, 3)));
        ok &= reportBytes("history of 1,000 one-cell strokes", heapInUse() - before, 256 * 1024);
    }

    {
        TLevelDocument document;
        TEditHistory history(document);
        const std::size_t before = heapInUse();
        std::vector<std::uint8_t> old(TTileMap::ByteCount, 0);
        std::vector<std::uint8_t> tiles(TTileMap::ByteCount, 9);
        history.push(
            new TChangeCellsCommand(document, TStep::PaintTiles,
                                    TCellChanges::rectangle(QRect(0, 0, MapColumns, MapRows),
                                                            std::move(old), std::move(tiles))));
        ok &= reportBytes("history of one step over every cell of the map", heapInUse() - before,
                          std::size_t(2.5 * 1024 * 1024));
        // After the push, the document must hold the step's new tiles in the map's last cell.
        ok &= document.Cell(1023, 1023) == 9;
    }
    return ok ? 0 : 1;
}
