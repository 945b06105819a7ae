#include "SurfaceFixture.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The move tool: choosing objects with clicks and a rubber band, moving them by a drag (snapped
// as the alignment settings say) and with the arrow keys, deleting them with Del. Each move is
// one step, undone to the very file the level was.
class MoveObjectsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(QDir::setCurrent(m_dir.path())); }
    void clicksChoose();
    void selectedObjectsAreOutlined();
    void rubberBand();
    void dragMoves_data();
    void dragMoves();
    void dragCalledOff();
    void nudges();
    void deleteKey();
    void selectionFollowsTheList();
    void selectionFollowsManyObjects();

private:
    QTemporaryDir m_dir;
};

namespace {

// Three 16 x 16 boxes; the second lies over part of the first.
void placeBoxes(SurfaceFixture& f)
{
    addObjectInfo(f.document, objectInfo(1, "box", 16, 16));
    addObjectInfo(f.document, objectInfo(2, "wide", 24, 8));
    f.placeObject(1, 100, 100, 10);
    f.placeObject(1, 108, 108, 11);
    f.placeObject(2, 200, 40, 12);
}

void press(SurfaceFixture& f, QPoint at, Qt::KeyboardModifiers modifiers = {})
{
    f.moveTo(at.x(), at.y());
    f.press(Qt::LeftButton, modifiers);
}

void release(SurfaceFixture& f)
{
    f.release();
}

void click(SurfaceFixture& f, QPoint at, Qt::KeyboardModifiers modifiers = {})
{
    press(f, at, modifiers);
    f.click();
    release(f);
}

// The three boxes, saved as they are, and the move tool's choice of the first and the wide one;
// the saved level is returned.
QByteArray placeBoxesAndChooseTwo(SurfaceFixture& f)
{
    placeBoxes(f);
    const QByteArray before = f.savedLevel();
    f.editor->tools().chooseTool(emMoveObjects);
    click(f, {102, 102});
    click(f, {205, 45}, Qt::ShiftModifier);
    return before;
}

void drag(SurfaceFixture& f, QPoint from, QPoint to)
{
    press(f, from);
    for (int i = 1; i <= 4; ++i)
        f.moveTo(from.x() + (to.x() - from.x()) * i / 4, from.y() + (to.y() - from.y()) * i / 4);
    release(f);
}

std::vector<int> selected(SurfaceFixture& f)
{
    return f.editor->selection().objects();
}

} // namespace

void MoveObjectsTest::clicksChoose()
{
    SurfaceFixture f;
    placeBoxes(f);
    f.editor->tools().chooseTool(emMoveObjects);
    click(f, {110, 110}); // where the two overlap: the one drawn on top
    QCOMPARE(selected(f), std::vector<int>{1});
    QCOMPARE(f.hint, QStringLiteral("|Move objects     x=110     y=110     selected=1"));
    click(f, {205, 45}, Qt::ShiftModifier);
    QCOMPARE(selected(f), (std::vector<int>{1, 2}));
    click(f, {102, 102}, Qt::ShiftModifier);
    QCOMPARE(selected(f), (std::vector<int>{0, 1, 2}));
    click(f, {110, 110}, Qt::ShiftModifier); // Shift again takes it out
    QCOMPARE(selected(f), (std::vector<int>{0, 2}));
    // A click on one of several selected selects it alone; on empty ground, none.
    click(f, {205, 45});
    QCOMPARE(selected(f), std::vector<int>{2});
    click(f, {400, 200});
    QVERIFY(selected(f).empty());
    QCOMPARE(f.editor->history().count(), 0);
    QVERIFY(!f.document.Modified());
}

void MoveObjectsTest::selectedObjectsAreOutlined()
{
    SurfaceFixture f;
    placeBoxes(f);
    f.editor->tools().chooseTool(emMoveObjects);
    click(f, {205, 45});
    const QImage& s = f.surface();
    // Around the 24 x 8 picture at (200, 40): bright next to it, dark outside that.
    QCOMPARE(s.pixel(199, 44), qRgb(255, 192, 0));
    QCOMPARE(s.pixel(198, 44), qRgb(0, 0, 0));
    QCOMPARE(s.pixel(224, 47), qRgb(255, 192, 0));
    QCOMPARE(s.pixel(210, 48), qRgb(255, 192, 0));
    QCOMPARE(s.pixel(210, 49), qRgb(0, 0, 0));
    QVERIFY(s.pixel(200, 44) != qRgb(255, 192, 0)); // the picture itself shows
    // Also when the view scrolls.
    f.bottom->setValue(1);
    QCOMPARE(f.surface().pixel(199 - 16, 44), qRgb(255, 192, 0));
    f.editor->selectionCommands().selectNone();
    QVERIFY(f.surface().pixel(199 - 16, 44) != qRgb(255, 192, 0));
    // Another tool ends the selection.
    f.bottom->setValue(0);
    click(f, {205, 45});
    QVERIFY(!f.editor->selection().isEmpty());
    QCOMPARE(f.surface().pixel(199, 44), qRgb(255, 192, 0));
    f.editor->tools().chooseTool(emPutTile);
    QVERIFY(f.editor->selection().isEmpty());
    QVERIFY(f.surface().pixel(199, 44) != qRgb(255, 192, 0));
}

void MoveObjectsTest::rubberBand()
{
    SurfaceFixture f;
    placeBoxes(f);
    f.editor->tools().chooseTool(emMoveObjects);
    // From empty ground: the objects the band touches.
    press(f, {90, 90});
    f.moveTo(104, 104);
    QCOMPARE(f.surface().pixel(90, 95), qRgb(0, 0, 0)); // the band is framed
    f.moveTo(109, 109);
    release(f);
    QCOMPARE(selected(f), (std::vector<int>{0, 1}));
    // With Shift the band adds, from any corner.
    press(f, {230, 60}, Qt::ShiftModifier);
    f.moveTo(215, 45);
    release(f);
    QCOMPARE(selected(f), (std::vector<int>{0, 1, 2}));
    press(f, {300, 300});
    f.moveTo(250, 250);
    release(f);
    QVERIFY(selected(f).empty());
    QVERIFY(!f.document.Modified());
}

void MoveObjectsTest::dragMoves_data()
{
    QTest::addColumn<QString>("ticks"); // T, B, L, R
    QTest::addColumn<QPoint>("way");    // of the pointer
    QTest::addColumn<QPoint>("at");     // where the box grabbed at (100, 100) lands
    QTest::newRow("no snapping") << "" << QPoint(23, -7) << QPoint(123, 93);
    QTest::newRow("top: the nearest edge") << "T" << QPoint(23, 9) << QPoint(123, 112);
    QTest::newRow("top, upward") << "T" << QPoint(0, -13) << QPoint(100, 80);
    QTest::newRow("bottom") << "B" << QPoint(5, 17) << QPoint(105, 112);
    QTest::newRow("left") << "L" << QPoint(-37, 3) << QPoint(64, 103);
    QTest::newRow("right") << "R" << QPoint(30, 0) << QPoint(128, 100);
    QTest::newRow("top and left") << "TL" << QPoint(-9, -10) << QPoint(96, 96);
}

void MoveObjectsTest::dragMoves()
{
    QFETCH(QString, ticks);
    QFETCH(QPoint, way);
    QFETCH(QPoint, at);
    SurfaceFixture f;
    placeBoxes(f);
    f.placeObject(1, 500, 200, 13);
    const QByteArray before = f.savedLevel();
    f.align(ticks);
    f.editor->tools().chooseTool(emMoveObjects);
    click(f, {502, 202});
    click(f, {102, 102}, Qt::ShiftModifier);
    // The first box and the last move by the same way; the others stay.
    drag(f, {102, 102}, QPoint(102, 102) + way);
    const QPoint offset = at - QPoint(100, 100);
    QCOMPARE(f.document.ObjectAt(0), (TLevelObject{1, 10, at.x(), at.y()}));
    QCOMPARE(f.document.ObjectAt(1), (TLevelObject{1, 11, 108, 108}));
    QCOMPARE(f.document.ObjectAt(3), (TLevelObject{1, 13, 500 + offset.x(), 200 + offset.y()}));
    QCOMPARE(f.document.ObjectListCount(), 4);
    QCOMPARE(f.editor->history().count(), 1);
    QCOMPARE(f.editor->history().undoText(), QStringLiteral("Move Objects"));
    QVERIFY(f.document.Modified());
    QVERIFY(f.undoAndRedoGiveBack(before));
}

void MoveObjectsTest::dragCalledOff()
{
    SurfaceFixture f;
    placeBoxes(f);
    const QByteArray before = f.savedLevel();
    f.editor->tools().chooseTool(emMoveObjects);
    press(f, {205, 45});
    f.moveTo(260, 80);
    QCOMPARE(f.document.ObjectAt(2).X, 255); // moving as the pointer goes
    QTest::keyClick(f.view, Qt::Key_Escape);
    release(f);
    QCOMPARE(f.savedLevel(), before);
    QVERIFY(!f.document.Modified());
    QCOMPARE(f.editor->history().count(), 0);
    // A press that moves less than the drag distance moves nothing.
    f.editor->tools().chooseTool(emMoveObjects);
    press(f, {205, 45});
    f.moveTo(205 + QApplication::startDragDistance() - 1, 45);
    release(f);
    QCOMPARE(f.savedLevel(), before);
    QCOMPARE(f.editor->history().count(), 0);
}

void MoveObjectsTest::nudges()
{
    SurfaceFixture f;
    const QByteArray before = placeBoxesAndChooseTwo(f);
    // The arrow keys come to the view, which leaves them to its window, where the tool hears
    // them: a pixel, with Shift a cell.
    QTest::keyClick(f.view, Qt::Key_Right);
    QTest::keyClick(f.view, Qt::Key_Right);
    QTest::keyClick(f.view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(f.view, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(f.view, Qt::Key_Up);
    QCOMPARE(f.document.ObjectAt(0), (TLevelObject{1, 10, 100 + 2 - 16, 100 + 16 - 1}));
    QCOMPARE(f.document.ObjectAt(2), (TLevelObject{2, 12, 200 + 2 - 16, 40 + 16 - 1}));
    QCOMPARE(f.document.ObjectAt(1), (TLevelObject{1, 11, 108, 108}));
    // Successive nudges of one choice of objects are one step.
    QCOMPARE(f.editor->history().count(), 1);
    const QByteArray nudged = f.savedLevel();
    // Another choice starts a step of its own.
    click(f, {110, 110});
    QTest::keyClick(f.view, Qt::Key_Left);
    QCOMPARE(f.editor->history().count(), 2);
    QCOMPARE(f.document.ObjectAt(1).X, 107);
    f.editor->history().undo();
    QCOMPARE(f.savedLevel(), nudged);
    f.editor->history().undo();
    QCOMPARE(f.savedLevel(), before);
    // Without a selection, and in other tools, the arrows are left alone.
    f.editor->selectionCommands().selectNone();
    QTest::keyClick(f.view, Qt::Key_Left);
    QCOMPARE(f.savedLevel(), before);
    QVERIFY(f.editor->history().canRedo());
}

void MoveObjectsTest::deleteKey()
{
    SurfaceFixture f;
    const QByteArray before = placeBoxesAndChooseTwo(f);
    f.editor->deleteObject();
    QCOMPARE(f.document.ObjectListCount(), 1);
    QCOMPARE(f.document.ObjectAt(0).Param, 11);
    QCOMPARE(f.editor->history().undoText(), QStringLiteral("Delete Objects"));
    QCOMPARE(f.state().Mode, emMoveObjects);
    f.editor->history().undo();
    QCOMPARE(f.savedLevel(), before);
    // With nothing selected Del chooses the delete tool, as elsewhere.
    f.editor->selectionCommands().selectNone();
    f.editor->deleteObject();
    QCOMPARE(f.state().Mode, emDeleteObject);
    QCOMPARE(f.document.ObjectListCount(), 3);
}

void MoveObjectsTest::selectionFollowsTheList()
{
    SurfaceFixture f;
    placeBoxes(f);
    f.editor->selection().setObjects({1, 2});
    // The delete tool removes the first box; the chosen ones are one place earlier now.
    f.editor->tools().chooseTool(emDeleteObject);
    f.moveTo(101, 101);
    f.leftClick();
    QCOMPARE(f.document.ObjectListCount(), 2);
    QCOMPARE(selected(f), (std::vector<int>{0, 1}));
    f.editor->history().undo();
    QCOMPARE(selected(f), (std::vector<int>{1, 2}));
    // A deleted object leaves the selection.
    f.editor->history().redo();
    f.moveTo(210, 42);
    f.leftClick();
    QCOMPARE(selected(f), std::vector<int>{0});
    // New empties it.
    f.editor->resetForNewLevel();
    f.document.Reset(16, 16, 4);
    QVERIFY(f.editor->selection().isEmpty());
}

void MoveObjectsTest::selectionFollowsManyObjects()
{
    SurfaceFixture f;
    for (int i = 0; i < 6; ++i)
        f.document.AppendObject({1, i, 16 * i, 0});
    f.editor->selection().setObjects({1, 3, 4, 5});
    QSignalSpy changed(&f.editor->selection(), &TSelection::changed);
    f.document.DeleteObjects({0, 3});
    QCOMPARE(selected(f), (std::vector<int>{0, 2, 3}));
    // The inserted ones stand at 0 and 3 afterwards: the others move on past them.
    f.document.InsertObjects({0, 3}, {{2, 0, 0, 0}, {2, 0, 0, 0}});
    QCOMPARE(selected(f), (std::vector<int>{1, 4, 5}));
    QCOMPARE(changed.size(), 2);
    // Objects coming and going after the last selected one move none.
    f.document.InsertObjects({6, 7}, {{2, 0, 0, 0}, {2, 0, 0, 0}});
    f.document.DeleteObjects({6, 7});
    QCOMPARE(changed.size(), 2);
    QCOMPARE(selected(f), (std::vector<int>{1, 4, 5}));
}

QTEST_MAIN(MoveObjectsTest)
#include "tst_MoveObjects.moc"
