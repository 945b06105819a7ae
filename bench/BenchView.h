/*
 * Builds a bare window with the paint box, scroll bars, item strip and object box that a
 * TLevelEditor drives, so benchmarks can exercise the view's code. BenchView creates each widget
 * as a child of its window and sizes the paint box. It then gives the widgets, with eight
 * checkable actions, to a new editor over its own document and connects them. addPicturedTypes
 * adds ten object types to a document, each with a picture saved as a BMP file.
 */
#pragma once

// The main window's controls around an editor, as the benchmarks that drive the view use them.

#include "LevelDocument.h"
#include "LevelEditor.h"
#include "ObjectCatalogue.h"
#include "PaintBox.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWidget>
#include <memory>

struct BenchView
{
    QWidget window;
    PaintBox* box = new PaintBox(&window);
    QScrollBar* bottom = new QScrollBar(Qt::Horizontal, &window);
    QScrollBar* right = new QScrollBar(Qt::Vertical, &window);
    PaintBox* itemBox = new PaintBox(&window);
    QScrollBar* itemBar = new QScrollBar(Qt::Horizontal, &window);
    QComboBox* objectBox = new QComboBox(&window);
    TLevelDocument document;
    // Declared after document, so it is destroyed first; the editor is built on that document.
    std::unique_ptr<TLevelEditor> editor;

    // helpers: the editor's drawing helper threads (< 0: as many as the machine spares).
    BenchView(QSize size, int helpers)
    {
        window.resize(size + QSize(40, 40));
        box->resize(size);
        // The window is never shown, and Qt holds back a hidden widget's resize event until it is
        // shown, so the box is sent one here to learn its size at once.
        QResizeEvent resized(size, QSize());
        QCoreApplication::sendEvent(box, &resized);
        bottom->setRange(0, 1023);
        right->setRange(0, 1023);
        itemBar->setRange(0, 251);
        TEditorControls k;
        k.paintBox = box;
        k.bottomScrollBar = bottom;
        k.rightScrollBar = right;
        k.itemBox = itemBox;
        k.itemScrollBar = itemBar;
        k.objectBox = objectBox;
        // Only viewLevelObject starts checked; the other seven are created unchecked.
        QAction** items[] = {&k.viewLevelObject, &k.viewGrid, &k.vNone, &k.vTop,
                             &k.vBottom,         &k.hNone,    &k.hLeft, &k.hRight};
        for (QAction** item : items) {
            *item = new QAction(&window);
            (*item)->setCheckable(true);
        }
        k.viewLevelObject->setChecked(true);
        editor = std::make_unique<TLevelEditor>(
            document, k, [](const QString&) {}, nullptr, helpers);
        editor->connectControls();
    }
};

// Ten pictured 24 x 24 types, "object 1" to "object 10"; their pictures are written as
// <prefix>p1.bmp and on.
inline void addPicturedTypes(TLevelDocument& document, const QString& prefix)
{
    for (int i = 1; i <= 10; ++i) {
        QImage picture(24, 24, QImage::Format_RGB32);
        picture.fill(qRgb(20 * i, 100, 255 - 20 * i));
        // With prefix "/tmp/b" and i = 3, this gives "/tmp/bp3.bmp".
        const QString file = QStringLiteral("%1p%2.bmp").arg(prefix).arg(i);
        picture.save(file, "BMP");
        TObjectInfo info;
        info.Type = i;
        SetFieldText(info.Name, sizeof info.Name, QByteArray("object ") + QByteArray::number(i));
        info.Width = 24;
        info.Height = 24;
        SetFieldText(info.BitmapFile, sizeof info.BitmapFile, QFile::encodeName(file));
        document.addOrReplaceObjectInfo(info, FieldText(info.Name, sizeof info.Name));
    }
}
