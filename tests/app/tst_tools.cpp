#include "Application.h"
#include "MainWindowDriver.h"
#include "PaintBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace MainWindowDriver;

// The painting and selection tools in the main window, chosen with their keys and driven with
// the mouse through the window, as a user does.
class TestTools : public QObject
{
    Q_OBJECT

    ExampleSession m_session;

    static TEditMode mode() { return MainForm->editor().state().Mode; }
    // The middle of a view cell, with the view unscrolled.
    static QPoint cell(int x, int y) { return {x * 16 + 8, y * 16 + 8}; }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_session.enterFolder()); }
    void cleanupTestCase() { m_session.leaveFolder(); }
    void init() { QVERIFY(m_session.open()); }
    void cleanup() { m_session.close(); }

    void keysChooseTheTools()
    {
        TMainForm& form = *MainForm;
        // The view has the focus from the start.
        QCOMPARE(QApplication::focusWidget(), form.PaintBox);
        const struct
        {
            Qt::Key key;
            TEditMode mode;
            QAction* item;
        } tools[] = {{Qt::Key_P, emRectangleFill, form.ToolRectangleFill},
                     {Qt::Key_F, emFloodFill, form.ToolFloodFill},
                     {Qt::Key_I, emEyedropper, form.ToolEyedropper},
                     {Qt::Key_R, emRectangleSelect, form.ToolRectangleSelect},
                     {Qt::Key_M, emMoveObjects, form.ToolMoveObjects},
                     {Qt::Key_B, emPutTile, form.ToolBrush}};
        for (const auto& tool : tools) {
            key(tool.key);
            QCOMPARE(mode(), tool.mode);
            // The Tools menu ticks the tool in use when it opens.
            form.Tools->popup(form.mapToGlobal(QPoint(80, 0)));
            QTRY_VERIFY(form.Tools->isVisible());
            QVERIFY(tool.item->isChecked());
            form.Tools->hide();
            form.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&form));
            QCOMPARE(QApplication::focusWidget(), form.PaintBox);
        }
        key(Qt::Key_Escape);
        QCOMPARE(mode(), emIdle);

        // The tool keys work while the object box has the focus, which it keeps.
        click(form.ObjectBox, QPoint(20, 8));
        key(Qt::Key_Escape); // the list closes
        QCOMPARE(QApplication::focusWidget(), form.ObjectBox);
        key(Qt::Key_F);
        QCOMPARE(mode(), emFloodFill);
        QCOMPARE(QApplication::focusWidget(), form.ObjectBox);
        key(Qt::Key_Escape);
        QCOMPARE(mode(), emIdle);
        // A click in the view gives it the focus back.
        click(form.PaintBox, cell(30, 15));
        QCOMPARE(QApplication::focusWidget(), form.PaintBox);
        key(Qt::Key_F);
        QCOMPARE(mode(), emFloodFill);
        QVERIFY(!form.level().Modified());
    }

    void paintingThroughTheWindow()
    {
        TMainForm& form = *MainForm;
        TLevelDocument& level = form.level();
        const QByteArray original = bytesOf(QStringLiteral("level.lev"));

        // Tile 2, one fast drag along row 1: no gap.
        click(form.ItemBox, QPoint(2 * 48 + 10, 10));
        drag(form.PaintBox, cell(0, 1), cell(12, 1));
        for (int x = 0; x <= 12; ++x)
            QCOMPARE(level.Cell(x, 1), 2);

        // Tile 4 in a rectangle dragged up and left.
        click(form.ItemBox, QPoint(4 * 48 + 10, 10));
        key(Qt::Key_P);
        QCOMPARE(mode(), emRectangleFill);
        drag(form.PaintBox, cell(9, 8), cell(3, 4), 3);
        QCOMPARE(level.Cell(3, 4), 4);
        QCOMPARE(level.Cell(9, 8), 4);
        QCOMPARE(level.Cell(5, 5), 4);
        QCOMPARE(level.Cell(10, 8), 0);
        QCOMPARE(form.EditUndo->text(), QStringLiteral("&Undo Fill Rectangle"));

        // Alt+click picks the tile under the pointer, I picks once and goes back.
        click(form.PaintBox, cell(5, 1), Qt::AltModifier);
        QCOMPARE(form.editor().state().CurrentTile, 2);
        QCOMPARE(mode(), emRectangleFill);
        key(Qt::Key_I);
        click(form.PaintBox, cell(4, 4));
        QCOMPARE(form.editor().state().CurrentTile, 4);
        QCOMPARE(form.ItemScrollBar->value(), 0);
        QCOMPARE(mode(), emRectangleFill);

        // Flood fill of the ground around it all with tile 200.
        click(form.ItemBox, QPoint(10, 10));
        form.ItemScrollBar->setValue(200);
        click(form.ItemBox, QPoint(10, 10));
        key(Qt::Key_F);
        click(form.PaintBox, cell(20, 10));
        QCOMPARE(level.Cell(1023, 1023), 200);
        QCOMPARE(level.Cell(0, 0), 200);
        QCOMPARE(level.Cell(5, 5), 4);
        QCOMPARE(level.Cell(6, 1), 2);
        QCOMPARE(form.EditUndo->text(), QStringLiteral("&Undo Flood Fill"));

        save();
        const QByteArray edited = bytesOf(QStringLiteral("level.lev"));
        for (int i = 0; i < 3; ++i)
            key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!form.EditUndo->isEnabled());
        save();
        QCOMPARE(bytesOf(QStringLiteral("level.lev")), original);
        for (int i = 0; i < 3; ++i)
            key(Qt::Key_Y, Qt::ControlModifier);
        save();
        QCOMPARE(bytesOf(QStringLiteral("level.lev")), edited);
    }

    void shiftClickDrawsALineWithTheModifierOfTheMouseEventAlone()
    {
        // No key event tells of Shift: it comes with the press alone, as from a touch pad's
        // modifier or a window that had the focus when Shift went down.
        TMainForm& form = *MainForm;
        TLevelDocument& level = form.level();
        click(form.ItemBox, QPoint(2 * 48 + 10, 10));
        QCOMPARE(mode(), emPutTile);
        click(form.PaintBox, cell(2, 3));
        QCOMPARE(level.Cell(2, 3), 2);
        click(form.PaintBox, cell(9, 3), Qt::ShiftModifier);
        for (int x = 2; x <= 9; ++x)
            QCOMPARE(level.Cell(x, 3), 2);
        QCOMPARE(level.Cell(10, 3), 0);
        // Without it a click paints its cell alone.
        click(form.PaintBox, cell(4, 7));
        QCOMPARE(level.Cell(4, 7), 2);
        QCOMPARE(level.Cell(3, 5), 0);
        QCOMPARE(level.Cell(9, 4), 0);
    }

    void selectionAndClipboardThroughTheWindow()
    {
        TMainForm& form = *MainForm;
        TLevelDocument& level = form.level();
        const QByteArray original = bytesOf(QStringLiteral("level.lev"));
        QVERIFY(!form.EditCopy->isEnabled());

        // Cells 4..6 x 5..7, with tile 3 at (5, 5) and, from (12, 6), the crate at (200, 100).
        key(Qt::Key_R);
        drag(form.PaintBox, cell(4, 5), cell(6, 7));
        drag(form.PaintBox, cell(12, 6), cell(13, 6), 1, Qt::ShiftModifier);
        QVERIFY(form.EditCopy->isEnabled());
        key(Qt::Key_C, Qt::ControlModifier);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data->hasFormat(QStringLiteral("application/x-ordelin-block")));
        // As text, a row a line: its cells apart by tabs, those not selected empty.
        const QString blank;
        const QString zero = QStringLiteral("0");
        QCOMPARE(data->text().section(QLatin1Char('\n'), 0, 0),
                 QStringList({zero, QStringLiteral("3"), zero, blank, blank, blank, blank, blank,
                              blank, blank})
                     .join(QLatin1Char('\t')));
        QCOMPARE(data->text().section(QLatin1Char('\n'), 1, 1),
                 QStringList({zero, zero, zero, blank, blank, blank, blank, blank, zero, zero})
                     .join(QLatin1Char('\t')));
        QVERIFY(!level.Modified());

        // Pasted with its top-left cell at the pointer's cell, the crate with it.
        key(Qt::Key_V, Qt::ControlModifier);
        click(form.PaintBox, cell(20, 10));
        QCOMPARE(level.Cell(21, 10), 3);
        QCOMPARE(level.ObjectListCount(), 3);
        QCOMPARE(level.ObjectAt(2).X, 200 + 16 * 16);
        QCOMPARE(level.ObjectAt(2).Y, 100 + 5 * 16);
        // The block stays on the pointer until Esc, which gives back the selecting tool.
        QCOMPARE(mode(), emPaste);
        key(Qt::Key_Escape);
        QCOMPARE(mode(), emRectangleSelect);

        // Backspace erases the selection: its cells and the crate in it.
        key(Qt::Key_Backspace);
        QCOMPARE(level.Cell(5, 5), 0);
        QCOMPARE(level.ObjectListCount(), 2);
        QCOMPARE(level.ObjectAt(0).Param, 2);
        key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!form.EditCut->isEnabled());
        QCOMPARE(form.EditUndo->text(), QStringLiteral("&Undo Erase Selection"));

        save();
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_Z, Qt::ControlModifier);
        save();
        QCOMPARE(bytesOf(QStringLiteral("level.lev")), original);
    }

    // The delete tool's outline follows the pointer over an object and goes when the pointer
    // moves on to another control; the view then shows what a whole redraw shows.
    void outlineGoesWhenThePointerLeavesTheView()
    {
        TMainForm& form = *MainForm;
        key(Qt::Key_Delete);
        QCOMPARE(mode(), emDeleteObject);
        const TOverlay none = form.editor().view().overlay();
        const TLevelObject& first = form.level().ObjectAt(0);
        move(form.PaintBox, QPoint(first.X + 1, first.Y + 1));
        QTRY_VERIFY(form.editor().view().overlay() != none);
        move(form.ItemBox, QPoint(10, 10));
        QTRY_COMPARE(form.editor().view().overlay(), none);
        const QImage shown = form.PaintBox->surface().copy();
        form.editor().view().paint();
        QCOMPARE(shown, form.PaintBox->surface());
    }

    void pasteIntoAnotherWindow()
    {
        TMainForm& form = *MainForm;
        key(Qt::Key_R);
        drag(form.PaintBox, cell(5, 5), cell(6, 5));
        key(Qt::Key_C, Qt::ControlModifier);
        // A second editor window, with a new level of its own.
        TMainForm other(m_session.folder.filePath(QStringLiteral("other.INI")));
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(other.EditPaste->isEnabled());
        QWindow* window = other.windowHandle();
        QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
        const QPoint at = other.PaintBox->mapTo(&other, QPoint(40, 40));
        QTest::mouseMove(window, at);
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        QCOMPARE(other.level().Cell(2, 2), 3);
        QCOMPARE(other.level().Cell(3, 2), 0);
        QVERIFY(other.level().Modified());
        other.level().setModified(false);
    }

    void movingObjectsThroughTheWindow()
    {
        TMainForm& form = *MainForm;
        TLevelDocument& level = form.level();
        const QByteArray original = bytesOf(QStringLiteral("level.lev"));
        key(Qt::Key_M);
        // The crate at (200, 100), dragged 30 pixels right, then nudged.
        drag(form.PaintBox, QPoint(205, 105), QPoint(235, 105), 3);
        QCOMPARE(level.ObjectAt(0), (TLevelObject{4, 1, 230, 100}));
        QCOMPARE(form.EditUndo->text(), QStringLiteral("&Undo Move Objects"));
        key(Qt::Key_Left);
        key(Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(level.ObjectAt(0), (TLevelObject{4, 1, 229, 116}));
        // Both crates chosen, and the Del key deletes them.
        click(form.PaintBox, QPoint(305, 105), Qt::ShiftModifier);
        QCOMPARE(form.editor().selection().objects(), (std::vector<int>{0, 1}));
        key(Qt::Key_Delete);
        QCOMPARE(level.ObjectListCount(), 0);
        QCOMPARE(mode(), emMoveObjects);
        for (int i = 0; i < 3; ++i)
            key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!form.EditUndo->isEnabled());
        save();
        QCOMPARE(bytesOf(QStringLiteral("level.lev")), original);
    }

    // A move, by a drag or by the arrow keys, keeps every moved object's corner on the map's
    // pixels: the selection stops at the edge as a whole, keeping its shape.
    void movesStopAtTheMapsEdge()
    {
        TMainForm& form = *MainForm;
        TLevelDocument& level = form.level();
        key(Qt::Key_M);
        click(form.PaintBox, QPoint(205, 105));
        click(form.PaintBox, QPoint(305, 105), Qt::ShiftModifier);
        QCOMPARE(form.editor().selection().objects(), (std::vector<int>{0, 1}));
        // Dragged far left and up, out of the view: the left crate stops at the map's corner.
        drag(form.PaintBox, QPoint(205, 105), QPoint(-400, -300), 4);
        QCOMPARE(level.ObjectAt(0), (TLevelObject{4, 1, 0, 0}));
        QCOMPARE(level.ObjectAt(1), (TLevelObject{4, 2, 100, 0}));
        QCOMPARE(form.EditUndo->text(), QStringLiteral("&Undo Move Objects"));
        // At the edge the arrows move nothing, and make no step.
        key(Qt::Key_Left);
        key(Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(level.ObjectAt(0), (TLevelObject{4, 1, 0, 0}));
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(level.ObjectAt(0), (TLevelObject{4, 1, 200, 100}));
        QVERIFY(!form.EditUndo->isEnabled());
        // A cell at a time the selection goes up to the edge, not past it.
        for (int i = 0; i < 7; ++i)
            key(Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(level.ObjectAt(0).Y, 0);
        QCOMPARE(level.ObjectAt(1).Y, 0);
        // Zoomed out to a cell a view pixel, dragged past the map's right and bottom edges: the
        // right crate's corner stops on the map's last pixel.
        key(Qt::Key_Z, Qt::ControlModifier);
        for (int i = 0; i < 4; ++i)
            key(Qt::Key_Minus, Qt::ControlModifier);
        const TEditorState& s = form.editor().state();
        const TViewport at(QPoint(s.ScrollX, s.ScrollY), form.editor().tileSet().metrics(), s.Zoom,
                           QPoint(s.OffsetX, s.OffsetY));
        const QPoint grab = at.viewPixel(QPoint(210, 110));
        drag(form.PaintBox, grab, grab + QPoint(3000, 3000), 4);
        QCOMPARE(level.ObjectAt(1), (TLevelObject{4, 2, 16383, 16383}));
        QCOMPARE(level.ObjectAt(0), (TLevelObject{4, 1, 16283, 16383}));
        key(Qt::Key_Right);
        key(Qt::Key_Down);
        QCOMPARE(level.ObjectAt(1), (TLevelObject{4, 2, 16383, 16383}));
        save();
        TLevelDocument saved;
        QFile file(QStringLiteral("level.lev"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        ReadLevel(file, saved);
        QCOMPARE(saved.ObjectAt(0), (TLevelObject{4, 1, 16283, 16383}));
        QCOMPARE(saved.ObjectAt(1), (TLevelObject{4, 2, 16383, 16383}));
    }

    // An edit that changes nothing makes no step to take back.
    void editsThatChangeNothingMakeNoStep()
    {
        TMainForm& form = *MainForm;
        // Nudges that bring a crate back where it was leave no step.
        key(Qt::Key_M);
        click(form.PaintBox, QPoint(205, 105));
        key(Qt::Key_Right);
        QCOMPARE(form.EditUndo->text(), QStringLiteral("&Undo Move Objects"));
        key(Qt::Key_Left);
        QCOMPARE(form.level().ObjectAt(0), (TLevelObject{4, 1, 200, 100}));
        QVERIFY(!form.EditUndo->isEnabled());
        QVERIFY(!form.level().Modified());
        // Tile 3 where tile 3 is: a brush stroke, a rectangle, a flood fill.
        click(form.ItemBox, QPoint(3 * 48 + 10, 10));
        QCOMPARE(form.editor().state().CurrentTile, 3);
        click(form.PaintBox, cell(5, 5));
        key(Qt::Key_P);
        drag(form.PaintBox, cell(5, 5), cell(5, 5));
        key(Qt::Key_F);
        click(form.PaintBox, cell(5, 5));
        QVERIFY(!form.EditUndo->isEnabled());
        QCOMPARE(form.EditUndo->text(), QStringLiteral("&Undo"));
        form.level().setModified(false);
    }
};

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Ordelin"));
    TestTools test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tools.moc"
