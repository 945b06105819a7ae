/*
 * Tests what each tool draws over the view before it acts, and its pointer shape, by moving,
 * pressing and dragging in the main window. Expected pixels are worked out from the flat tile
 * colours: a preview cell is the tile blended over the ground at PreviewAlpha with rounding,
 * checked within 1 per channel; frames are checked for black edges, white just inside and an
 * untouched pixel just outside. When a preview goes away, the shown image must equal the one from
 * before and match a whole redraw. Each test opens a fresh example session in init and closes it
 * in cleanup.
 */
#include "Application.h"
#include "MainWindowDriver.h"
#include "Overlay.h"
#include "PaintBox.h"
#include "TileTools.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QTest>

using namespace MainWindowDriver;

// What each tool shows before it acts, and its pointer shape, driven through the main window as
// a user does. The example tiles are all of one colour each, tile n (n, 40, 90).
class TestPreviews : public QObject
{
    Q_OBJECT

    ExampleSession m_session;

    // The centre of a 16-pixel cell in view pixels; cell(8, 4) is (136, 72).
    static QPoint cell(int x, int y) { return {x * 16 + 8, y * 16 + 8}; }
    static QRect cellRect(int x, int y, int w = 1, int h = 1)
    {
        // The pixels of w by h cells from cell (x, y); cellRect(8, 4, 2, 2) is (128, 64) sized 32
        // by 32.
        return {x * 16, y * 16, w * 16, h * 16};
    }
    static QRgb tileColour(int n) { return qRgb(n, 40, 90); }
    static QImage shown() { return MainForm->PaintBox->shown(); }

    // over at alpha (of 255) over under, each channel rounded.
    static QRgb blend(QRgb over, QRgb under, int alpha)
    {
        // Adding 127 before dividing by 255 rounds to the nearest value; for over 200, under 0 and
        // alpha 128 this gives (25600 + 127) / 255 = 100.
        const auto c = [&](int o, int u) { return (o * alpha + u * (255 - alpha) + 127) / 255; };
        return qRgb(c(qRed(over), qRed(under)), c(qGreen(over), qGreen(under)),
                    c(qBlue(over), qBlue(under)));
    }
    static bool near(QRgb a, QRgb b)
    {
        // Each channel may differ by 1, so a drawing that rounds differently from blend still
        // passes.
        return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1 &&
               std::abs(qBlue(a) - qBlue(b)) <= 1;
    }
    static QString text(QRgb c)
    {
        return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
    }
// On failure, prints the actual colour, then "for", then the expected one.
#define COMPARE_NEAR(actual, expected)                                                             \
    QVERIFY2(near(actual, expected),                                                               \
             qPrintable(text(actual) + QStringLiteral(" for ") + text(expected)))

    // The palette scrolled to tile n, which a click then chooses.
    static void chooseTile(int n)
    {
        TMainForm& form = *MainForm;
        // With the scroll bar at n, tile n comes first in the palette, so a click at (10, 10)
        // chooses it, as CurrentTile confirms.
        form.ItemScrollBar->setValue(n);
        click(form.ItemBox, QPoint(10, 10));
        QCOMPARE(form.editor().state().CurrentTile, n);
    }
    // Tile n over cells 0..19 x 0..9, with the rectangle fill.
    static void fillGround(int n)
    {
        chooseTile(n);
        // P chooses the rectangle fill; checking the far corner (19, 9) shows the whole drag was
        // filled.
        key(Qt::Key_P);
        drag(MainForm->PaintBox, cell(0, 0), cell(19, 9), 3);
        QCOMPARE(MainForm->level().Cell(19, 9), n);
    }
    // The pointer on another control: what followed it is gone, and the view shows what a whole
    // redraw there shows.
    static void leaveView()
    {
        TMainForm& form = *MainForm;
        // processEvents lets the view handle the pointer leaving it before the next image is
        // taken.
        move(form.ItemBox, QPoint(10, 10));
        QApplication::processEvents();
    }
    static void comparesWithWholeRedraw()
    {
        // Copied first, because paint draws into the same surface the comparison reads.
        const QImage before = MainForm->PaintBox->surface().copy();
        MainForm->editor().view().paint();
        QCOMPARE(before, MainForm->PaintBox->surface());
    }
    // A frame in the Cells style round the view rectangle r: dark at its edge, light inside it.
    static void checkCellsFrame(const QImage& image, const QRect& r, QRgb outside)
    {
        // For cellRect(8, 4) the rectangle runs from (128, 64) to (143, 79): the corners and
        // mid-edges must be black, one pixel inside white, and one pixel outside, at x 127 or y
        // 80, left as the given colour.
        for (QPoint p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(),
                         QPoint(r.center().x(), r.top()), QPoint(r.left(), r.center().y())})
            QCOMPARE(image.pixel(p), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(r.left() + 1, r.center().y()), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(r.center().x(), r.bottom() - 1), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(r.left() - 1, r.center().y()), outside);
        QCOMPARE(image.pixel(r.center().x(), r.bottom() + 1), outside);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_session.enterFolder());
    }
    void cleanupTestCase()
    {
        m_session.leaveFolder();
    }
    void init()
    {
        QVERIFY(m_session.open());
    }
    void cleanup()
    {
        m_session.close();
    }

    void tilesFollowThePointer_data()
    {
        QTest::addColumn<int>("tool");
        // 0 leaves the ground as the session opened it, without filling it.
        QTest::addColumn<int>("ground");       // the tile under the preview
        QTest::addColumn<int>("tile");         // the current tile; -1: the stamp 1 2 / 5 6
        QTest::addColumn<bool>("random");      // random mode: the stamp's outline alone
        QTest::addColumn<QList<int>>("shows"); // row by row; empty: the frame alone
        QTest::newRow("brush") << int(Qt::Key_B) << 0 << 200 << false << QList<int>{200};
        QTest::newRow("eraser") << int(Qt::Key_E) << 200 << 200 << false << QList<int>{0};
        QTest::newRow("stamp") << int(Qt::Key_B) << 200 << -1 << false << QList<int>{1, 2, 5, 6};
        QTest::newRow("random stamp") << int(Qt::Key_B) << 200 << -1 << true << QList<int>{};
    }
    void tilesFollowThePointer()
    {
        QFETCH(int, tool);
        QFETCH(int, ground);
        QFETCH(int, tile);
        QFETCH(bool, random);
        QFETCH(QList<int>, shows);
        TMainForm& form = *MainForm;
        TLevelDocument& level = form.level();
        if (ground)
            fillGround(ground);
        if (tile >= 0) {
            chooseTile(tile);
        } else {
            // The stamp is chosen by dragging over cells (1, 0) to (2, 1) of the tiles panel's
            // grid, which gives the 2 by 2 stamp 1 2 / 5 6.
            form.findChild<QAction*>(QStringLiteral("ViewPanelTilesPanel"))->trigger();
            QApplication::processEvents();
            QWidget* grid = form.findChild<QWidget*>(QStringLiteral("TilesGrid"));
            drag(grid, cell(1, 0), cell(2, 1), 2);
            QCOMPARE(form.editor().state().currentStamp().width, 2);
        }
        key(tool);
        // D turns random mode on, and the check that follows confirms the mode matches the row.
        if (random)
            key(Qt::Key_D);
        QVERIFY(form.editor().state().RandomMode == random);
        leaveView();
        const QImage before = shown();
        // The level is saved before and after the hover, and the bytes must match, so the preview
        // changed nothing in the level.
        save();
        const QByteArray saved = bytesOf(QStringLiteral("level.lev"));
        // A single tile previews one cell; the stamp previews 2 by 2.
        const int size = tile >= 0 ? 1 : 2;

        move(form.PaintBox, cell(8, 4));
        const QImage image = shown();
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRect r = cellRect(8 + x, 4 + y);
                // Cells are sampled at the centre and 3 pixels inside two corners, away from the
                // frame. With shows empty the cells must keep the ground colour, only the frame
                // showing.
                const QRgb expected = shows.isEmpty() ? tileColour(ground)
                                                      : blend(tileColour(shows[y * size + x]),
                                                              tileColour(ground), PreviewAlpha);
                for (QPoint p :
                     {r.center(), r.topLeft() + QPoint(3, 3), r.bottomRight() - QPoint(3, 3)})
                    COMPARE_NEAR(image.pixel(p), expected);
            }
        checkCellsFrame(image, cellRect(8, 4, size, size), tileColour(ground));
        // The level is untouched.
        save();
        QCOMPARE(bytesOf(QStringLiteral("level.lev")), saved);

        // Gone when the pointer leaves the view, and when another tool is chosen.
        leaveView();
        QCOMPARE(shown(), before);
        comparesWithWholeRedraw();
        move(form.PaintBox, cell(8, 4));
        QVERIFY(shown() != before);
        // R chooses the select tool, which must remove the preview; choosing the tool again brings
        // it back.
        key(Qt::Key_R);
        QCOMPARE(shown(), before);
        key(tool);
        QVERIFY(shown() != before);

        // While the button is held the brush paints at once: the tiles show as they are.
        QTest::mousePress(window(), Qt::LeftButton, {}, at(form.PaintBox, cell(8, 4)));
        const QImage held = shown();
        if (!random) {
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    QCOMPARE(int(level.Cell(8 + x, 4 + y)), shows[y * size + x]);
                    QCOMPARE(held.pixel(cellRect(8 + x, 4 + y).topLeft()),
                             tileColour(shows[y * size + x]));
                }
        } else {
            QCOMPARE(held.pixel(cellRect(8, 4).topLeft()), tileColour(level.Cell(8, 4)));
        }
        QTest::mouseRelease(window(), Qt::LeftButton, {}, at(form.PaintBox, cell(8, 4)));
    }

    void rectangleFillShowsItsTilesWhileDragging()
    {
        TMainForm& form = *MainForm;
        TLevelDocument& level = form.level();
        chooseTile(200);
        key(Qt::Key_P);
        move(form.PaintBox, cell(2, 2));
        QTest::mousePress(window(), Qt::LeftButton, {}, at(form.PaintBox, cell(2, 2)));
        // Moving through (4, 3) to (6, 4) previews the rectangle from (2, 2) to (6, 4), 5 by 3
        // cells, while the level still holds 0 there; (7, 3) just outside stays ground.
        QTest::mouseMove(window(), at(form.PaintBox, cell(4, 3)));
        QTest::mouseMove(window(), at(form.PaintBox, cell(6, 4)));
        const QImage image = shown();
        for (QPoint c : {QPoint(2, 2), QPoint(4, 3), QPoint(6, 4)}) {
            QCOMPARE(level.Cell(c.x(), c.y()), 0);
            COMPARE_NEAR(image.pixel(cellRect(c.x(), c.y()).center()),
                         blend(tileColour(200), tileColour(0), PreviewAlpha));
        }
        checkCellsFrame(image, cellRect(2, 2, 5, 3), tileColour(0));
        QCOMPARE(image.pixel(cellRect(7, 3).center()), tileColour(0));
        QTest::mouseRelease(window(), Qt::LeftButton, {}, at(form.PaintBox, cell(6, 4)));
        // The release fills the rectangle, and after the pointer leaves the tile shows unblended.
        QCOMPARE(level.Cell(4, 3), 200);
        leaveView();
        QCOMPARE(shown().pixel(cellRect(4, 3).center()), tileColour(200));
        comparesWithWholeRedraw();
    }

    void floodFillFramesTheRegion()
    {
        TMainForm& form = *MainForm;
        TLevelDocument& level = form.level();
        // An L of tile 9: cells 10..13 x 2..3 and 10 x 4..5, beside the lone tile 3 at (5, 5).
        chooseTile(9);
        key(Qt::Key_P);
        drag(form.PaintBox, cell(10, 2), cell(13, 3));
        drag(form.PaintBox, cell(10, 4), cell(10, 5));
        chooseTile(200);
        key(Qt::Key_F);
        leaveView();

        move(form.PaintBox, cell(12, 3));
        QImage image = shown();
        const QRgb dark = qRgb(0, 0, 0), light = qRgb(255, 255, 255);
        // Cell (x, y) covers pixels x*16 to x*16+15: column 10 spans 160 to 175, column 13 ends at
        // 223, row 2 starts at 32, row 3 ends at 63 and row 5 ends at 95.
        QCOMPARE(image.pixel(160, 32), dark);          // the region's top-left corner
        QCOMPARE(image.pixel(161, 40), light);         // inside its left edge
        QCOMPARE(image.pixel(223, 40), dark);          // its right edge
        QCOMPARE(image.pixel(200, 63), dark);          // the row's bottom, right of the column
        QCOMPARE(image.pixel(175, 63), tileColour(9)); // none where the column goes on below
        QCOMPARE(image.pixel(175, 95), dark);          // the column's bottom
        QCOMPARE(image.pixel(175, 80), dark);          // the column's right edge
        QCOMPARE(image.pixel(192, 40), tileColour(9)); // between two cells of the region
        QCOMPARE(image.pixel(159, 40), tileColour(0)); // outside
        // Another cell of the region frames the same region.
        move(form.PaintBox, cell(10, 5));
        QCOMPARE(shown(), image);
        QCOMPARE(level.Cell(12, 3), 9);

        // The lone cell; once filled, the cell holds the current tile and nothing is framed.
        move(form.PaintBox, cell(5, 5));
        image = shown();
        // Cell (5, 5) covers 80 to 95: its edge at 80 is black, 81 is white inside, its centre
        // shows tile 3 and 79 is ground outside.
        QCOMPARE(image.pixel(80, 80), dark);
        QCOMPARE(image.pixel(81, 88), light);
        QCOMPARE(image.pixel(88, 88), tileColour(3));
        QCOMPARE(image.pixel(79, 88), tileColour(0));
        click(form.PaintBox, cell(5, 5));
        QCOMPARE(level.Cell(5, 5), 200);
        QCOMPARE(shown().pixel(80, 80), tileColour(200));

        // The ground of tile 0 reaches beyond the search's budget: nothing shows.
        move(form.PaintBox, cell(20, 10));
        // Confirms the pointer reached cell (20, 10), so an image equal to the one without a hover
        // shows that nothing was framed there.
        QCOMPARE(form.editor().state().CursorCellX, 20);
        leaveView();
        const QImage without = shown();
        move(form.PaintBox, cell(20, 10));
        QCOMPARE(shown(), without);
    }

    void selectionIsFilledAndFramed()
    {
        TMainForm& form = *MainForm;
        key(Qt::Key_R);
        // R chooses select; the drag from (2, 2) to (5, 4) selects 4 by 3 cells, filled with
        // SelectionFill at its own alpha and framed, and (6, 3) stays ground.
        drag(form.PaintBox, cell(2, 2), cell(5, 4), 2);
        leaveView();
        const QImage image = shown();
        COMPARE_NEAR(image.pixel(cellRect(3, 3).center()),
                     blend(SelectionFill, tileColour(0), qAlpha(SelectionFill)));
        checkCellsFrame(image, cellRect(2, 2, 4, 3), tileColour(0));
        QCOMPARE(image.pixel(cellRect(6, 3).center()), tileColour(0));
        comparesWithWholeRedraw();
    }

    void objectUnderThePointerIsFilled_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QRgb>("fill");
        QTest::addColumn<bool>("outlined");
        // Delete's fill also outlines the object; move's fill has no outline.
        QTest::newRow("delete") << int(Qt::Key_Delete) << DeleteFill << true;
        QTest::newRow("move") << int(Qt::Key_M) << HoverFill << false;
    }
    void objectUnderThePointerIsFilled()
    {
        QFETCH(int, tool);
        QFETCH(QRgb, fill);
        QFETCH(bool, outlined);
        TMainForm& form = *MainForm;
        key(tool);
        leaveView();
        const QImage before = shown();
        // The pointer is placed 5 pixels inside the first object's corner; sample points are
        // blended with what was there before by the fill's own alpha, and the second object must
        // not change.
        const TLevelObject& crate = form.level().ObjectAt(0);
        const QPoint corner(crate.X, crate.Y);
        move(form.PaintBox, corner + QPoint(5, 5));
        const QImage image = shown();
        for (QPoint p : {QPoint(12, 12), QPoint(3, 20), QPoint(20, 3)})
            COMPARE_NEAR(image.pixel(corner + p),
                         blend(fill, before.pixel(corner + p), qAlpha(fill)));
        // The second crate, not under the pointer, shows as it was.
        const TLevelObject& other = form.level().ObjectAt(1);
        QCOMPARE(image.pixel(other.X + 12, other.Y + 12), before.pixel(other.X + 12, other.Y + 12));
        // The corner pixel tells the cases apart: the paint box's face colour for an outlined
        // object, the blend otherwise.
        if (outlined)
            QCOMPARE(image.pixel(corner), form.PaintBox->faceColor().rgb());
        else
            COMPARE_NEAR(image.pixel(corner), blend(fill, before.pixel(corner), qAlpha(fill)));
        leaveView();
        QCOMPARE(shown(), before);
    }

    void cursorPerTool_data()
    {
        // Column tool: 0 presses no key; -1 chooses the first object in the object box.
        QTest::addColumn<int>("tool"); // 0: the tool at start; -1: put object
        QTest::addColumn<int>("shape");
        QTest::newRow("none") << 0 << int(Qt::ArrowCursor);
        QTest::newRow("brush") << int(Qt::Key_B) << int(Qt::CrossCursor);
        QTest::newRow("eraser") << int(Qt::Key_E) << int(Qt::CrossCursor);
        QTest::newRow("rectangle fill") << int(Qt::Key_P) << int(Qt::CrossCursor);
        QTest::newRow("flood fill") << int(Qt::Key_F) << int(Qt::CrossCursor);
        QTest::newRow("eyedropper") << int(Qt::Key_I) << int(Qt::CrossCursor);
        QTest::newRow("select") << int(Qt::Key_R) << int(Qt::CrossCursor);
        QTest::newRow("move") << int(Qt::Key_M) << int(Qt::PointingHandCursor);
        QTest::newRow("delete") << int(Qt::Key_Delete) << int(Qt::PointingHandCursor);
        QTest::newRow("put object") << -1 << int(Qt::PointingHandCursor);
    }
    void cursorPerTool()
    {
        QFETCH(int, tool);
        QFETCH(int, shape);
        TMainForm& form = *MainForm;
        if (tool > 0) {
            key(tool);
        } else if (tool < 0) {
            form.ObjectBox->setCurrentIndex(0);
            // setCurrentIndex does not emit activated, which Qt only emits for a user's choice, so
            // it is emitted here as the object box would on a click.
            Q_EMIT form.ObjectBox->activated(0);
        }
        move(form.PaintBox, cell(3, 3));
        QCOMPARE(int(form.PaintBox->cursor().shape()), shape);
        // A middle-button drag: the closed hand; Space held: the open one; then the tool's again.
        QTest::mousePress(window(), Qt::MiddleButton, {}, at(form.PaintBox, cell(3, 3)));
        QCOMPARE(form.PaintBox->cursor().shape(), Qt::ClosedHandCursor);
        QTest::mouseMove(window(), at(form.PaintBox, cell(2, 2)));
        QTest::mouseRelease(window(), Qt::MiddleButton, {}, at(form.PaintBox, cell(2, 2)));
        QCOMPARE(int(form.PaintBox->cursor().shape()), shape);
        QTest::keyPress(window(), Qt::Key_Space);
        QCOMPARE(form.PaintBox->cursor().shape(), Qt::OpenHandCursor);
        QTest::keyRelease(window(), Qt::Key_Space);
        QCOMPARE(int(form.PaintBox->cursor().shape()), shape);
    }
};

int main(int argc, char* argv[])
{
    // Application is constructed before the test object and before qExec.
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Ordelin"));
    TestPreviews test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_previews.moc"
