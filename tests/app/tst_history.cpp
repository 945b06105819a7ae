#include "Application.h"
#include "LevelFile.h"
#include "Main.h"
#include "MainWindowDriver.h"
#include "PaintBox.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace MainWindowDriver;

// The edit history in the main window, driven through the window's own input as a user does.
class TestHistory : public QObject
{
    Q_OBJECT

    ExampleSession m_session;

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
