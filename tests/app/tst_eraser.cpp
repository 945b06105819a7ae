#include "Application.h"
#include "EraserTool.h"
#include "MainWindowDriver.h"
#include "PaintBox.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <algorithm>

using namespace MainWindowDriver;

// The eraser, driven through the main window as a user does.
class TestEraser : public QObject
{
    Q_OBJECT

    ExampleSession m_session;

    static TEditMode mode() { return MainForm->editor().state().Mode; }
    // The middle of a view cell, with the view unscrolled.
    static QPoint cell(int x, int y) { return {x * 16 + 8, y * 16 + 8}; }

    // Tile 2 over cells 0..15 x 0..9, saved: the file the erasing is compared with.
    static QByteArray fillAndSave()
    {
        TMainForm& form = *MainForm;
        click(form.ItemBox, QPoint(2 * 48 + 10, 10));
        key(Qt::Key_P);
        drag(form.PaintBox, cell(0, 0), cell(15, 9), 3);
        save();
        return bytesOf(QStringLiteral("level.lev"));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_session.enterFolder()); }
    void cleanupTestCase() { m_session.leaveFolder(); }
    void init() { QVERIFY(m_session.open()); }
    void cleanup() { m_session.close(); }

    void strokeErasesTheCellsUnderThePointer()
    {
        TMainForm& form = *MainForm;
        TLevelDocument& level = form.level();
        const QByteArray filled = fillAndSave();
        QCOMPARE(level.Cell(15, 9), 2);

        key(Qt::Key_E);
        QCOMPARE(mode(), TEraserTool::traits.mode);
        // One fast movement from (1, 1) to (13, 7): every cell of the line between, no gap.
        drag(form.PaintBox, cell(1, 1), cell(13, 7));
        const std::vector<QPoint> line = LineCells({1, 1}, {13, 7});
        for (int y = 0; y <= 9; ++y)
            for (int x = 0; x <= 15; ++x) {
                const bool erased = std::find(line.begin(), line.end(), QPoint(x, y)) != line.end();
                QCOMPARE(int(level.Cell(x, y)), erased ? 0 : 2);
            }
        // The current tile stays: the eraser paints tile 0 without choosing it.
        QCOMPARE(form.editor().state().CurrentTile, 2);
        QVERIFY(level.Modified());
        QCOMPARE(form.EditUndo->text(), QStringLiteral("&Undo Paint Tiles"));

        // The stroke is one step: one undo takes it back whole, and the fill before it stays.
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(form.EditUndo->text(), QStringLiteral("&Undo Fill Rectangle"));
        save();
        QCOMPARE(bytesOf(QStringLiteral("level.lev")), filled);
        // Redo erases the line again.
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(level.Cell(7, 4), 0);
        QCOMPARE(level.Cell(7, 5), 2);
    }

    void shiftClickErasesALine()
    {
        TMainForm& form = *MainForm;
        TLevelDocument& level = form.level();
        fillAndSave();
        key(Qt::Key_E);
        click(form.PaintBox, cell(2, 3));
        click(form.PaintBox, cell(11, 3), Qt::ShiftModifier);
        for (int x = 0; x <= 15; ++x) {
            QCOMPARE(int(level.Cell(x, 3)), x >= 2 && x <= 11 ? 0 : 2);
            QCOMPARE(int(level.Cell(x, 2)), 2);
            QCOMPARE(int(level.Cell(x, 4)), 2);
        }
        // The line is a step of its own, after the click's.
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(level.Cell(2, 3), 0);
        QCOMPARE(level.Cell(3, 3), 2);
        QCOMPARE(form.EditUndo->text(), QStringLiteral("&Undo Paint Tiles"));
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(level.Cell(2, 3), 2);
        QCOMPARE(form.EditUndo->text(), QStringLiteral("&Undo Fill Rectangle"));
    }

    // Alt+click picks a tile in the painting tools; the eraser erases still, and the eyedropper
    // chosen from it hands back to the brush, which paints with the current tile.
    void eraserIsNoTileTool()
    {
        TMainForm& form = *MainForm;
        TLevelDocument& level = form.level();
        fillAndSave();
        key(Qt::Key_E);
        click(form.PaintBox, cell(4, 4), Qt::AltModifier);
        QCOMPARE(level.Cell(4, 4), 0);
        QCOMPARE(form.editor().state().CurrentTile, 2);
        key(Qt::Key_I);
        click(form.PaintBox, cell(4, 4));
        QCOMPARE(form.editor().state().CurrentTile, 0);
        QCOMPARE(mode(), emPutTile);
    }
};

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Ordelin"));
    TestEraser test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_eraser.moc"
