#include "Application.h"
#include "ExportedLevel.h"
#include "MainWindowDriver.h"
#include "PaintBox.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QSet>
#include <QTest>

using namespace MainWindowDriver;

// The Tiles panel and its stamps, driven through the main window as a user does. The example
// bitmap holds 4 tiles a row, so the panel's grid has 4 columns of 16 x 16 tiles.
class TestTilesPanel : public QObject
{
    Q_OBJECT

    ExampleSession m_session;

    static QPoint cell(int x, int y) { return {x * 16 + 8, y * 16 + 8}; }
    // The middle of grid tile (column, row) at zoom 1.
    static QPoint tile(int column, int row) { return {column * 16 + 8, row * 16 + 8}; }
    static QWidget* grid() { return MainForm->findChild<QWidget*>(QStringLiteral("TilesGrid")); }
    static int at(int x, int y) { return MainForm->level().Cell(x, y); }

    // Shows the panel and drags over grid tiles (1, 0)..(2, 1): the stamp 1 2 / 5 6.
    static void chooseStamp()
    {
        MainForm->findChild<QAction*>(QStringLiteral("ViewPanelTilesPanel"))->trigger();
        QApplication::processEvents();
        drag(grid(), tile(1, 0), tile(2, 1), 2);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_session.enterFolder()); }
    void cleanupTestCase() { m_session.leaveFolder(); }
    void init() { QVERIFY(m_session.open()); }
    void cleanup() { m_session.close(); }

    void aClickChoosesTheTileAsThePaletteDoes()
    {
        TMainForm& form = *MainForm;
        MainForm->findChild<QAction*>(QStringLiteral("ViewPanelTilesPanel"))->trigger();
        QApplication::processEvents();
        QVERIFY(grid()->isVisible());
        QCOMPARE(grid()->size(), QSize(64, 1024));
        click(grid(), tile(3, 2));
        QCOMPARE(form.editor().state().CurrentTile, 11);
        QCOMPARE(form.editor().state().Mode, emPutTile);
        click(form.PaintBox, cell(1, 1));
        QCOMPARE(at(1, 1), 11);
        QCOMPARE(at(2, 1), 0);
        QCOMPARE(at(1, 2), 0);
    }

    void aStampPaintsWithAClickADragAndAShiftLine()
    {
        TMainForm& form = *MainForm;
        chooseStamp();
        QCOMPARE(form.editor().state().CurrentTile, 1);
        QCOMPARE(form.editor().state().Mode, emPutTile);

        // A click lays the stamp with its top-left tile at the cell: one step.
        click(form.PaintBox, cell(3, 3));
        QCOMPARE(at(3, 3), 1);
        QCOMPARE(at(4, 3), 2);
        QCOMPARE(at(3, 4), 5);
        QCOMPARE(at(4, 4), 6);
        QCOMPARE(at(5, 3), 0);
        QCOMPARE(form.EditUndo->text(), QStringLiteral("&Undo Paint Tiles"));
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(at(3, 3), 0);
        QCOMPARE(at(4, 4), 0);
        QVERIFY(!form.EditUndo->isEnabled());

        // A drag steps by the stamp's width: stamps side by side, with no gap and no overlap.
        drag(form.PaintBox, cell(0, 8), cell(7, 8), 7);
        for (int x = 0; x <= 7; ++x) {
            QCOMPARE(at(x, 8), x % 2 ? 2 : 1);
            QCOMPARE(at(x, 9), x % 2 ? 6 : 5);
        }
        QCOMPARE(at(8, 8), 0);
        QCOMPARE(at(0, 10), 0);
        // The whole stroke is one step.
        key(Qt::Key_Z, Qt::ControlModifier);
        for (int x = 0; x <= 8; ++x)
            QCOMPARE(at(x, 8), 0);
        QVERIFY(!form.EditUndo->isEnabled());

        // Shift+click: a line of stamps from the cell painted last.
        click(form.PaintBox, cell(0, 12));
        click(form.PaintBox, cell(5, 12), Qt::ShiftModifier);
        for (int x = 0; x <= 5; ++x) {
            QCOMPARE(at(x, 12), x % 2 ? 2 : 1);
            QCOMPARE(at(x, 13), x % 2 ? 6 : 5);
        }
        QCOMPARE(at(6, 12), 0);

        // A tile chosen in the palette paints alone again.
        click(form.ItemBox, QPoint(3 * 48 + 10, 10));
        click(form.PaintBox, cell(10, 10));
        QCOMPARE(at(10, 10), 3);
        QCOMPARE(at(11, 10), 0);
        QCOMPARE(at(10, 11), 0);

        // Saved, the file holds the stamps and the lone tile.
        save();
        const TExportedLevel saved = exportedLevel(QStringLiteral("level.lev"));
        QVERIFY(saved.valid);
        for (int x = 0; x <= 6; ++x) {
            QCOMPARE(saved.cell(x, 12), x > 5 ? 0 : x % 2 ? 2 : 1);
            QCOMPARE(saved.cell(x, 13), x > 5 ? 0 : x % 2 ? 6 : 5);
            QCOMPARE(saved.cell(x, 8), 0);
        }
        QCOMPARE(saved.cell(10, 10), 3);
        QCOMPARE(saved.cell(10, 11), 0);
    }

    void rectangleFillRepeatsTheStamp()
    {
        TMainForm& form = *MainForm;
        chooseStamp();
        key(Qt::Key_P);
        drag(form.PaintBox, cell(2, 4), cell(6, 6), 3);
        for (int y = 4; y <= 6; ++y)
            for (int x = 2; x <= 6; ++x)
                QCOMPARE(at(x, y), ((y - 4) % 2 ? 5 : 1) + (x - 2) % 2);
        QCOMPARE(at(7, 4), 0);
        QCOMPARE(at(2, 7), 0);
        QCOMPARE(form.EditUndo->text(), QStringLiteral("&Undo Fill Rectangle"));
    }

    void randomModePicksEachCellFromTheStamp()
    {
        TMainForm& form = *MainForm;
        chooseStamp();
        key(Qt::Key_D);
        QVERIFY(form.editor().state().RandomMode);
        const QSet<int> stamp{1, 2, 5, 6};

        // The brush paints single cells, each a tile of the stamp.
        drag(form.PaintBox, cell(0, 2), cell(15, 2), 15);
        QSet<int> seen;
        for (int x = 0; x <= 15; ++x) {
            QVERIFY2(stamp.contains(at(x, 2)), qPrintable(QString::number(at(x, 2))));
            seen << at(x, 2);
        }
        QCOMPARE(at(0, 3), 0);
        QVERIFY(seen.size() > 1);

        // The rectangle fill too, over 60 cells.
        key(Qt::Key_P);
        drag(form.PaintBox, cell(0, 5), cell(9, 10), 3);
        seen.clear();
        for (int y = 5; y <= 10; ++y)
            for (int x = 0; x <= 9; ++x) {
                QVERIFY(stamp.contains(at(x, y)));
                seen << at(x, y);
            }
        QVERIFY(seen.size() > 1);

        // D again: the stamp is laid whole once more.
        key(Qt::Key_D);
        QVERIFY(!form.editor().state().RandomMode);
        key(Qt::Key_B);
        click(form.PaintBox, cell(12, 12));
        QCOMPARE(at(12, 12), 1);
        QCOMPARE(at(13, 13), 6);
    }

    // After Paste each click places a copy, one step each, until Esc.
    void pasteStaysOnThePointer()
    {
        TMainForm& form = *MainForm;
        TLevelDocument& level = form.level();
        key(Qt::Key_R);
        drag(form.PaintBox, cell(5, 5), cell(6, 5));
        key(Qt::Key_C, Qt::ControlModifier);
        key(Qt::Key_V, Qt::ControlModifier);
        click(form.PaintBox, cell(1, 1));
        click(form.PaintBox, cell(9, 2));
        QCOMPARE(at(1, 1), 3);
        QCOMPARE(at(9, 2), 3);
        QCOMPARE(form.editor().state().Mode, emPaste);
        key(Qt::Key_Escape);
        QCOMPARE(form.editor().state().Mode, emRectangleSelect);
        // A click now places nothing more.
        click(form.PaintBox, cell(12, 3));
        QCOMPARE(at(12, 3), 0);
        // Two steps: the first undo takes back the second copy alone.
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(at(9, 2), 0);
        QCOMPARE(at(1, 1), 3);
        QCOMPARE(form.EditUndo->text(), QStringLiteral("&Undo Paste"));
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(at(1, 1), 0);
        QVERIFY(level.ObjectListCount() == 2);
    }
};

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Ordelin"));
    TestTilesPanel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tilespanel.moc"
