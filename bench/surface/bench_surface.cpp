// Redraw and pointer-movement costs of the level view, as ratios against the write-only floor
// (a fill of a frame of the view's size, the least a frame can cost) measured in this run; the
// ratio against one frame copy (QPainter::drawImage of an RGB32 image onto another of the same
// size), measured in the same runs, is shown beside.

#include "Baselines.h"
#include "BenchView.h"
#include "LevelDocument.h"
#include "LevelEditor.h"
#include "LevelFile.h"
#include "ObjectCatalogue.h"
#include "ObjectIndex.h"
#include "Overview.h"
#include "PaintBox.h"
#include "PairedRatio.h"
#include "Stamp.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int Samples = 61;

// The floor and the frame copy of one view size.
struct Yardsticks
{
    FrameFill floor;
    FrameCopy copy;
    explicit Yardsticks(QSize size) : floor(size), copy(size) {}
};

DrawingFigure measure(const std::function<void()>& work, Yardsticks& y)
{
    return measureDrawing(Samples, work, y.floor, y.copy);
}

// A view over a level of varied tiles.
struct View : BenchView
{
    View(QSize size, int tileSize, const QString& tileFile, int helpers) : BenchView(size, helpers)
    {
        document.setTileMetrics({tileSize, tileSize, 4});
        editor->tileSet().LoadTileBitmap(tileFile);
        QRandomGenerator random(7);
        TCellEdit edit(document);
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x)
                edit.set(x, y, std::uint8_t(random.bounded(256)));
        edit.finish();
        bottom->setValue(100);
        right->setValue(200);
    }

    QPoint origin() const { return QPoint(100, 200) * editor->tileSet().metrics().TileWidth; }

    // The pointer over the first or the second object by turns, so that the outline moves with
    // every movement.
    void overFirstTwoByTurns(int& flip)
    {
        const TLevelObject& o = document.ObjectAt((flip ^= 1) ? 0 : 1);
        const QPoint at = QPoint(o.X, o.Y) - origin() + QPoint(2, 2);
        editor->tools().move({QPoint(at.x(), at.y())});
    }

    // Ten pictured 24 x 24 types, and count objects of them: inView of them spread over the
    // view, the others over the rest of the map.
    void placeObjects(int count, int inView)
    {
        addPicturedTypes(document, QString());
        QRandomGenerator random(11);
        const QSize size = box->size();
        const QRect view(origin(), size);
        const int mapPixels = 1024 * editor->tileSet().metrics().TileWidth;
        for (int i = 0; i < count; ++i) {
            QPoint at;
            if (i < inView) {
                at = origin() +
                     QPoint(random.bounded(size.width() - 40), random.bounded(size.height() - 40));
            } else {
                do
                    at = QPoint(random.bounded(mapPixels), random.bounded(mapPixels));
                while (view.adjusted(-24, -24, 0, 0).contains(at));
            }
            document.AppendObject(TLevelObject{1 + i % 10, i, at.x(), at.y()});
        }
        editor->tools().refillObjectBox();
    }
};

// An 8-bit palette bitmap of 256 tiles, the kind most tile bitmaps are.
QString writeTileBitmap(const QString& folder, int tileSize)
{
    QImage image(tileSize * 4, tileSize * 64, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (int i = 0; i < 256; ++i)
        colours.append(qRgb(i, 255 - i, (i * 7) % 256));
    image.setColorTable(colours);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, uint((x * 3 + y * 5) % 256));
    const QString name = QStringLiteral("%1/tiles%2.bmp").arg(folder).arg(tileSize);
    image.save(name, "BMP");
    return name;
}

// The figure over the floor with its bound, then over the frame copy, then with the helpers.
bool report(const char* what, const DrawingFigure& f, double bound,
            const DrawingFigure* helpers = nullptr)
{
    const bool ok = f.overFloor.ratio <= bound;
    std::printf("%-58s %6.3f x  (bound %.2f x)  %-6s [%7.1f us / %7.1f us]  copy %5.2f x", what,
                f.overFloor.ratio, bound, ok ? "ok" : "MISSED", f.overFloor.measured / 1000,
                f.overFloor.baseline / 1000, f.overCopy.ratio);
    if (helpers)
        std::printf("  with helpers %6.3f x", helpers->overFloor.ratio);
    std::printf("\n");
    return ok;
}

// A figure bounded in frame copies, with the floor's ratio beside.
bool reportInCopies(const char* what, const DrawingFigure& f, double bound)
{
    const bool ok = f.overCopy.ratio <= bound;
    std::printf("%-58s %6.3f copies (bound %.2f)  %-6s [%7.1f us / %7.1f us]  floor %5.2f x\n",
                what, f.overCopy.ratio, bound, ok ? "ok" : "MISSED", f.overCopy.measured / 1000,
                f.overCopy.baseline / 1000, f.overFloor.ratio);
    return ok;
}

bool report(const char* what, const Figure& f, double bound)
{
    const bool ok = f.ratio <= bound;
    std::printf("%-58s %6.3f x  (bound %.2f x)  %-6s [%7.1f us / %7.1f us]\n", what, f.ratio, bound,
                ok ? "ok" : "MISSED", f.measured / 1000, f.baseline / 1000);
    return ok;
}

} // namespace

// The bounds are in floors. A machine whose floor is 0.58 of the copy (two processors, where the
// bounds were first set against the copy) keeps each bound's old value in copies: 1.25 floors is
// the 0.7 copies of a 16-pixel redraw there. Where the floor is dearer (0.72 of the copy on a
// machine of eight processors) the same build's 16-pixel redraw read 0.86 copies against 0.6,
// but 1.19 floors against 1.03. The copy to the window is itself a copy, read and written,
// which is dearer in floors there: its bound of 4 floors is 2.3 copies at a floor of 0.58, and
// holds the 2.7 copies (3.7 floors) that eight processors read.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    const QString tiles8 = writeTileBitmap(dir.path(), 8);
    const QString tiles16 = writeTileBitmap(dir.path(), 16);
    const QSize full(1920, 1080);
    bool ok = true;

    Yardsticks yardstick(full);
    std::printf(
        "yardstick: the write-only floor, a fill of a 1920 x 1080 RGB32 frame, run in turn\n"
        "with each figure and with one drawImage of such a frame (the copy);\n"
        "figures drawn by the calling thread alone, the drawing helpers' figure beside\n");
    {
        const Figure fill = pairedRatio(
            Samples, [&] { yardstick.floor(); }, [&] { yardstick.copy(); }, [] {}, 5);
        std::printf("%-58s %6.3f x  the copy\n", "the write-only floor", fill.ratio);
    }

    // A figure with the helpers off (bounded) and on (printed beside).
    const auto both = [&](const char* what, double bound, View& alone, View& shared,
                          const std::function<void(View&)>& work) {
        const DrawingFigure a = measure([&] { work(alone); }, yardstick);
        const DrawingFigure b = measure([&] { work(shared); }, yardstick);
        ok &= report(what, a, bound, &b);
    };
    const auto redraw = [](View& v) { v.editor->view().paint(); };

    for (int tileSize : {8, 16}) {
        const QString& file = tileSize == 8 ? tiles8 : tiles16;
        View alone(full, tileSize, file, 0);
        View shared(full, tileSize, file, -1);
        const QByteArray off =
            QStringLiteral("full redraw, %1 x %1 tiles, grid off").arg(tileSize).toUtf8();
        const QByteArray on =
            QStringLiteral("full redraw, %1 x %1 tiles, grid on").arg(tileSize).toUtf8();
        both(off.constData(), tileSize == 8 ? 1.6 : 1.25, alone, shared, redraw);
        alone.editor->view().toggleGrid();
        shared.editor->view().toggleGrid();
        both(on.constData(), tileSize == 8 ? 1.75 : 1.4, alone, shared, redraw);
        if (tileSize == 16) {
            alone.editor->view().toggleGrid();
            shared.editor->view().toggleGrid();
            for (View* v : {&alone, &shared}) {
                v->window.show();
                QCoreApplication::processEvents();
            }
            // The widget's own paint into its backing store, as the window shows it.
            both("full redraw with the copy to the window, 16 x 16", 4.0, alone, shared,
                 [](View& v) {
                     v.editor->view().paint();
                     v.box->repaint();
                 });
        }
    }

    {
        View alone(full, 16, tiles16, 0);
        View shared(full, 16, tiles16, -1);
        for (View* v : {&alone, &shared})
            v->placeObjects(1000, 1000);
        both("full redraw, 1000 pictured 24 x 24 objects in view", 1.75, alone, shared, redraw);
        for (View* v : {&alone, &shared}) {
            v->editor->tools().chooseTool(emDeleteObject);
            v->editor->tools().move({QPoint(0, 0)});
        }
        int flip = 0;
        const auto overObjects = [&](View& v) { v.overFirstTwoByTurns(flip); };
        both("delete tool: a pointer move, 1000 objects in view", 0.2, alone, shared, overObjects);
        const int decodes = alone.editor->objectImages().cache().decodeCount();
        std::printf("pictures decoded over all redraws and movements: %d (bound 10)  %s\n", decodes,
                    decodes <= 10 ? "ok" : "MISSED");
        ok &= decodes <= 10;
    }

    {
        View alone(full, 16, tiles16, 0);
        View shared(full, 16, tiles16, -1);
        for (View* v : {&alone, &shared})
            v->placeObjects(100000, 1000);
        for (View* v : {&alone, &shared}) {
            v->editor->tools().chooseTool(emDeleteObject);
            v->editor->tools().move({QPoint(0, 0)});
        }
        int flip = 0;
        const auto overObjects = [&](View& v) { v.overFirstTwoByTurns(flip); };
        both("delete tool: a pointer move, 100,000 objects (1000 in view)", 0.2, alone, shared,
             overObjects);
        for (View* v : {&alone, &shared}) {
            v->objectBox->setCurrentIndex(0);
            v->editor->tools().chooseObject();
            v->editor->tools().move({QPoint(0, 0)});
        }
        both("put-object preview: a pointer move, 100,000 objects", 0.2, alone, shared,
             [&](View& v) { v.editor->tools().move({QPoint(300 + 40 * (flip ^= 1), 400)}); });
    }

    {
        // The brush's preview of a 4 x 4 stamp, from one cell to the next and back: the old
        // preview's pixels drawn anew, the new one blended over them.
        View v(full, 16, tiles16, 0);
        v.editor->state().Stamp = TStamp::cut(QPoint(0, 0), QPoint(3, 3), 4);
        v.editor->state().CurrentTile = v.editor->state().Stamp.tiles.front();
        v.editor->tools().chooseTool(emPutTile);
        v.editor->tools().move({QPoint(600, 400)});
        int flip = 0;
        const DrawingFigure f = measure(
            [&] { v.editor->tools().move({QPoint(600 + 16 * (flip ^= 1), 400)}); }, yardstick);
        ok &= reportInCopies("a pointer move with the brush preview (a 4 x 4 stamp)", f, 0.1);
    }

    {
        // The flood preview on a map of one tile: each move to another cell searches until the
        // budget runs out, and shows nothing.
        View v(full, 16, tiles16, 0);
        {
            TCellEdit edit(v.document);
            for (int y = 0; y < MapRows; ++y)
                for (int x = 0; x < MapColumns; ++x)
                    edit.set(x, y, 5);
            edit.finish();
        }
        v.editor->state().CurrentTile = 9;
        v.editor->tools().chooseTool(emFloodFill);
        v.editor->tools().move({QPoint(600, 400)});
        int flip = 0;
        const DrawingFigure f = measure(
            [&] { v.editor->tools().move({QPoint(600 + 16 * (flip ^= 1), 400)}); }, yardstick);
        ok &= reportInCopies("the flood preview's search on the whole map", f, 1.0);
    }

    {
        View alone(full, 16, tiles16, 0);
        View shared(full, 16, tiles16, -1);
        for (View* v : {&alone, &shared})
            v->placeObjects(10000, 10000);
        both("full redraw, 10,000 objects in view", 4.35, alone, shared, redraw);
    }

    {
        // Opening as the user waits for it: the file read and the level shown in the view.
        View v(full, 16, tiles16, 0);
        v.placeObjects(100000, 1000);
        const TTileMetrics metrics = v.editor->tileSet().metrics();
        v.document.setLevelFileName(QStringLiteral("objects.lev"));
        WriteLevel(v.document, metrics);
        while (v.document.ObjectListCount() > 0)
            v.document.DeleteObject(v.document.ObjectListCount() - 1);
        v.document.setLevelFileName(QStringLiteral("bare.lev"));
        WriteLevel(v.document, metrics);
        const auto open = [&](const char* name) {
            QFile file(QString::fromLatin1(name));
            file.open(QIODevice::ReadOnly);
            ReadLevel(file, v.document);
            v.editor->view().paint();
        };
        const Figure f = pairedRatio(
            Samples, [&] { open("objects.lev"); }, [&] { open("bare.lev"); }, [] {}, 3);
        ok &= report("open and show a level, 100,000 objects / no objects", f, 3.0);
    }

    {
        // The view at every zoom step, over a level of which every cell is set.
        View alone(full, 16, tiles16, 0);
        View shared(full, 16, tiles16, -1);
        for (int e = TZoom::MinExponent; e <= TZoom::MaxExponent; ++e) {
            for (View* v : {&alone, &shared}) {
                v->editor->setZoom(TZoom::fromExponent(e));
                v->editor->view().panBy(QPoint(3, 5)); // inside a cell wherever cells are larger
            }
            const QByteArray what = QStringLiteral("full redraw at zoom %1")
                                        .arg(TZoom::fromExponent(e).text())
                                        .toUtf8();
            both(what.constData(), 1.75, alone, shared, redraw);
        }

        // A notch of Ctrl+wheel in the middle of the view, in and out by turns: the new scale,
        // the scroll bars, the redraw.
        const auto wheelZoom = [](View& v, int& turn) {
            const QPointF at(960, 540);
            QWheelEvent event(at, v.box->mapToGlobal(at), QPoint(),
                              QPoint(0, (turn ^= 1) ? 120 : -120), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(v.box, &event);
        };
        int turn = 0;
        for (View* v : {&alone, &shared})
            v->editor->setZoom(TZoom());
        both("zoom step by Ctrl+wheel, 1 and 2 by turns", 2.6, alone, shared,
             [&](View& v) { wheelZoom(v, turn); });

        // Dragging the view with the middle button by a pixel, back and forth.
        for (View* v : {&alone, &shared}) {
            v->editor->setZoom(TZoom());
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(500, 500), QPointF(500, 500),
                              Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
            QCoreApplication::sendEvent(v->box, &press);
        }
        int step = 0;
        both("pan by a pixel with the middle button, zoom 1", 0.9, alone, shared, [&](View& v) {
            const QPointF at((step ^= 1) ? 501 : 500, 500);
            QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::MiddleButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(v.box, &move);
        });
        for (View* v : {&alone, &shared})
            v->editor->setZoom(TZoom::fromExponent(2));
        both("pan by a pixel with the middle button, zoom 4", 0.9, alone, shared, [&](View& v) {
            const QPointF at(500, (step ^= 1) ? 501 : 500);
            QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::MiddleButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(v.box, &move);
        });
    }

    {
        // The overview after one cell was painted: its colours and its widget's part.
        View v(full, 16, tiles16, 0);
        v.editor->view().paint();
        TOverview overview(v.editor->cellColours());
        overview.resize(512, 512);
        QObject::connect(v.editor.get(), &TLevelEditor::cellColoursChanged, &overview,
                         &TOverview::cellsChanged);
        overview.show();
        QCoreApplication::processEvents();
        int cell = 0;
        const DrawingFigure f = measure(
            [&] {
                const int at = (cell = (cell + 37) % 1024);
                v.document.SetCell(at, 500, std::uint8_t(at));
            },
            yardstick);
        ok &= report("overview after a one-cell edit", f, 0.09);
    }

    {
        const QSize small(585, 289);
        Yardsticks yardsticks(small);
        View v(small, 16, tiles16, 0);
        const DrawingFigure redraw = measure([&] { v.editor->view().paint(); }, yardsticks);
        std::printf("yardstick: the floor and the copy of a 585 x 289 RGB32 frame\n");
        ok &= report("redraw of the default view 585 x 289, 16 x 16 tiles", redraw, 2.6);
    }
    return ok ? 0 : 1;
}
