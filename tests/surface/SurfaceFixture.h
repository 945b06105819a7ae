#pragma once

// A stand-in for the main window's controls around a TLevelEditor, for the surface's tests.

#include "LevelDocument.h"
#include "LevelEditor.h"
#include "LevelFile.h"
#include "ObjectCatalogue.h"
#include "PaintBox.h"
#include "RenderFixture.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWidget>
#include <cstring>
#include <memory>

struct SurfaceFixture
{
    QWidget window;
    PaintBox* view = new PaintBox(&window);
    QScrollBar* bottom = new QScrollBar(Qt::Horizontal, &window);
    QScrollBar* right = new QScrollBar(Qt::Vertical, &window);
    PaintBox* itemBox = new PaintBox(&window);
    QScrollBar* itemBar = new QScrollBar(Qt::Horizontal, &window);
    QComboBox* objectBox = new QComboBox(&window);
    QAction* viewLevelObject = checkable(true);
    QAction* viewGrid = checkable(false);
    QAction* vNone = checkable(true);
    QAction* vTop = checkable(false);
    QAction* vBottom = checkable(false);
    QAction* hNone = checkable(true);
    QAction* hLeft = checkable(false);
    QAction* hRight = checkable(false);
    TLevelDocument document;
    const TObjectCatalogue& catalogue = document.catalogue();
    QString hint = QStringLiteral("(not set)");
    int paints = 0;
    std::unique_ptr<TLevelEditor> editor;

    // drawingHelpers: as for TLevelEditor; the default follows the machine.
    explicit SurfaceFixture(QSize viewSize = QSize(585, 289), int drawingHelpers = -1)
    {
        resizeView(viewSize);
        for (QScrollBar* bar : {bottom, right}) {
            bar->setRange(0, 1023);
            bar->setPageStep(0);
        }
        itemBox->resize(240, 48);
        QResizeEvent itemResize(itemBox->size(), QSize());
        QCoreApplication::sendEvent(itemBox, &itemResize);
        itemBar->setRange(0, 251);
        TEditorControls controls;
        controls.paintBox = view;
        controls.bottomScrollBar = bottom;
        controls.rightScrollBar = right;
        controls.itemBox = itemBox;
        controls.itemScrollBar = itemBar;
        controls.objectBox = objectBox;
        controls.viewLevelObject = viewLevelObject;
        controls.viewGrid = viewGrid;
        controls.vNone = vNone;
        controls.vTop = vTop;
        controls.vBottom = vBottom;
        controls.hNone = hNone;
        controls.hLeft = hLeft;
        controls.hRight = hRight;
        editor = std::make_unique<TLevelEditor>(
            document, controls, [this](const QString& text) { hint = text; }, nullptr,
            drawingHelpers);
        editor->connectControls();
        QObject::connect(view, &PaintBox::paint, [this] { ++paints; });
        QObject::connect(bottom, &QScrollBar::valueChanged, [this] { ++paints; });
        QObject::connect(right, &QScrollBar::valueChanged, [this] { ++paints; });
        tiles().TileBitmap = numberedTiles(16, 16);
    }

    QAction* checkable(bool checked)
    {
        auto* action = new QAction(&window);
        action->setCheckable(true);
        action->setChecked(checked);
        return action;
    }

    // A hidden widget gets its resize event only when shown; the surface follows it at once.
    void resizeView(QSize size)
    {
        view->resize(size);
        QResizeEvent event(size, QSize());
        QCoreApplication::sendEvent(view, &event);
    }

    TTileSet& tiles() { return editor->tileSet(); }
    TEditorState& state() { return editor->state(); }
    QImage& surface() { return view->surface(); }

    // The platform's order for a left press and release over the view.
    void leftClick()
    {
        editor->PaintBoxMouseDown(Qt::LeftButton);
        editor->PaintBoxClick();
        editor->PaintBoxMouseUp();
    }
    void moveTo(int x, int y) { editor->PaintBoxMouseMove(x, y); }
    void placeObject(std::int32_t type, int x, int y, std::int32_t param = 0)
    {
        // Part of the scene, not an edit of the user's.
        document.AppendObject(TLevelObject{type, param, x, y});
        document.setModified(false);
    }
    // The file the level would be saved as, as it stands (level.lev in the current folder).
    QByteArray savedLevel()
    {
        const bool modified = document.Modified();
        document.setLevelFileName(QStringLiteral("level.lev"));
        WriteLevel(document);
        document.setModified(modified);
        QFile file(QStringLiteral("level.lev"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }
    // Undoes the last step, then redoes it: true when that gives back the file before (and the
    // level counts as unmodified there), then the file after.
    bool undoAndRedoGiveBack(const QByteArray& before)
    {
        const QByteArray after = savedLevel();
        editor->EditUndoClick();
        const bool undone = savedLevel() == before && !document.Modified();
        editor->EditRedoClick();
        return undone && savedLevel() == after;
    }
    // Ticks the alignment settings named: T, B, L, R for top, bottom, left, right.
    void align(const QString& ticks)
    {
        if (ticks.contains(QLatin1Char('T')))
            editor->VTopClick();
        if (ticks.contains(QLatin1Char('B')))
            editor->VBottomClick();
        if (ticks.contains(QLatin1Char('L')))
            editor->HLeftClick();
        if (ticks.contains(QLatin1Char('R')))
            editor->HRightClick();
    }
    // Fills the view with a colour no tile has, to see what a redraw writes.
    void clearView() { surface().fill(qRgb(1, 2, 3)); }
};

// The tile numbered by numberedTiles whose pixel (x, y) of the view shows.
inline int tileAt(const QImage& surface, int x, int y)
{
    return qRed(surface.pixel(x, y));
}
