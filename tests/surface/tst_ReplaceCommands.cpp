/*
 * Checks the tile and object replace commands and the marks that show which cells a tile replace
 * would change. Each command is built against a document and must leave it untouched until it is
 * pushed onto the editor's history. The push then makes one step whose undo and redo give back the
 * saved level, and a push that changes nothing adds no step. The marks come from MarkTileChanges
 * and are handed to the tools. They tint only the cells they cover, once even when a zoomed-out
 * pixel shows many marked cells, and they leave no trace once cleared.
 */
#include "EditHistory.h"
#include "ReplaceCommands.h"
#include "SurfaceFixture.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

// The replace commands on the history, and the marks of the cells a replace would change.
class ReplaceCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    // Makes the temporary directory current, so files written by relative name during the tests
    // land in a directory that is removed afterwards.
    void initTestCase() { QVERIFY(QDir::setCurrent(m_dir.path())); }
    void replaceTilesIsOneStepMadeWhenPushed_data();
    void replaceTilesIsOneStepMadeWhenPushed();
    void replaceObjectsIsOneStep();
    void marksComeAndGoWithNoTrace();
    void zoomedOutAPixelOfManyMarkedCellsIsTintedOnce();

private:
    QTemporaryDir m_dir;
};

void ReplaceCommandsTest::replaceTilesIsOneStepMadeWhenPushed_data()
{
    // An empty region list stands for the whole map, as the first row shows. The changed list
    // gives the cells the swap is expected to reach.
    QTest::addColumn<QList<QRect>>("region");
    QTest::addColumn<QList<QPoint>>("changed");

    // Tiles 1 at (3, 3), (4, 3) and (900, 1000); 2 at (5, 3); the table swaps 1 and 2.
    QTest::newRow("whole map") << QList<QRect>{}
                               << QList<QPoint>{{3, 3}, {4, 3}, {5, 3}, {900, 1000}};
    // The rectangle (0, 0, 4, 4) spans x 0..3, so it takes (3, 3) but not (4, 3). The one-cell
    // rectangle takes (5, 3), and (900, 1000) lies outside both.
    QTest::newRow("a selection of two rectangles")
        << QList<QRect>{{0, 0, 4, 4}, {5, 3, 1, 1}} << QList<QPoint>{{3, 3}, {5, 3}};
}

void ReplaceCommandsTest::replaceTilesIsOneStepMadeWhenPushed()
{
    QFETCH(QList<QRect>, region);
    QFETCH(QList<QPoint>, changed);
    SurfaceFixture f;
    for (QPoint c : {QPoint(3, 3), QPoint(4, 3), QPoint(900, 1000)})
        f.document.SetCell(c.x(), c.y(), 1);
    f.document.SetCell(5, 3, 2);
    f.document.setModified(false);
    const QByteArray before = f.savedLevel();
    const TTileTable table = TTileTable::parse("1\t2\n2\t1\n");

    auto* command =
        new TReplaceTilesCommand(f.document, table, TCellRegion(region.begin(), region.end()));
    // Building the command must not touch the document; the cells change only when it is pushed.
    QCOMPARE(f.savedLevel(), before);
    f.editor->history().push(command);
    QCOMPARE(f.editor->history().count(), 1);
    QCOMPARE(f.editor->history().undoText(), QStringLiteral("Replace Tiles"));
    for (QPoint c : {QPoint(3, 3), QPoint(4, 3), QPoint(5, 3), QPoint(900, 1000)}) {
        // The table swaps 1 and 2, so a changed cell holds 3 - was: 1 becomes 2 and 2 becomes 1.
        const int was = c == QPoint(5, 3) ? 2 : 1;
        QCOMPARE(int(f.document.Cell(c.x(), c.y())), changed.contains(c) ? 3 - was : was);
    }
    QVERIFY(f.undoAndRedoGiveBack(before));

    // A table that changes nothing there is no step.
    f.editor->history().push(new TReplaceTilesCommand(f.document, TTileTable::parse("7\t8\n"), {}));
    QCOMPARE(f.editor->history().count(), 1);
}

void ReplaceCommandsTest::replaceObjectsIsOneStep()
{
    SurfaceFixture f;
    for (int type : {1, 2, 1, 3})
        f.placeObject(type, type * 20, 0, type);
    const QByteArray before = f.savedLevel();
    const TTypeTable table = TTypeTable::parse("1\t3\n3\t1\n");
    auto* command = new TReplaceObjectsCommand(f.document, table, std::vector<int>{0, 1, 3});
    // Of the chosen objects 0, 1 and 3, only 0 (1 to 3) and 3 (3 to 1) are in the table; type 2 is
    // not, so the count is 2.
    QCOMPARE(command->changedCount(), 2);
    QCOMPARE(f.savedLevel(), before);
    f.editor->history().push(command);
    QCOMPARE(f.editor->history().undoText(), QStringLiteral("Replace Objects"));
    QCOMPARE(f.document.ObjectAt(0).Type, 3);
    QCOMPARE(f.document.ObjectAt(2).Type, 1); // not chosen
    QCOMPARE(f.document.ObjectAt(3).Type, 1);
    // Only the type is replaced; the parameter keeps its old 3.
    QCOMPARE(f.document.ObjectAt(3).Param, 3);
    QVERIFY(f.undoAndRedoGiveBack(before));
    // Object 1 alone has type 2, which the table leaves as it is, so this push makes no step.
    f.editor->history().push(new TReplaceObjectsCommand(f.document, table, std::vector<int>{1}));
    QCOMPARE(f.editor->history().count(), 1);
}

void ReplaceCommandsTest::marksComeAndGoWithNoTrace()
{
    SurfaceFixture f;
    f.document.SetCell(2, 2, 5);
    f.document.SetCell(3, 2, 5);
    f.editor->view().paint();
    const QImage plain = f.surface().copy();
    const QColor under = plain.pixel(2 * 16 + 8, 2 * 16 + 8);

    auto marks = std::make_shared<TCellMarks>(
        MarkTileChanges(f.document.Map(), TTileTable::parse("5\t6\n"), {}));
    f.editor->tools().setMarks(marks);
    f.editor->view().flush();
    const QImage marked = f.surface().copy();
    // The two cells are tinted towards orange, every other pixel is as it was.
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            // Cells (2, 2) and (3, 2) at 16 pixels a cell cover x 32..63 and y 32..47.
            const bool inside = QRect(32, 32, 32, 16).contains(x, y);
            if (inside != (marked.pixel(x, y) != plain.pixel(x, y)))
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
        }
    const QColor tinted = marked.pixel(2 * 16 + 8, 2 * 16 + 8);
    QVERIFY(tinted.red() > under.red() && tinted.blue() < under.blue());

    // Pointer parts come and go over them; the tint is drawn once, whatever is redrawn.
    f.state().Mode = emPutTile;
    f.moveTo(2 * 16 + 4, 2 * 16 + 4);
    f.moveTo(200, 200);
    f.editor->view().flush();
    // After the pointer has been drawn over the marks and moved away, cell (3, 2) must match the
    // once-tinted image, not a tint laid twice.
    QCOMPARE(f.surface().pixel(3 * 16 + 8, 2 * 16 + 8), marked.pixel(3 * 16 + 8, 2 * 16 + 8));

    f.editor->tools().setMarks(nullptr);
    f.moveTo(-50, -50);
    f.editor->tools().pointerLeft();
    f.editor->view().flush();
    // With the marks cleared and the pointer gone, the surface must equal the unmarked image pixel
    // for pixel.
    QCOMPARE(f.surface(), plain);
}

void ReplaceCommandsTest::zoomedOutAPixelOfManyMarkedCellsIsTintedOnce()
{
    // Tiles of 4 x 4 pixels at 1/16: a view pixel shows 4 x 4 cells.
    SurfaceFixture f;
    f.tiles().TileBitmap = numberedTiles(4, 4);
    f.document.setTileMetrics({4, 4, 4});
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 4; ++y)
            f.document.SetCell(x, y, 7);
    // Pixel 0 shows cells 0..3 of rows 0..3, all marked; pixel 1 cells 4..7, one marked.
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 4; ++y)
            if (x < 4 || (x == 4 && y == 0))
                f.document.SetCell(x, y, 8);
    f.editor->setZoom(TZoom::fromExponent(-4));
    f.editor->view().paint();
    const QImage plain = f.surface().copy();
    auto marks = std::make_shared<TCellMarks>(
        MarkTileChanges(f.document.Map(), TTileTable::parse("8\t0\n7\t7\n"), {}));
    // 17 marks: the 16 cells holding 8 in columns 0..3 and rows 0..3, plus (4, 0). The 7 to 7 row
    // changes nothing.
    QCOMPARE(marks->count(), 17);
    f.editor->tools().setMarks(marks);
    f.editor->view().flush();
    const QImage marked = f.surface();
    QVERIFY(marked.pixel(0, 0) != plain.pixel(0, 0));
    QVERIFY(marked.pixel(1, 0) != plain.pixel(1, 0));
    // Pixel 2 shows cells 8..11, which hold no marked tile, so it stays as it was.
    QCOMPARE(marked.pixel(2, 0), plain.pixel(2, 0));
    // Pixel 0 is tinted once: as a single fill of the tint over what it showed.
    QImage once = plain.copy(0, 0, 1, 1);
    {
        QPainter p(&once);
        p.fillRect(0, 0, 1, 1, QColor::fromRgba(MarkedFill));
    }
    const QColor expected = once.pixel(0, 0), got = marked.pixel(0, 0);
    // A difference of up to 2 per channel allows for rounding in the blend.
    QVERIFY2(qAbs(expected.red() - got.red()) <= 2 && qAbs(expected.green() - got.green()) <= 2 &&
                 qAbs(expected.blue() - got.blue()) <= 2,
             qPrintable(QStringLiteral("%1 against %2").arg(got.name(), expected.name())));
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this source file.
QTEST_MAIN(ReplaceCommandsTest)
#include "tst_ReplaceCommands.moc"
