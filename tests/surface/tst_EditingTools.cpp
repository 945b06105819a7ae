/*
 * Tests the editing tools that TLevelEditor exposes through SurfaceFixture: status texts, painting
 * tiles by click and drag, placing, hit-testing and deleting objects, double clicks, alignment
 * snapping, the object box, wheel scrolling and the pointer's shape. Most tests call the editor's
 * pointer handlers directly. With the 16-pixel numbered tiles a view pixel maps to cell (x / 16, y
 * / 16) plus the scroll, and tileAt reads a tile's number back from the view's surface. clearView
 * fills the surface with a colour no tile has, so pixels left in that colour show what a redraw
 * did not touch. One test shows the window and goes through real mouse events instead.
 */
#include "Error.h"
#include "SurfaceFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

class EditingToolsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(QDir::setCurrent(m_dir.path())); }
    void statusTexts_data();
    void statusTexts();
    void putTileClick();
    void putTileDrag();
    void putTileDragOutsideView_data();
    void putTileDragOutsideView();
    void dragReleasedOutsideViewHasNoClick();
    void snapping_data();
    void snapping();
    void putObject();
    void hitTest_data();
    void hitTest();
    void deleteTool();
    void unreadablePictureInDeleteMode();
    void doubleClick_data();
    void doubleClick();
    void doubleClickOpensTheTopmost();
    void rightButtonDropsTool();
    void objectBoxAndRefill();
    void resetForNewLevel();
    void alignmentItems();
    void wheelScrolls_data();
    void wheelScrolls();
    void pointerBeyondTheMap();

private:
    // Sets the box's current item, then runs the tool's choice handler as a change of the box
    // would.
    static void choose(SurfaceFixture& f, int index);
    QTemporaryDir m_dir;
};

void EditingToolsTest::choose(SurfaceFixture& f, int index)
{
    f.objectBox->setCurrentIndex(index);
    f.editor->tools().chooseObject();
}

void EditingToolsTest::statusTexts_data()
{
    // The texts are compared byte for byte, so spacing and spelling must match exactly.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Coordinates are shown as given, a negative one included.
    QTest::newRow("put tile") << TEditingTools::putTileText(12, -1, 255)
                              << "|Put tile     x=12     y=-1     tyle=255";
    // A default param beyond 16 bits is shown in full.
    QTest::newRow("put object")
        << TEditingTools::putObjectText(32, 40, -7, 65536)
        << "|Put object     x=32     y=40     type=-7    default param=65536";
    // The object's fields here are type, param, x and y, so the text shows x=192, y=33, type=9 and
    // param=-2.
    QTest::newRow("delete") << TEditingTools::deleteObjectText(TLevelObject{9, -2, 192, 33})
                            << "|Delete object     x=192     y=33     type=9   param=-2";
    QTest::newRow("search") << TEditingTools::searchTargetText() << "Search target for delete";
}

void EditingToolsTest::statusTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text.toUtf8(), expected.toUtf8());
}

void EditingToolsTest::putTileClick()
{
    SurfaceFixture f;
    // The scroll bars count in cells. With the pointer at (40, 20) the cell is (10 + 40 / 16, 3 +
    // 20 / 16), which is (12, 4), the cell the hint and the click both name.
    f.bottom->setValue(10);
    f.right->setValue(3);
    f.editor->palette().pointAt(100);
    f.editor->palette().chooseTile(); // tile 2
    f.moveTo(40, 20);
    QVERIFY(!f.document.Modified()); // no drag, no write
    QCOMPARE(f.hint, QStringLiteral("|Put tile     x=12     y=4     tyle=2"));
    f.paints = 0;
    f.clearView();
    f.leftClick();
    QCOMPARE(f.document.Cell(12, 4), 2);
    QVERIFY(f.document.Modified());
    QVERIFY(!f.state().Dragging);
    // Pixel (300, 200) is far from the painted cell and keeps the fill colour, because only that
    // cell was redrawn.
    QCOMPARE(f.surface().pixel(300, 200), qRgb(1, 2, 3)); // only the painted cell is redrawn
    QCOMPARE(tileAt(f.surface(), 40, 20), 2);
}

void EditingToolsTest::putTileDrag()
{
    SurfaceFixture f;
    // The grid is on, so the pixels checked below include the grid's lines as drawn cell by cell.
    f.editor->view().toggleGrid();
    f.state().CurrentTile = 9;
    f.state().Mode = emPutTile;
    f.moveTo(5, 5);
    f.press(Qt::LeftButton);
    // A fast drag paints the line of cells between successive pointer positions, so it leaves
    // no gap; each cell is drawn at once, with the grid's lines as a whole redraw draws them.
    QCOMPARE(f.document.Cell(0, 0), 9); // the press paints its cell
    // From x = 5 to x = 70 the line runs over columns 0 to 4, since 70 / 16 is 4. Column 5 stays
    // empty.
    f.moveTo(70, 5);
    for (int x = 0; x <= 4; ++x)
        QCOMPARE(f.document.Cell(x, 0), 9);
    QCOMPARE(f.document.Cell(5, 0), 0);
    QCOMPARE(f.surface().pixel(64, 0), qRgb(9, 0, 255));
    QCOMPARE(f.surface().pixel(64 + 3, 1), qRgb(9, 24, 8));
    QCOMPARE(f.surface().pixel(32, 0), qRgb(9, 0, 255));
    QCOMPARE(f.surface().pixel(81, 0), qRgb(0, 8, 255)); // cell 5 as it was
    // The extent a save stores, five cells wide now, has its dashes on the column after it.
    QCOMPARE(f.surface().pixel(80, 0), qRgb(255, 255, 255));
    QCOMPARE(f.hint, QStringLiteral("|Put tile     x=4     y=0     tyle=9"));
    f.release();
    // After the release, a move does not paint: cell 6 under x = 100 stays empty.
    f.moveTo(100, 5);
    QCOMPARE(f.document.Cell(6, 0), 0);
}

void EditingToolsTest::putTileDragOutsideView_data()
{
    QTest::addColumn<int>("scroll");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("pointer");
    // The scroll is in cells and the two points are view pixels. Rows: at x = -15 the pointer is
    // still in column 0. Scrolled by 10, the press at (5, 5) hits cell (10, 10) and x = -20
    // reaches column 9, so columns 9 and 10 of row 10 are written. Unscrolled, x = -20 is column
    // -1, off the map, so only the press's cell is written. At x = 700, past the 585-pixel view,
    // columns 0 to 43 are written.
    QTest::addColumn<QRect>("written"); // the press's cell and the line to the pointer's
    QTest::newRow("less than a tile left: column 0")
        << 0 << QPoint(5, 20) << QPoint(-15, 20) << QRect(0, 1, 1, 1);
    QTest::newRow("less than a tile above: row 0")
        << 0 << QPoint(20, 5) << QPoint(20, -15) << QRect(1, 0, 1, 1);
    QTest::newRow("left of a scrolled view")
        << 10 << QPoint(5, 5) << QPoint(-20, 5) << QRect(9, 10, 2, 1);
    QTest::newRow("beyond the map") << 0 << QPoint(5, 5) << QPoint(-20, 5) << QRect(0, 0, 1, 1);
    QTest::newRow("right of the view") << 0 << QPoint(5, 5) << QPoint(700, 5) << QRect(0, 0, 44, 1);
}

void EditingToolsTest::putTileDragOutsideView()
{
    QFETCH(int, scroll);
    QFETCH(QPoint, start);
    QFETCH(QPoint, pointer);
    QFETCH(QRect, written);
    SurfaceFixture f;
    f.bottom->setValue(scroll);
    f.right->setValue(scroll);
    f.state().CurrentTile = 300; // low byte 44
    f.state().Mode = emPutTile;
    f.moveTo(start.x(), start.y());
    f.press(Qt::LeftButton);
    f.document.setModified(false);
    f.moveTo(pointer.x(), pointer.y());
    QVERIFY(f.document.Modified()); // also when nothing could be written
    // The map is 1024 cells each way. Every cell is checked, so a write outside the expected
    // rectangle, the map's edges included, fails the test.
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x)
            QCOMPARE(f.document.Cell(x, y), written.contains(x, y) ? 44 : 0);
}

void EditingToolsTest::dragReleasedOutsideViewHasNoClick()
{
    // Through the platform's own events: press, moves, release outside the view.
    SurfaceFixture f;
    // The window is shown so QTest's events reach the view as the platform delivers them.
    f.window.resize(700, 400);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.state().CurrentTile = 3;
    f.state().Mode = emPutTile;
    QTest::mouseMove(f.view, QPoint(5, 5));
    QTest::mousePress(f.view, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(f.view, QPoint(40, 5));
    // x = 600 lies past the view's 585 pixels, over column 37.
    QTest::mouseRelease(f.view, Qt::LeftButton, {}, QPoint(600, 5));
    QVERIFY(!f.state().Dragging);
    for (int x = 0; x <= 2; ++x)
        QCOMPARE(f.document.Cell(x, 0), 3); // the press's cell and the line to the pointer's
    QCOMPARE(f.document.Cell(3, 0), 0);
    QCOMPARE(f.document.Cell(37, 0), 0); // no click came at the release
    // A real click at (100, 100) still paints cell (6, 6), which shows that the tool was still
    // placing tiles and the drag had ended.
    QTest::mouseMove(f.view, QPoint(100, 100));
    QTest::mouseClick(f.view, Qt::LeftButton, {}, QPoint(100, 100));
    QCOMPARE(f.document.Cell(6, 6), 3);
}

void EditingToolsTest::snapping_data()
{
    QTest::addColumn<QPoint>("pointer");
    // Worked with the test's 24 by 24 object and 16-pixel tiles. Top and left round down toward
    // the grid: 37 gives 32, and -20 gives -16. Bottom and right put the object's far edge on the
    // next grid line: 37 + 24 = 61 goes to 64, giving 40. When the far edge already lies on a
    // line, as with 40 + 24 = 64, the object moves a whole tile, to 56. For -5 + 24 = 19 the next
    // line is 32, giving 8.
    QTest::addColumn<QString>("ticks"); // T, B, L, R
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("none") << QPoint(37, 37) << "" << QPoint(37, 37);
    QTest::newRow("top and left") << QPoint(37, 37) << "TL" << QPoint(32, 32);
    QTest::newRow("bottom and right") << QPoint(37, 37) << "BR" << QPoint(40, 40);
    QTest::newRow("bottom on an edge moves a tile") << QPoint(40, 40) << "B" << QPoint(40, 56);
    QTest::newRow("right on an edge moves a tile") << QPoint(40, 40) << "R" << QPoint(56, 40);
    QTest::newRow("top on an edge stays") << QPoint(48, 48) << "T" << QPoint(48, 48);
    QTest::newRow("top and right") << QPoint(37, 37) << "TR" << QPoint(40, 32);
    QTest::newRow("negative, top and left toward 0") << QPoint(-20, -5) << "TL" << QPoint(-16, 0);
    QTest::newRow("negative, bottom and right") << QPoint(-5, -20) << "BR" << QPoint(8, -8);
}

void EditingToolsTest::snapping()
{
    QFETCH(QPoint, pointer);
    QFETCH(QString, ticks);
    QFETCH(QPoint, expected);
    SurfaceFixture f;
    addObjectInfo(f.document, objectInfo(4, "crate", 24, 24));
    f.editor->tools().refillObjectBox();
    choose(f, 0);
    f.align(ticks);
    f.moveTo(pointer.x(), pointer.y());
    // The snapped point is the preview's place. Moving the pointer alone never modifies the level.
    QCOMPARE(QPoint(f.state().PreviewX, f.state().PreviewY), expected);
    QVERIFY(!f.document.Modified());
}

void EditingToolsTest::putObject()
{
    SurfaceFixture f;
    addObjectInfo(f.document, objectInfo(4, "crate", 24, 12, "", 77));
    f.editor->tools().refillObjectBox();
    choose(f, 0);
    QCOMPARE(f.state().Mode, emPutObject);
    // Snapping to the top and left turns the pointer at (37, 37) into (32, 32).
    f.editor->tools().setVerticalAlignment(TVerticalAlign::Top);
    f.editor->tools().setHorizontalAlignment(THorizontalAlign::Left);
    // Scrolling by 10 cells shifts the map 160 pixels, so the object the click places lands at x =
    // 160 + 32 = 192. The hint shows the view position, 32.
    f.bottom->setValue(10);
    f.moveTo(37, 37);
    QCOMPARE(f.hint,
             QStringLiteral("|Put object     x=32     y=32     type=4    default param=77"));
    // The outline in the view's own colour, the border inside the rectangle, over the level.
    const QRgb face = f.view->faceColor().rgb();
    const QImage& s = f.surface();
    QCOMPARE(s.pixel(32, 32), face);
    // The crate is 24 by 12, so (32, 32) and (55, 43) are the outline's opposite corners.
    QCOMPARE(s.pixel(32 + 23, 32 + 11), face);
    QCOMPARE(s.pixel(32 + 24, 32 + 11), qRgb(0, 64, 88)); // tile 0 pixel (8, 11) beside it
    QCOMPARE(s.pixel(33, 33), qRgb(0, 8, 8));             // inside: the tile
    QVERIFY(!f.document.Modified());
    // Moved on, the outline's old place shows the level again, as a whole redraw does.
    f.clearView();
    f.moveTo(101, 101);
    // The surface as the move left it is kept, then a whole redraw is compared against it at
    // points of the old outline.
    const QImage back = s.copy();
    f.editor->view().paint();
    for (const QPoint ring : {QPoint(32, 32), QPoint(32 + 23, 32 + 11), QPoint(40, 43)})
        QCOMPARE(back.pixel(ring), s.pixel(ring));
    f.moveTo(37, 37);

    f.paints = 0;
    f.leftClick();
    QCOMPARE(f.document.ObjectListCount(), 1);
    // The object takes the crate's default param, 77, and the map position.
    QCOMPARE(f.document.ObjectAt(0), (TLevelObject{4, 77, 192, 32}));
    QCOMPARE(f.document.Header().ObjectCount, 1);
    QVERIFY(f.document.Modified());
    QCOMPARE(s.pixel(33, 33), qRgb(255, 255, 255)); // the view shows it at once
    QCOMPARE(s.pixel(32, 32), face);                // under the outline, which stays
    f.moveTo(37, 37);
    QCOMPARE(s.pixel(33, 33), qRgb(255, 255, 255));
}

void EditingToolsTest::hitTest_data()
{
    // Worked with two 16 by 16 boxes at (100, 100) and (110, 110). An object's rectangle includes
    // x + 16 and y + 16, so 116 is a hit and 117 is a miss. Where they overlap, findObjectAt
    // returns the earlier object, index 0.
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("index");
    QTest::newRow("top left corner") << QPoint(100, 100) << 0;
    QTest::newRow("bottom right edge counts") << QPoint(116, 116) << 0;
    QTest::newRow("one beyond the right") << QPoint(117, 100) << -1;
    QTest::newRow("one beyond the bottom") << QPoint(100, 117) << -1;
    QTest::newRow("one left") << QPoint(99, 110) << -1;
    QTest::newRow("one above") << QPoint(110, 99) << -1;
    QTest::newRow("overlap: the earlier one") << QPoint(112, 112) << 0;
    QTest::newRow("only the later one") << QPoint(120, 120) << 1;
}

void EditingToolsTest::hitTest()
{
    QFETCH(QPoint, point);
    SurfaceFixture f;
    addObjectInfo(f.document, objectInfo(1, "box", 16, 16));
    f.placeObject(1, 100, 100);
    f.placeObject(1, 110, 110);
    f.editor->view().toggleObjects(); // hidden objects are found too
    QTEST(f.editor->tools().findObjectAt(point.x(), point.y()), "index");
}

void EditingToolsTest::deleteTool()
{
    SurfaceFixture f;
    addObjectInfo(f.document, objectInfo(1, "box", 16, 16));
    f.placeObject(1, 200, 100, 5);
    f.placeObject(1, 208, 100, 6);
    // Ten cells of 16 pixels put the view's left edge at map x 160.
    f.bottom->setValue(10); // origin x 160
    f.editor->tools().chooseTool(emDeleteObject);
    QCOMPARE(f.state().Mode, emDeleteObject);
    f.moveTo(300, 10);
    QCOMPARE(f.hint, QStringLiteral("Search target for delete"));
    // View (50, 105) is map (210, 105), inside both boxes. The later one, at x = 208, is chosen,
    // and its outline runs from view x 48 to 63.
    f.moveTo(50, 105);
    // Of two overlapping objects the one drawn on top, the later one in the list, is the one
    // outlined where the view shows it, and deleted.
    QCOMPARE(f.hint, QStringLiteral("|Delete object     x=208     y=100     type=1   param=6"));
    const QRgb face = f.view->faceColor().rgb();
    QCOMPARE(f.surface().pixel(48, 100), face);
    QCOMPARE(f.surface().pixel(63, 115), face);
    QVERIFY(f.surface().pixel(64, 115) != face);
    QVERIFY(!f.document.Modified());

    f.leftClick();
    QCOMPARE(f.document.ObjectListCount(), 1);
    QCOMPARE(f.document.ObjectAt(0).Param, 5);
    QCOMPARE(f.document.Header().ObjectCount, 1);
    QVERIFY(f.document.Modified());

    f.document.setModified(false);
    // View (300, 10) is map (460, 10), where no object lies, so the click deletes nothing and
    // leaves the level unmodified.
    f.moveTo(300, 10);
    f.leftClick(); // nothing under the pointer
    QCOMPARE(f.document.ObjectListCount(), 1);
    QVERIFY(!f.document.Modified());
}

void EditingToolsTest::unreadablePictureInDeleteMode()
{
    // The hit test takes an object's rectangle from its description: no picture is read.
    SurfaceFixture f;
    addObjectInfo(f.document, objectInfo(1, "box", 16, 16));
    // ghost.bmp does not exist in the current folder, so any attempt to read this picture would
    // find nothing.
    addObjectInfo(f.document, objectInfo(2, "ghost", 16, 16, "ghost.bmp"));
    f.placeObject(1, 0, 0);
    f.placeObject(2, 50, 50);
    f.editor->view().toggleObjects(); // not drawn, so no redraw reads the picture either
    f.editor->tools().chooseTool(emDeleteObject);
    // 50 + 16 = 66, the rectangle's far corner.
    f.moveTo(66, 66); // the rectangle's far corner counts
    QCOMPARE(f.hint, TEditingTools::deleteObjectText(TLevelObject{2, 0, 50, 50}));
    f.leftClick();
    QCOMPARE(f.document.ObjectListCount(), 1);
    QCOMPARE(f.document.ObjectAt(0).Type, 1);
}

void EditingToolsTest::doubleClick_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPoint>("pointer");
    // Worked with one box at (100, 100). With the tile tool the double click opens the object
    // under the pointer. With the object tool the click first places a second object at (300,
    // 200), and the double click opens that one, index 1. With the delete tool the click removes
    // the box, so the double click finds nothing. With no tool it opens the box.
    QTest::addColumn<int>("shown"); // properties index, -1: no dialog
    QTest::addColumn<int>("objects");
    QTest::newRow("put tile on an object") << int(emPutTile) << QPoint(105, 105) << 0 << 1;
    QTest::newRow("put tile on empty ground") << int(emPutTile) << QPoint(300, 200) << -1 << 1;
    QTest::newRow("put object: the new one") << int(emPutObject) << QPoint(300, 200) << 1 << 2;
    QTest::newRow("delete: the next one, if any")
        << int(emDeleteObject) << QPoint(105, 105) << -1 << 0;
    QTest::newRow("no tool") << int(emNone) << QPoint(105, 105) << 0 << 1;
}

void EditingToolsTest::doubleClick()
{
    QFETCH(int, mode);
    QFETCH(QPoint, pointer);
    QFETCH(int, shown);
    SurfaceFixture f;
    addObjectInfo(f.document, objectInfo(1, "box", 16, 16));
    f.editor->tools().refillObjectBox();
    choose(f, 0);
    f.placeObject(1, 100, 100);
    f.state().Mode = TEditMode(mode);
    f.state().CurrentTile = 6;
    int shownIndex = -1;
    // Instead of a dialog, this records which object the editor would show.
    f.editor->setShowObjectProperties([&] { shownIndex = f.state().PropertiesIndex; });
    // The platform's order: down, click, up, double click, down, up.
    f.moveTo(pointer.x(), pointer.y());
    f.leftClick();
    f.doubleClick();
    f.press(Qt::LeftButton);
    f.release();
    QCOMPARE(shownIndex, shown);
    // Whatever tool was chosen, a double click leaves the editor idle.
    QCOMPARE(f.state().Mode, emIdle);
    QTEST(f.document.ObjectListCount(), "objects");
    // Only the tile tool's click paints tile 6 under the pointer.
    QCOMPARE(f.document.Cell(pointer.x() / 16, pointer.y() / 16), mode == emPutTile ? 6 : 0);
}

void EditingToolsTest::doubleClickOpensTheTopmost()
{
    SurfaceFixture f;
    addObjectInfo(f.document, objectInfo(1, "box", 16, 16));
    f.placeObject(1, 100, 100);
    f.placeObject(1, 108, 108);
    int shownIndex = -1;
    f.editor->setShowObjectProperties([&] { shownIndex = f.state().PropertiesIndex; });
    // (110, 110) lies inside both boxes, at 100 to 116 and 108 to 124, and the later one is
    // opened. (102, 102) lies inside the first only.
    f.moveTo(110, 110);
    f.doubleClick();
    // Of two overlapping objects the one drawn on top, the later one.
    QCOMPARE(shownIndex, 1);
    f.moveTo(102, 102);
    f.doubleClick();
    QCOMPARE(shownIndex, 0);
}

void EditingToolsTest::rightButtonDropsTool()
{
    SurfaceFixture f;
    f.state().CurrentTile = 8;
    f.state().Mode = emPutTile;
    f.moveTo(10, 10);
    f.paints = 0;
    f.clearView();
    // The right button drops the tool but keeps the chosen tile. The view is redrawn, so (10, 10)
    // shows the empty cell again instead of the fill colour.
    f.press(Qt::RightButton);
    QCOMPARE(f.state().Mode, emIdle);
    QCOMPARE(f.hint, QString());
    QCOMPARE(tileAt(f.surface(), 10, 10), 0); // redrawn
    QCOMPARE(f.state().CurrentTile, 8);
    QVERIFY(!f.state().Dragging);
    f.release();
    // With no tool, a move sets no hint and a click writes nothing.
    f.moveTo(20, 20);
    QCOMPARE(f.hint, QString());
    f.leftClick();
    QVERIFY(!f.document.Modified());
}

void EditingToolsTest::objectBoxAndRefill()
{
    SurfaceFixture f;
    addObjectInfo(f.document, objectInfo(4, "crate", 24, 12, "", 77));
    addObjectInfo(f.document, objectInfo(-9, "door", 16, 32, "", -1));
    f.editor->tools().refillObjectBox();
    QCOMPARE(f.objectBox->count(), 2);
    QCOMPARE(f.objectBox->itemText(1), QStringLiteral("door"));
    // A refill makes no choice, so no tool starts until the user picks an item.
    QCOMPARE(f.objectBox->currentIndex(), -1);
    choose(f, 1);
    // Choosing an item copies its type, size and default param into the state and starts placing
    // objects.
    QCOMPARE(f.state().ObjectType, -9);
    QCOMPARE(f.state().ObjectWidth, 16);
    QCOMPARE(f.state().ObjectHeight, 32);
    QCOMPARE(f.state().ObjectParam, -1);
    QCOMPARE(f.state().Mode, emPutObject);

    // Add/edit: the dialog runs, the box is refilled without a choice, the values stay.
    bool shown = false;
    // Stands in for the description dialog: it records that it ran and adds a third entry, as the
    // user would.
    f.editor->setShowObjectDescription([&] {
        shown = true;
        addObjectInfo(f.document, objectInfo(5, "key", 8, 8));
    });
    f.editor->tools().addObject();
    QVERIFY(shown);
    QCOMPARE(f.objectBox->count(), 3);
    QCOMPARE(f.objectBox->currentIndex(), -1);
    // After the refill the editor is idle, but the values of the last choice are kept.
    QCOMPARE(f.state().Mode, emIdle);
    QCOMPARE(f.state().ObjectType, -9);

    // An item whose entry the catalogue no longer holds chooses nothing.
    f.document.clearCatalogue();
    choose(f, 0);
    QCOMPARE(f.state().Mode, emIdle);
    QVERIFY(!f.document.Modified());
}

void EditingToolsTest::resetForNewLevel()
{
    SurfaceFixture f;
    addObjectInfo(f.document, objectInfo(4, "crate", 24, 12, "", 77));
    f.editor->tools().refillObjectBox();
    choose(f, 0);
    // Every field below is set away from its default first, so the checks tell the fields the
    // reset clears (mode, scroll, tile, object type and param, palette start, dragging) from those
    // it keeps (object size, palette column, properties index).
    TEditorState& s = f.state();
    s.ScrollX = 5;
    s.CurrentTile = 9;
    s.PaletteFirst = 3;
    s.PaletteColumn = 2;
    s.PropertiesIndex = 4;
    s.Dragging = true;
    f.editor->resetForNewLevel();
    QCOMPARE(f.objectBox->count(), 0);
    QCOMPARE(s.Mode, emNone);
    QCOMPARE(s.ScrollX, 0);
    QCOMPARE(s.CurrentTile, 0);
    QCOMPARE(s.ObjectType, 0);
    QCOMPARE(s.ObjectParam, 0);
    QCOMPARE(s.PaletteFirst, 0);
    QVERIFY(!s.Dragging);
    QCOMPARE(s.ObjectWidth, 24);
    QCOMPARE(s.ObjectHeight, 12);
    QCOMPARE(s.PaletteColumn, 2);
    QCOMPARE(s.PropertiesIndex, 4);
}

void EditingToolsTest::alignmentItems()
{
    SurfaceFixture f;
    // The six alignment items as one string of ticks, in the order none, top, bottom for vertical,
    // then none, left, right for horizontal. Each group keeps exactly one item ticked.
    const auto ticks = [&f] {
        QString t;
        for (QAction* a : {f.vNone, f.vTop, f.vBottom, f.hNone, f.hLeft, f.hRight})
            t += a->isChecked() ? '1' : '0';
        return t;
    };
    QCOMPARE(ticks(), QStringLiteral("100100"));
    f.editor->tools().setVerticalAlignment(TVerticalAlign::Bottom);
    QCOMPARE(ticks(), QStringLiteral("001100"));
    f.editor->tools().setHorizontalAlignment(THorizontalAlign::Right);
    QCOMPARE(ticks(), QStringLiteral("001001"));
    f.editor->tools().setVerticalAlignment(TVerticalAlign::Top);
    f.editor->tools().setHorizontalAlignment(THorizontalAlign::Left);
    QCOMPARE(ticks(), QStringLiteral("010010"));
    // Triggering a checkable action unticks it. The editor ticks it again, so choosing the current
    // alignment keeps it chosen.
    f.vTop->trigger(); // from the menu: a ticked item stays ticked
    QCOMPARE(ticks(), QStringLiteral("010010"));
    f.vNone->trigger();
    f.hNone->trigger();
    QCOMPARE(ticks(), QStringLiteral("100100"));
    // viewGrid starts unticked. After one trigger it must be ticked, so the editor's handler must
    // not flip it a second time.
    f.viewGrid->trigger(); // inverted once, not twice
    QVERIFY(f.viewGrid->isChecked());
    QVERIFY(!f.document.Modified());
}

void EditingToolsTest::wheelScrolls_data()
{
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // The scroll bars start at 100, and 120 in the wheel's angle delta is one notch. Worked: a
    // notch down, -120, scrolls 3 cells down, and +240 scrolls 6 up to 94. Shift turns vertical
    // turning into horizontal scrolling, a horizontal delta scrolls x with or without shift, and
    // half a notch moves nothing. Fifty notches up stop at the bar's minimum, 0.
    QTest::newRow("down a notch") << QPoint(0, -120) << false << 100 << 103;
    QTest::newRow("up two notches") << QPoint(0, 240) << false << 100 << 94;
    QTest::newRow("shift: right") << QPoint(0, -120) << true << 103 << 100;
    QTest::newRow("shift turned into x") << QPoint(120, 0) << true << 97 << 100;
    QTest::newRow("tilt") << QPoint(-120, 0) << false << 103 << 100;
    QTest::newRow("half a notch") << QPoint(0, -60) << false << 100 << 100;
    QTest::newRow("far up stops at 0") << QPoint(0, 120 * 50) << false << 100 << 0;
}

void EditingToolsTest::wheelScrolls()
{
    QFETCH(QPoint, delta);
    QFETCH(bool, shift);
    SurfaceFixture f;
    f.bottom->setValue(100);
    f.right->setValue(100);
    f.paints = 0;
    // The angle delta is delta, with no pixel delta, sent at view point (10, 10).
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), delta, Qt::NoButton,
                      shift ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(f.view, &event);
    QTEST(f.bottom->value(), "x");
    QTEST(f.right->value(), "y");
    // The state's scroll follows the bar through its valueChanged signal, not from the wheel
    // handler.
    QTEST(f.state().ScrollX, "x"); // through the scroll bar's change event: a redraw
    QTEST(f.state().ScrollY, "y");
}

void EditingToolsTest::pointerBeyondTheMap()
{
    // At 1/16 the map is 1024 view pixels wide: beyond it the pointer is the arrow, and the
    // brush shows nothing there; back over the map its cross and preview return.
    SurfaceFixture f(QSize(1200, 300));
    f.editor->setZoom(TZoom::fromExponent(-4));
    f.editor->tools().chooseTool(emPutTile);
    f.moveTo(100, 100);
    QCOMPARE(f.view->cursor().shape(), Qt::CrossCursor);
    QVERIFY(f.editor->view().overlay().pointerBlock);
    f.moveTo(1100, 100);
    QCOMPARE(f.view->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(!f.editor->view().overlay().pointerBlock);
    QVERIFY(f.editor->view().overlay().pointerFrames.empty());
    f.moveTo(1000, 100);
    QCOMPARE(f.view->cursor().shape(), Qt::CrossCursor);
    QVERIFY(f.editor->view().overlay().pointerBlock);
    // Another tool's own shape, beyond the map the arrow all the same.
    f.editor->tools().chooseTool(emMoveObjects);
    QCOMPARE(f.view->cursor().shape(), Qt::PointingHandCursor);
    f.moveTo(1150, 100);
    QCOMPARE(f.view->cursor().shape(), Qt::ArrowCursor);
}

QTEST_MAIN(EditingToolsTest)
#include "tst_EditingTools.moc"
