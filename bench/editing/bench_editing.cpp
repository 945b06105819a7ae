// The painting and selection tools, as ratios against baselines measured in the same run: a flood
// fill of the whole map with its undo record, and its undo, against one row-major pass over the
// map that compares every cell; a paste of a 256 x 256 block against the same pass; a pointer
// movement of the move tool among 10,000 objects against the write-only floor of a 1920 x 1080
// frame (a fill of it), with the ratio against one frame copy of that size beside; and a stroke
// of the brush against the same pass.

#include "Baselines.h"
#include "BenchView.h"
#include "EditCommands.h"
#include "EditHistory.h"
#include "FloodFill.h"
#include "LevelBlock.h"
#include "LevelDocument.h"
#include "LevelEditor.h"
#include "ObjectCatalogue.h"
#include "PaintBox.h"
#include "PairedRatio.h"
#include "SelectionTools.h"
#include "Viewport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

constexpr int Samples = 61;

// An editor around a view of the given size, on a level of varied tiles and many objects.
struct View : BenchView
{
    View(QSize size, const QString& folder) : BenchView(size, -1)
    {
        QImage tiles(64, 1024, QImage::Format_RGB32);
        for (int y = 0; y < tiles.height(); ++y)
            for (int x = 0; x < tiles.width(); ++x)
                tiles.setPixel(x, y, qRgb(x * 4, y / 4, (x + y) % 256));
        editor->tileSet().TileBitmap = tiles;
        QRandomGenerator random(7);
        for (int y = 0; y < MapRows; ++y)
            for (int x = 0; x < MapColumns; ++x)
                document.SetCell(x, y, std::uint8_t(random.bounded(256)));
        addPicturedTypes(document, folder + QLatin1Char('/'));
        // Objects all over the level.
        for (int i = 0; i < 10000; ++i)
            document.AppendObject(TLevelObject{1 + i % 10, i, random.bounded(MapColumns * 16),
                                               random.bounded(MapRows * 16)});
        bottom->setValue(100);
        right->setValue(200);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    bool ok = true;
    volatile std::size_t sink = 0;

    {
        TLevelDocument document;
        TEditHistory history(document);
        const auto pass = [&] { sink = sink + cellsHolding(document.Map(), 7); };
        // Every run fills the map of 0s: the fill before it is taken back and forgotten.
        const auto unfilled = [&] {
            if (document.Cell(0, 0) != 0)
                history.undo();
            history.clear();
        };
        const auto fill = [&] {
            history.push(new TFloodFillCommand(document, QPoint(512, 512), 9));
        };
        const Figure filling = pairedRatio(Samples, fill, pass, unfilled, 3);
        ok &= reportRatio("flood fill of the whole map, with its undo record / one pass", filling,
                          4.0);
        fill();
        const auto filled = [&] {
            if (document.Cell(0, 0) == 0)
                history.redo();
        };
        const Figure undo = pairedRatio(
            Samples, [&] { history.undo(); }, pass, filled, 3);
        ok &= reportRatio("undo of that fill / one pass", undo, 2.0);
        ok &= document.Cell(1023, 1023) == 9 || document.Cell(1023, 1023) == 0;
    }

    {
        TLevelDocument document;
        TEditHistory history(document);
        TLevelBlock block;
        block.width = block.height = 256;
        QRandomGenerator random(3);
        for (int i = 0; i < 256 * 256; ++i)
            block.tiles.push_back(std::uint8_t(1 + random.bounded(255)));
        const TViewport viewport(QPoint(0, 0), TTileMetrics{16, 16, 4});
        const auto pass = [&] { sink = sink + cellsHolding(document.Map(), 7); };
        const auto unpasted = [&] {
            if (history.canUndo())
                history.undo();
            history.clear();
        };
        const Figure paste = pairedRatio(
            Samples,
            [&] { sink = sink + PlaceBlock(document, history, viewport, block, QPoint(300, 400)); },
            pass, unpasted, 3);
        ok &= reportRatio("paste of a 256 x 256 block / one pass", paste, 1.0);
    }

    {
        // A stroke of the brush through the editor: press, 200 pointer movements over about 400
        // cells, release, as one step of the history.
        BenchView v(QSize(1920, 1080), -1);
        v.editor->chooseTool(emPutTile);
        v.editor->state().CurrentTile = 5;
        const auto pass = [&] { sink = sink + cellsHolding(v.document.Map(), 7); };
        const auto unpainted = [&] {
            if (v.editor->history().canUndo())
                v.editor->history().undo();
            v.editor->history().clear();
        };
        const auto strokeOf = [&] {
            v.editor->PaintBoxMouseMove(8, 8);
            v.editor->PaintBoxMouseDown(Qt::LeftButton);
            for (int i = 1; i <= 200; ++i)
                v.editor->PaintBoxMouseMove(8 + i * 9 % 1900, 8 + i * 5);
            v.editor->PaintBoxMouseUp();
        };
        const Figure stroke = pairedRatio(Samples, strokeOf, pass, unpainted, 3);
        ok &= reportRatio("brush stroke of 200 movements, with its undo record / one pass", stroke,
                          100.0);
        ok &= v.editor->history().count() == 1;
    }

    {
        const QSize full(1920, 1080);
        FrameFill floor(full);
        FrameCopy copy(full);
        View v(full, dir.path());
        const auto measure = [&](const std::function<void()>& work) {
            return measureDrawing(Samples, work, floor, copy);
        };
        v.editor->chooseTool(emMoveObjects);
        // One object where the pointer takes it: the view's origin is at (1600, 3200).
        v.document.AppendObject(TLevelObject{3, 0, 1600 + 500, 3200 + 500});
        int flip = 0;
        const DrawingFigure hover =
            measure([&] { v.editor->PaintBoxMouseMove(1300 + (flip ^= 1), 40); });
        // 1.5 frame copies where the floor is 0.58 of the copy, as in the view's benchmark.
        ok &= reportDrawing("move tool, 10,000 objects: a pointer movement / floor", hover, 2.6);
        v.editor->PaintBoxMouseMove(505, 505);
        v.editor->PaintBoxMouseDown(Qt::LeftButton);
        v.editor->PaintBoxMouseMove(530, 530);
        const DrawingFigure drag =
            measure([&] { v.editor->PaintBoxMouseMove(530 + (flip ^= 1), 530); });
        v.editor->PaintBoxMouseUp();
        ok &=
            reportDrawing("move tool, 10,000 objects: a movement dragging one / floor", drag, 2.6);
        ok &= v.editor->history().count() == 1;
    }
    return ok ? 0 : 1;
}
