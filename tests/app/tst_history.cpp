#include "Application.h"
#include "LevelFile.h"
#include "Main.h"
#include "MainWindowDriver.h"
#include "ObjectCatalogue.h"
#include "OptionsForm.h"
#include "PaintBox.h"
#include "SpinEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <memory>
#include <utility>

using namespace MainWindowDriver;

// The edit history in the main window, driven through the window's own input as a user does.
class TestHistory : public QObject
{
    Q_OBJECT

    ExampleSession m_session;

    // Opens the menu with Alt and its letter, goes down to the item and takes it.
    static void chooseFromMenu(QMenu* menu, Qt::Key letter, QAction* item)
    {
        // The offscreen platform gives the activation back from a closed menu only when told.
        if (QApplication::activeWindow() != MainForm)
            QApplication::setActiveWindow(MainForm);
        QTest::keyClick(MainForm, letter, Qt::AltModifier);
        QTRY_VERIFY(menu->isVisible());
        for (int i = 0; i < 30 && menu->activeAction() != item; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(menu->activeAction(), item);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY(!menu->isVisible());
        QCoreApplication::processEvents();
        if (QApplication::activeWindow() != MainForm)
            QApplication::setActiveWindow(MainForm);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_session.enterFolder()); }
    void cleanupTestCase() { m_session.leaveFolder(); }
    void init() { QVERIFY(m_session.open()); }
    void cleanup() { m_session.close(); }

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
        QVERIFY(m_session.dialogs->messages.isEmpty());
        QVERIFY(!form.EditUndo->isEnabled());
        QVERIFY(!form.EditRedo->isEnabled());
    }

    // The level's Modified follows the history; the catalogue's is its own, kept by its editing
    // and its file commands: an undo leaves it, Save Objects As clears it alone.
    void theCataloguesModifiedStaysApart()
    {
        TMainForm& form = *MainForm;
        TObjectInfo lamp;
        lamp.Type = 9;
        lamp.Width = lamp.Height = 8;
        SetFieldText(lamp.Name, sizeof lamp.Name, "Lamp");
        form.level().addOrReplaceObjectInfo(lamp, "Lamp"); // as Add/Edit Object Info does
        QVERIFY(form.catalogue().Modified());
        QVERIFY(!form.level().Modified());

        click(form.ItemBox, QPoint(2 * 48 + 10, 10));
        click(form.PaintBox, QPoint(8, 24));
        QCOMPARE(form.level().Cell(0, 1), 2);
        QVERIFY(form.level().Modified());
        key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!form.level().Modified());
        QVERIFY(form.catalogue().Modified());
        key(Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(form.level().Modified());

        m_session.dialogs->chooseFile(QStringLiteral("saved.lbj"));
        chooseFromMenu(form.File, Qt::Key_F, form.FileSaveObjectsAs);
        QVERIFY(m_session.dialogs->scriptDone());
        QVERIFY(QFile::exists(QStringLiteral("saved.lbj")));
        QVERIFY(!form.catalogue().Modified());
        QVERIFY(form.level().Modified());

        // New asks about the level alone, and leaves both unmodified.
        m_session.dialogs->answer(MsgResult::No);
        key(Qt::Key_N, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QVERIFY(m_session.dialogs->scriptDone());
        QCOMPARE(m_session.dialogs->messages.size(), 1);
        QVERIFY(!form.level().Modified());
        QVERIFY(!form.catalogue().Modified());
    }

    // The tile metrics that Options sets are what a save writes, undone and done again: the
    // file as opened but for the three numbers, then the file as opened.
    void optionsMetricsAreWhatASaveWrites()
    {
        TMainForm& form = *MainForm;
        const QByteArray original = bytesOf(QStringLiteral("level.lev"));
        QByteArray expected = original;
        for (const auto& [offset, value] : {std::pair{12, 24}, {16, 16}, {20, 2}})
            qToLittleEndian(std::int32_t(value), expected.data() + offset);
        QVERIFY(expected != original);

        QTimer::singleShot(0, Options, [] {
            Options->tileWidthEdit->setValue(24);
            Options->tilesPerRowEdit->setValue(2);
            QTest::mouseClick(Options->okButton, Qt::LeftButton);
        });
        chooseFromMenu(form.Edit, Qt::Key_E, form.EditOptions);
        QCOMPARE(form.level().tileMetrics(), (TTileMetrics{24, 16, 2}));
        QCOMPARE(form.editor().tileSet().metrics(), (TTileMetrics{24, 16, 2}));
        save();
        QCOMPARE(bytesOf(QStringLiteral("level.lev")), expected);

        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(form.editor().tileSet().metrics(), (TTileMetrics{16, 16, 4}));
        QVERIFY(form.level().Modified());
        save();
        QCOMPARE(bytesOf(QStringLiteral("level.lev")), original);
        key(Qt::Key_Y, Qt::ControlModifier);
        save();
        QCOMPARE(bytesOf(QStringLiteral("level.lev")), expected);
        QVERIFY(!form.level().Modified());
    }

    void strokesAreOneStepEach()
    {
        TMainForm& form = *MainForm;
        const QByteArray original = bytesOf(QStringLiteral("level.lev"));
        click(form.ItemBox, QPoint(2 * 48 + 10, 10)); // tile 2
        // The brush draws as it goes, along row 1.
        move(form.PaintBox, QPoint(8, 24));
        QTest::mousePress(window(), Qt::LeftButton, {}, at(form.PaintBox, QPoint(8, 24)));
        for (int x = 8; x <= 120; x += 8) {
            QTest::mouseMove(window(), at(form.PaintBox, QPoint(x, 24)));
            QCOMPARE(form.level().Cell(x / 16, 1), 2);
            QCOMPARE(form.level().Cell(x / 16 + 1, 1), 0);
        }
        QTest::mouseRelease(window(), Qt::LeftButton, {}, at(form.PaintBox, QPoint(120, 24)));
        drag(form.PaintBox, QPoint(8, 56), QPoint(120, 56), 14); // and along row 3
        QCOMPARE(form.level().Cell(7, 3), 2);

        key(Qt::Key_Z, Qt::ControlModifier);
        for (int x = 0; x <= 7; ++x) {
            QCOMPARE(form.level().Cell(x, 3), 0);
            QCOMPARE(form.level().Cell(x, 1), 2);
        }
        QCOMPARE(form.EditUndo->text(), QStringLiteral("&Undo Paint Tiles"));
        key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!form.EditUndo->isEnabled());
        QVERIFY(!form.level().Modified());
        save();
        QCOMPARE(bytesOf(QStringLiteral("level.lev")), original);
        key(Qt::Key_Y, Qt::ControlModifier);
        key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(form.level().Cell(7, 1), 2);
        QCOMPARE(form.level().Cell(7, 3), 2);
        QVERIFY(!form.EditRedo->isEnabled());
    }

    void openClearsTheHistory()
    {
        TMainForm& form = *MainForm;
        click(form.ItemBox, QPoint(2 * 48 + 10, 10)); // tile 2, where tile 0 is
        click(form.PaintBox, QPoint(8, 8));
        QVERIFY(form.EditUndo->isEnabled());
        m_session.dialogs->answer(MsgResult::No);
        m_session.dialogs->chooseFile(QStringLiteral("level.lev"));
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
