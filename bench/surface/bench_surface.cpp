// Redraw and pointer-movement costs of the level view, as ratios against one full-frame copy
// (QPainter::drawImage of an RGB32 image onto another of the same size) measured in this run.

#include "Baselines.h"
#include "LevelDocument.h"
#include "LevelEditor.h"
#include "ObjectCatalogue.h"
#include "PaintBox.h"
#include "PairedRatio.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int Samples = 61;

Figure measure(const std::function<void()>& work, FrameCopy& yardstick)
{
    return pairedRatio(
        Samples, work, [&] { yardstick(); }, [] {}, 5);
}

// The main window's controls around an editor, with a level of varied tiles.
struct View
{
    QWidget window;
    PaintBox* box = new PaintBox(&window);
    QScrollBar* bottom = new QScrollBar(Qt::Horizontal, &window);
    QScrollBar* right = new QScrollBar(Qt::Vertical, &window);
    PaintBox* itemBox = new PaintBox(&window);
    QScrollBar* itemBar = new QScrollBar(Qt::Horizontal, &window);
    QComboBox* objectBox = new QComboBox(&window);
    TLevelDocument document;
    TObjectCatalogue catalogue;
    std::unique_ptr<TLevelEditor> editor;

    View(QSize size, int tileSize, const QString& tileFile)
    {
        box->resize(size);
        QResizeEvent resized(size, QSize());
        QCoreApplication::sendEvent(box, &resized);
        bottom->setRange(0, 1023);
        right->setRange(0, 1023);
        TEditorControls k;
        k.paintBox = box;
        k.bottomScrollBar = bottom;
        k.rightScrollBar = right;
        k.itemBox = itemBox;
        k.itemScrollBar = itemBar;
        k.objectBox = objectBox;
        QAction** items[] = {&k.viewLevelObject, &k.viewGrid, &k.vNone, &k.vTop,
                             &k.vBottom,         &k.hNone,    &k.hLeft, &k.hRight};
        for (QAction** item : items) {
            *item = new QAction(&window);
            (*item)->setCheckable(true);
        }
        k.viewLevelObject->setChecked(true);
        editor = std::make_unique<TLevelEditor>(document, catalogue, k, [](const QString&) {});
        editor->connectControls();
        editor->tileSet().setMetrics({tileSize, tileSize, 4});
        editor->tileSet().LoadTileBitmap(tileFile);
        QRandomGenerator random(7);
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x)
                document.SetCell(x, y, std::uint8_t(random.bounded(256)));
        bottom->setValue(100);
        right->setValue(200);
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

bool report(const char* what, const Figure& f, double bound)
{
    const bool ok = f.ratio <= bound;
    std::printf("%-54s %6.3f x  (bound %.2f x)  %s   [%7.1f us / %7.1f us]\n", what, f.ratio, bound,
                ok ? "ok" : "MISSED", f.measured / 1000, f.baseline / 1000);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    const QString tiles8 = writeTileBitmap(dir.path(), 8);
    const QString tiles16 = writeTileBitmap(dir.path(), 16);
    const QSize full(1920, 1080);
    bool ok = true;

    FrameCopy yardstick(full);
    std::printf("yardstick: one 1920 x 1080 RGB32 drawImage, run alternately with each figure\n");

    for (int tileSize : {8, 16}) {
        View v(full, tileSize, tileSize == 8 ? tiles8 : tiles16);
        const Figure off = measure([&] { v.editor->PaintBoxPaint(); }, yardstick);
        v.editor->ViewGridClick();
        const Figure on = measure([&] { v.editor->PaintBoxPaint(); }, yardstick);
        const QByteArray off_ =
            QStringLiteral("redraw 1920 x 1080, %1 x %1 tiles, grid off").arg(tileSize).toUtf8();
        const QByteArray on_ =
            QStringLiteral("redraw 1920 x 1080, %1 x %1 tiles, grid on").arg(tileSize).toUtf8();
        ok &= report(off_.constData(), off, tileSize == 8 ? 0.75 : 0.6);
        ok &= report(on_.constData(), on, 1.5);
    }

    {
        View v(full, 16, tiles16);
        for (int i = 1; i <= 10; ++i) {
            QImage picture(24, 24, QImage::Format_RGB32);
            picture.fill(qRgb(20 * i, 100, 255 - 20 * i));
            const QByteArray file = QStringLiteral("p%1.bmp").arg(i).toUtf8();
            picture.save(QString::fromUtf8(file), "BMP");
            TObjectInfo info;
            info.Type = i;
            SetFieldText(info.Name, sizeof info.Name,
                         QByteArray("object ") + QByteArray::number(i));
            info.Width = 24;
            info.Height = 24;
            SetFieldText(info.BitmapFile, sizeof info.BitmapFile, file);
            v.catalogue.AddOrReplace(info, FieldText(info.Name, sizeof info.Name));
        }
        QRandomGenerator random(11);
        const int originX = 100 * 16, originY = 200 * 16;
        for (int i = 0; i < 1000; ++i)
            v.document.AppendObject(TLevelObject{1 + i % 10, i, originX + random.bounded(1880),
                                                 originY + random.bounded(1040)});
        v.document.editHeader(
            [&](TLevelHeader& h) { h.ObjectCount = v.document.ObjectListCount(); });
        v.editor->DeleteObjectButtonClick();
        // A point no object covers: the hit test walks all of them.
        v.document.AppendObject(TLevelObject{1, 0, originX - 100, originY - 100});
        int flip = 0;
        const Figure move =
            measure([&] { v.editor->PaintBoxMouseMove(1910 + (flip ^= 1), 1075); }, yardstick);
        ok &= report("delete mode, 1000 objects: one pointer movement", move, 1.5);
        const int decodes = v.editor->objectImages().cache().decodeCount();
        std::printf("pictures decoded over all movements: %d (bound 10)  %s\n", decodes,
                    decodes <= 10 ? "ok" : "MISSED");
        ok &= decodes <= 10;
    }

    {
        const QSize small(585, 289);
        FrameCopy copy(small);
        View v(small, 16, tiles16);
        const Figure redraw = measure([&] { v.editor->PaintBoxPaint(); }, copy);
        std::printf("yardstick: one 585 x 289 RGB32 drawImage\n");
        ok &= report("redraw of the default view 585 x 289, 16 x 16 tiles", redraw, 1.5);
    }
    return ok ? 0 : 1;
}
