#pragma once

// Drives the main window through the window's own input, as a user does: mouse and keys go to
// the window, which routes them to the control under the pointer, the control with the focus,
// or a shortcut.

#include "LevelFile.h"
#include "Main.h"
#include "MainWindowStart.h"
#include "ObjectCatalogue.h"
#include "ScriptedDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <memory>

namespace MainWindowDriver {

inline QWindow* window()
{
    return MainForm->windowHandle();
}

// A point of a control in the window's coordinates.
inline QPoint at(QWidget* control, QPoint point)
{
    return control->mapTo(control->window(), point);
}

inline void move(QWidget* control, QPoint point)
{
    QTest::mouseMove(window(), at(control, point));
}

inline void click(QWidget* control, QPoint point, Qt::KeyboardModifiers modifiers = {})
{
    move(control, point);
    QTest::mouseClick(window(), Qt::LeftButton, modifiers, at(control, point));
}

// A press, movements in steps of about step pixels, a release at the end.
inline void drag(QWidget* control, QPoint from, QPoint to, int steps = 1,
                 Qt::KeyboardModifiers modifiers = {})
{
    move(control, from);
    QTest::mousePress(window(), Qt::LeftButton, modifiers, at(control, from));
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(window(), at(control, from + (to - from) * i / steps));
    QTest::mouseRelease(window(), Qt::LeftButton, modifiers, at(control, to));
}

inline void key(int key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(window(), Qt::Key(key), modifiers);
}

inline void save()
{
    key(Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
}

inline QByteArray bytesOf(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// In the current folder: tiles.bmp, whose tile n is all of colour (n, 40, 90); objects.lbj
// describing a 24 x 24 crate of type 4 (default parameter 77); level.lev, naming both, with
// tile 3 at cell (5, 5) and two crates at (200, 100) and (300, 100), parameters 1 and 2.
inline void writeExampleFiles()
{
    QImage tiles(64, 1024, QImage::Format_RGB32);
    for (int n = 0; n < 256; ++n)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                tiles.setPixel((n % 4) * 16 + x, (n / 4) * 16 + y, qRgb(n, 40, 90));
    tiles.save(QStringLiteral("tiles.bmp"), "BMP");
    TObjectCatalogue catalogue;
    TObjectInfo crate;
    crate.Type = 4;
    crate.DefaultParam = 77;
    crate.Width = 24;
    crate.Height = 24;
    SetFieldText(crate.Name, sizeof crate.Name, "Crate");
    catalogue.AddOrReplace(crate, "Crate");
    catalogue.Save(QStringLiteral("objects.lbj"));
    TLevelDocument level;
    level.Reset(16, 16, 4);
    level.SetCell(5, 5, 3);
    level.AppendObject({4, 1, 200, 100});
    level.AppendObject({4, 2, 300, 100});
    level.setTileBitmapFileName(QStringLiteral("tiles.bmp"));
    level.setObjectFileName(QStringLiteral("objects.lbj"));
    level.setLevelFileName(QStringLiteral("level.lev"));
    WriteLevel(level, {16, 16, 4});
}

// A test's surroundings: a folder of its own with the example files, scripted dialogs, and the
// main window with the example level open; false when that failed.
struct ExampleSession
{
    QTemporaryDir folder;
    QString previousFolder;
    std::unique_ptr<ScriptedDialogs> dialogs;

    [[nodiscard]] bool enterFolder()
    {
        previousFolder = QDir::currentPath();
        return QDir::setCurrent(folder.path());
    }
    void leaveFolder() { QDir::setCurrent(previousFolder); }
    [[nodiscard]] bool open()
    {
        writeExampleFiles();
        dialogs = std::make_unique<ScriptedDialogs>();
        startWithLevel(*dialogs, folder.filePath(QStringLiteral("test.INI")),
                       QStringLiteral("level.lev"));
        return MainForm && MainForm->level().ObjectListCount() == 2;
    }
    void close()
    {
        closeWithoutQuestions();
        dialogs.reset();
    }
};

} // namespace MainWindowDriver
