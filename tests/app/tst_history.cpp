#include "Application.h"
#include "LevelFile.h"
#include "Main.h"
#include "MainWindowStart.h"
#include "ObjectCatalogue.h"
#include "PaintBox.h"
#include "ScriptedDialogs.h"
#include "Startup.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <memory>

// The edit history in the main window, driven through the window's own input as a user does:
// mouse and keys go to the window, which routes them to the control under the pointer, the
// control with the focus, or a shortcut.
class TestHistory : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_previousFolder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;

    QWindow* window() const { return MainForm->windowHandle(); }
    // A point of a control in the window's coordinates.
    static QPoint at(QWidget* control, QPoint point)
    {
        return control->mapTo(control->window(), point);
    }
    void click(QWidget* control, QPoint point)
    {
        QTest::mouseMove(window(), at(control, point));
        QTest::mouseClick(window(), Qt::LeftButton, {}, at(control, point));
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(window(), Qt::Key(key), modifiers);
    }
    void save()
    {
        key(Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    static QByteArray bytesOf(const QString& fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_previousFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }
    void cleanupTestCase() { QDir::setCurrent(m_previousFolder); }

    void init()
    {
        QImage tiles(64, 1024, QImage::Format_RGB32);
        for (int n = 0; n < 256; ++n)
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    tiles.setPixel((n % 4) * 16 + x, (n / 4) * 16 + y, qRgb(n, 40, 90));
        QVERIFY(tiles.save(QStringLiteral("tiles.bmp"), "BMP"));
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

        m_dialogs = std::make_unique<ScriptedDialogs>();
        startWithLevel(*m_dialogs, m_dir.filePath(QStringLiteral("test.INI")),
                       QStringLiteral("level.lev"));
        QCOMPARE(MainForm->level().ObjectListCount(), 2);
    }

    void cleanup()
    {
        closeWithoutQuestions();
        m_dialogs.reset();
    }

    void undoAndRedoThroughTheWindow()
    {
        TMainForm& form = *MainForm;
        const QByteArray original = bytesOf(QStringLiteral("level.lev"));
        QVERIFY(!form.EditUndo->isEnabled());
        QCOMPARE(form.EditUndo->text(), QStringLiteral("&Undo"));

        // Tile 2 from the palette, dragged across four cells of row 1.
        click(form.ItemBox, QPoint(2 * 48 + 10, 10));
        QTest::mouseMove(window(), at(form.PaintBox, QPoint(8, 24)));
        QTest::mousePress(window(), Qt::LeftButton, {}, at(form.PaintBox, QPoint(8, 24)));
        for (int x = 8; x <= 60; x += 4)
            QTest::mouseMove(window(), at(form.PaintBox, QPoint(x, 24)));
        QTest::mouseRelease(window(), Qt::LeftButton, {}, at(form.PaintBox, QPoint(60, 24)));
        QCOMPARE(form.level().Cell(3, 1), 2);
        QCOMPARE(form.EditUndo->text(), QStringLiteral("&Undo Paint Tiles"));

        // A crate chosen with the keyboard in the object box, placed with a click.
        click(form.ObjectBox, QPoint(20, 8));
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QCOMPARE(form.editor().state().Mode, emPutObject);
        click(form.PaintBox, QPoint(100, 150));
        QCOMPARE(form.level().ObjectListCount(), 3);
        QCOMPARE(form.EditUndo->text(), QStringLiteral("&Undo Place Object"));

        // The first object deleted with the delete tool, chosen by its key.
        key(Qt::Key_Delete);
        click(form.PaintBox, QPoint(205, 105));
        QCOMPARE(form.level().ObjectListCount(), 2);
        QCOMPARE(form.level().ObjectAt(0).Param, 2);
        QCOMPARE(form.EditUndo->text(), QStringLiteral("&Undo Delete Object"));

        save();
        const QByteArray edited = bytesOf(QStringLiteral("level.lev"));
        QVERIFY(edited != original);

        for (int i = 0; i < 3; ++i)
            key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!form.EditUndo->isEnabled());
        QCOMPARE(form.EditRedo->text(), QStringLiteral("&Redo Paint Tiles"));
        QVERIFY(form.level().Modified()); // the saved state lies three steps on
        save();
        QCOMPARE(bytesOf(QStringLiteral("level.lev")), original);

        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        key(Qt::Key_Y, Qt::ControlModifier);
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!form.EditRedo->isEnabled());
        QCOMPARE(form.EditRedo->text(), QStringLiteral("&Redo"));
        save();
        QCOMPARE(bytesOf(QStringLiteral("level.lev")), edited);
        QVERIFY(!form.level().Modified());

        // Back to the state last saved is unmodified: New asks nothing.
        key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(form.level().Modified());
        key(Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(!form.level().Modified());
        key(Qt::Key_N, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QVERIFY(m_dialogs->messages.isEmpty());
        QVERIFY(!form.EditUndo->isEnabled());
        QVERIFY(!form.EditRedo->isEnabled());
    }

    void openClearsTheHistory()
    {
        TMainForm& form = *MainForm;
        click(form.ItemBox, QPoint(10, 10));
        click(form.PaintBox, QPoint(8, 8));
        QVERIFY(form.EditUndo->isEnabled());
        m_dialogs->answer(MsgResult::No);
        m_dialogs->chooseFile(QStringLiteral("level.lev"));
        key(Qt::Key_O, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QVERIFY(!form.EditUndo->isEnabled());
        QVERIFY(!form.level().Modified());
    }
};

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Ordelin"));
    TestHistory test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_history.moc"
