#include "SurfaceFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <functional>

Q_DECLARE_METATYPE(TZoom)

// The view at every zoom step: the tools write the same cells and objects for the same level
// points, Ctrl+wheel zooms around the pointer and the keys around the view's middle, the scroll
// bars follow the zoom, and dragging the view moves it under the pointer.
class ViewZoomTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(QDir::setCurrent(m_dir.path())); }
    void toolsWriteTheSameAtEveryZoom_data();
    void toolsWriteTheSameAtEveryZoom();
    void wheelZoomKeepsThePointUnderThePointer();
    void zoomStepsKeepTheMiddle();
    void scrollBarsFollowTheZoom_data();
    void scrollBarsFollowTheZoom();
    void panStopsAtTheMapsEdge();
    void draggingMovesTheView_data();
    void draggingMovesTheView();
    void zoomToLevel_data();
    void zoomToLevel();
    void smallCellsFollowTheLevel_data();
    void smallCellsFollowTheLevel();
    void objectsAreFoundWhereTheyShow_data();
    void objectsAreFoundWhereTheyShow();
    void aToolsButtonIsNoViewDrag();
    void aPressThatWentToTheDragBringsNoClick_data();
    void aPressThatWentToTheDragBringsNoClick();
    void wheelKeepsToCellsAtZoomOne();
    void scrollBarsShowTheCornersCell_data();
    void scrollBarsShowTheCornersCell();

private:
    QTemporaryDir m_dir;
};

namespace {

// Where the view stands.
TViewport viewportOf(SurfaceFixture& f)
{
    const TEditorState& s = f.state();
    return TViewport(QPoint(s.ScrollX, s.ScrollY), f.tiles().metrics(), s.Zoom,
                     QPoint(s.OffsetX, s.OffsetY));
}

// The cell at the view's top-left corner.
QPoint at(const TViewport& viewport)
{
    return viewport.scroll();
}

// The first view pixel that shows the level pixel.
QPoint viewOf(SurfaceFixture& f, QPoint level)
{
    return viewportOf(f).viewPixel(level);
}

void wheel(SurfaceFixture& f, QPoint at, int delta, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent event(QPointF(at), f.view->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(f.view, &event);
}

// The user's actions, at level pixels: the view turns them into its own pixels.
struct Session
{
    SurfaceFixture& f;

    void move(QPoint level)
    {
        const QPoint view = viewOf(f, level);
        f.moveTo(view.x(), view.y());
    }
    void press(QPoint level, Qt::KeyboardModifiers modifiers = {})
    {
        move(level);
        f.press(Qt::LeftButton, modifiers);
    }
    void release() { f.release(); }
    void click(QPoint level, Qt::KeyboardModifiers modifiers = {})
    {
        press(level, modifiers);
        f.click();
        release();
    }
    // In steps of a few level pixels, so that every zoom sees the cells between.
    void drag(QPoint from, QPoint to)
    {
        press(from);
        const int steps = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y())) / 4;
        for (int i = 1; i <= steps; ++i)
            move(from + (to - from) * i / steps);
        release();
    }
    void chooseTile(int tile)
    {
        // The palette's slot 0 shows tile PaletteFirst.
        f.itemBar->setValue(tile);
        f.editor->palette().pointAt(1);
        f.editor->palette().chooseTile();
    }
    void chooseObject(int index)
    {
        f.objectBox->setCurrentIndex(index);
        f.editor->tools().chooseObject();
    }
};

// Level points of cells' interiors, on multiples of four so that zoomed out to 1/4 a view pixel
// starts on each and shows no pixel of the next cell.
QPoint in(int column, int row)
{
    return {column * 16 + 4, row * 16 + 8};
}

using Scenario = std::function<void(Session&)>;

} // namespace

Q_DECLARE_METATYPE(Scenario)

void ViewZoomTest::toolsWriteTheSameAtEveryZoom_data()
{
    QTest::addColumn<Scenario>("scenario");
    const std::pair<const char*, Scenario> scenarios[] = {
        {"brush click, stroke and Shift+click line",
         [](Session& s) {
             s.chooseTile(9);
             s.click(in(4, 3));
             s.drag(in(5, 6), in(12, 8));
             s.click(in(20, 11), Qt::ShiftModifier);
         }},
        {"rectangle fill",
         [](Session& s) {
             s.chooseTile(3);
             s.f.editor->tools().chooseTool(emRectangleFill);
             s.drag(in(3, 3), in(9, 7));
         }},
        {"flood fill",
         [](Session& s) {
             s.chooseTile(5);
             s.f.editor->tools().chooseTool(emFloodFill);
             s.click(in(14, 9));
         }},
        {"eyedropper, then the brush",
         [](Session& s) {
             s.chooseTile(1);
             s.f.editor->tools().chooseTool(emEyedropper);
             s.click(in(6, 2)); // tile 7 there
             s.click(in(10, 10));
         }},
        {"put objects, snapped and not",
         [](Session& s) {
             s.chooseObject(0);
             s.click(QPoint(100, 68));
             s.f.editor->tools().setVerticalAlignment(TVerticalAlign::Top);
             s.f.editor->tools().setHorizontalAlignment(THorizontalAlign::Left);
             s.click(QPoint(37 * 4, 37 * 4));
             s.f.editor->tools().setVerticalAlignment(TVerticalAlign::Bottom);
             s.f.editor->tools().setHorizontalAlignment(THorizontalAlign::Right);
             s.click(QPoint(200, 120));
         }},
        {"delete object",
         [](Session& s) {
             s.f.editor->tools().chooseTool(emDeleteObject);
             s.click(QPoint(92, 84));
         }},
        {"rectangle select, erase",
         [](Session& s) {
             s.f.editor->tools().chooseTool(emRectangleSelect);
             s.drag(in(4, 4), in(9, 7));
             s.f.editor->selectionCommands().eraseSelection();
         }},
        {"move objects",
         [](Session& s) {
             s.f.editor->tools().chooseTool(emMoveObjects);
             s.drag(QPoint(92, 84), QPoint(160, 132));
         }},
        {"copy and paste",
         [](Session& s) {
             s.f.editor->tools().chooseTool(emRectangleSelect);
             s.drag(in(5, 5), in(8, 7));
             s.f.editor->selectionCommands().copy();
             s.f.editor->selectionCommands().paste();
             s.move(in(14, 3));
             s.click(in(14, 3));
         }},
    };
    for (const auto& [name, scenario] : scenarios)
        QTest::newRow(name) << scenario;
}

// Each scenario at zoom 1 from a cell's corner, then at 1/4 and 4 from inside the same cell:
// the same file, and the same status text at the end.
void ViewZoomTest::toolsWriteTheSameAtEveryZoom()
{
    QFETCH(Scenario, scenario);
    const auto run = [&](TZoom zoom, QPoint pan, QByteArray& saved, QString& hint) {
        SurfaceFixture f;
        addObjectInfo(f.document, objectInfo(4, "crate", 24, 12));
        f.editor->tools().refillObjectBox();
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                f.document.SetCell(x, y, std::uint8_t((x + y) % 3 == 0 ? 2 : 7));
        f.placeObject(4, 80, 80, 1);
        f.document.setModified(false);
        f.bottom->setValue(2);
        f.right->setValue(1);
        f.editor->restoreZoom(zoom);
        f.editor->view().paint();
        f.editor->view().panBy(pan);
        QCOMPARE(QPoint(f.state().ScrollX, f.state().ScrollY), QPoint(2, 1));
        QCOMPARE(QPoint(f.state().OffsetX, f.state().OffsetY), pan);
        Session session{f};
        scenario(session);
        saved = f.savedLevel();
        hint = f.hint;
    };
    QByteArray atOne, at;
    QString hintAtOne, hint;
    run(TZoom(), QPoint(), atOne, hintAtOne);
    QVERIFY(!atOne.isEmpty());
    for (const auto& [zoom, pan] : {std::pair(TZoom::fromExponent(-2), QPoint(1, 3)),
                                    std::pair(TZoom::fromExponent(2), QPoint(13, 7))}) {
        run(zoom, pan, at, hint);
        QVERIFY2(at == atOne, qPrintable(zoom.text()));
        QCOMPARE(hint, hintAtOne);
    }
}

// A notch at a time in and out, at points of the view away from the map's edges.
void ViewZoomTest::wheelZoomKeepsThePointUnderThePointer()
{
    SurfaceFixture f;
    f.bottom->setValue(500);
    f.right->setValue(500);
    f.editor->view().paint();
    int changes = 0;
    QObject::connect(f.editor.get(), &TLevelEditor::zoomChanged, [&] { ++changes; });
    const struct
    {
        QPoint at;
        int notches;
        int exponent;
    } turns[] = {{{100, 50}, 1, 1},  {{101, 51}, 2, 3},   {{300, 200}, 1, 3}, {{7, 280}, -3, 0},
                 {{200, 3}, -4, -4}, {{321, 123}, 2, -2}, {{0, 0}, -1, -3}};
    int expectedChanges = 0;
    for (const auto& turn : turns) {
        const QPoint level = viewportOf(f).levelPixel(turn.at);
        const TZoom before = f.state().Zoom;
        wheel(f, turn.at, 120 * turn.notches, Qt::ControlModifier);
        QCOMPARE(f.state().Zoom.exponent(), turn.exponent);
        expectedChanges += f.state().Zoom != before;
        QCOMPARE(changes, expectedChanges);
        // Zoomed in, the pointer's view pixel shows that very level pixel; zoomed out, the
        // level pixel lies in the view pixel's square.
        const TViewport after = viewportOf(f);
        const QPoint shownFirst = after.levelPixel(turn.at);
        const QPoint shownLast = after.lastLevelPixel(turn.at);
        QVERIFY2(shownFirst.x() <= level.x() && level.x() <= shownLast.x() &&
                     shownFirst.y() <= level.y() && level.y() <= shownLast.y(),
                 qPrintable(QStringLiteral("%1 notches at %2, %3")
                                .arg(turn.notches)
                                .arg(turn.at.x())
                                .arg(turn.at.y())));
        // The scroll bars show the cell at the view's corner.
        QCOMPARE(f.bottom->value(), f.state().ScrollX);
        QCOMPARE(f.right->value(), f.state().ScrollY);
    }
    // Half notches add up; a turn beyond the last step changes nothing.
    wheel(f, {50, 50}, 60, Qt::ControlModifier);
    QCOMPARE(f.state().Zoom.exponent(), -3);
    wheel(f, {50, 50}, 60, Qt::ControlModifier);
    QCOMPARE(f.state().Zoom.exponent(), -2);
    f.editor->setZoom(TZoom::fromExponent(-4));
    const int before = changes;
    wheel(f, {50, 50}, -120, Qt::ControlModifier);
    QCOMPARE(changes, before);
    // The view drawn at the new zoom is the whole redraw of it.
    const QImage shown = f.view->shown();
    f.editor->view().paint();
    QCOMPARE(shown, f.view->shown());
}

// Zoom In, Out and Normal Size keep the level pixel at the view's middle there.
void ViewZoomTest::zoomStepsKeepTheMiddle()
{
    SurfaceFixture f;
    f.bottom->setValue(400);
    f.right->setValue(300);
    f.editor->view().paint();
    const QPoint middle(585 / 2, 289 / 2);
    const QPoint level = viewportOf(f).levelPixel(middle);
    const std::pair<void (TLevelEditor::*)(), int> steps[] = {
        {&TLevelEditor::zoomIn, 1},     {&TLevelEditor::zoomIn, 2},   {&TLevelEditor::zoomOut, 1},
        {&TLevelEditor::zoomNormal, 0}, {&TLevelEditor::zoomOut, -1}, {&TLevelEditor::zoomOut, -2},
        {&TLevelEditor::zoomNormal, 0}};
    for (const auto& [step, exponent] : steps) {
        (f.editor.get()->*step)();
        QCOMPARE(f.state().Zoom.exponent(), exponent);
        const TViewport at = viewportOf(f);
        QVERIFY(at.levelPixel(middle).x() <= level.x() &&
                level.x() <= at.lastLevelPixel(middle).x());
        QVERIFY(at.levelPixel(middle).y() <= level.y() &&
                level.y() <= at.lastLevelPixel(middle).y());
    }
    QCOMPARE(viewportOf(f).levelPixel(middle), level);
}

void ViewZoomTest::scrollBarsFollowTheZoom_data()
{
    QTest::addColumn<int>("exponent");
    QTest::addColumn<QSize>("view");
    QTest::addColumn<int>("tile");
    QTest::addColumn<QPoint>("maxima");
    // At zoom 1 cells across the view in level pixels, the partly shown last one and one more
    // counted; elsewhere the last positions from which the view shows the last cell.
    QTest::newRow("1: as the original") << 0 << QSize(585, 289) << 16 << QPoint(987, 1005);
    QTest::newRow("1, 640 wide") << 0 << QSize(640, 289) << 16 << QPoint(983, 1005);
    QTest::newRow("8") << 3 << QSize(585, 289) << 16 << QPoint(1019, 1021);
    QTest::newRow("1/2") << -1 << QSize(585, 289) << 16 << QPoint(950, 987);
    QTest::newRow("1/16") << -4 << QSize(585, 289) << 16 << QPoint(439, 735);
    QTest::newRow("1/16, the whole map shows") << -4 << QSize(1100, 1030) << 16 << QPoint(0, 0);
    QTest::newRow("1/8, 12-pixel tiles") << -3 << QSize(585, 289) << 12 << QPoint(634, 831);
    QTest::newRow("2, a whole number of cells") << 1 << QSize(576, 288) << 16 << QPoint(1006, 1015);
}

void ViewZoomTest::scrollBarsFollowTheZoom()
{
    QFETCH(int, exponent);
    QFETCH(QSize, view);
    QFETCH(int, tile);
    QFETCH(QPoint, maxima);
    SurfaceFixture f(view);
    f.document.setTileMetrics({tile, tile, 4});
    f.editor->setZoom(TZoom::fromExponent(exponent));
    QCOMPARE(QPoint(f.bottom->maximum(), f.right->maximum()), maxima);
    // A scroll bar moved by the user takes the view to that cell's corner.
    f.editor->view().panBy(QPoint(5, 3));
    f.bottom->setValue(maxima.x());
    f.right->setValue(maxima.y() / 2);
    QCOMPARE(QPoint(f.state().ScrollX, f.state().ScrollY), QPoint(maxima.x(), maxima.y() / 2));
    QCOMPARE(QPoint(f.state().OffsetX, f.state().OffsetY), QPoint());
}

// The view goes as far as the map's right and bottom edges, and no further; the scroll bars' last
// positions are those of the cells shown there.
void ViewZoomTest::panStopsAtTheMapsEdge()
{
    for (int exponent : {3, 0, -1}) {
        SurfaceFixture f;
        const TZoom zoom = TZoom::fromExponent(exponent);
        f.editor->setZoom(zoom);
        f.editor->view().panBy(QPoint(1 << 26, 1 << 26));
        const TViewport at = viewportOf(f);
        const qint64 mapEdge = zoom.toView(1024 * 16);
        QCOMPARE(at.zoomedOriginX() + 585, mapEdge);
        QCOMPARE(at.zoomedOriginY() + 289, mapEdge);
        QCOMPARE(f.bottom->value(), f.bottom->maximum());
        QCOMPARE(f.right->value(), f.right->maximum());
        f.editor->view().panBy(QPoint(-(1 << 26), -(1 << 26)));
        QCOMPARE(viewportOf(f).zoomedOriginX(), 0);
        QCOMPARE(viewportOf(f).zoomedOriginY(), 0);
    }
    // At zoom 1 with a view a whole number of cells wide, the last position shows all but the
    // last pixel column of the map, as the scroll bar's maximum does all but the last column.
    SurfaceFixture f(QSize(640, 288));
    f.editor->view().panBy(QPoint(1 << 20, 1 << 20));
    QCOMPARE(QPoint(f.state().ScrollX, f.state().ScrollY), QPoint(983, 1005));
    QCOMPARE(viewportOf(f).zoomedOriginX() + 640, 16384 - 1);
    QCOMPARE(viewportOf(f).zoomedOriginY() + 288, 16384 - 1);
}

void ViewZoomTest::draggingMovesTheView_data()
{
    QTest::addColumn<bool>("space");
    QTest::newRow("middle button") << false;
    QTest::newRow("Space and the left button") << true;
}

// The level pixel under the pointer stays under it while the view is dragged; the tool in use
// hears nothing of the press, and the cursor shows a hand.
void ViewZoomTest::draggingMovesTheView()
{
    QFETCH(bool, space);
    SurfaceFixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.bottom->setValue(300);
    f.right->setValue(300);
    f.editor->setZoom(TZoom::fromExponent(1));
    Session session{f};
    session.chooseTile(9);
    const QByteArray before = f.savedLevel();
    const Qt::MouseButton button = space ? Qt::LeftButton : Qt::MiddleButton;
    if (space) {
        QTest::keyPress(&f.window, Qt::Key_Space);
        QCOMPARE(f.view->cursor().shape(), Qt::OpenHandCursor);
    }
    QPoint at(200, 100);
    const QPoint level = viewportOf(f).levelPixel(at);
    QTest::mousePress(f.view, button, {}, at);
    QCOMPARE(f.view->cursor().shape(), Qt::ClosedHandCursor);
    for (const QPoint to :
         {QPoint(190, 103), QPoint(150, 130), QPoint(301, 42), QPoint(-20, 300)}) {
        QTest::mouseMove(f.view, to);
        at = to;
        QCOMPARE(viewportOf(f).levelPixel(at), level);
    }
    QTest::mouseRelease(f.view, button, {}, at);
    if (space) {
        QCOMPARE(f.view->cursor().shape(), Qt::OpenHandCursor);
        QTest::keyRelease(&f.window, Qt::Key_Space);
    }
    QCOMPARE(f.view->cursor().shape(), Qt::CrossCursor); // the brush's own
    QCOMPARE(f.savedLevel(), before);                    // the brush painted nothing
    QCOMPARE(f.bottom->value(), f.state().ScrollX);
    // The view shows what a whole redraw at its place shows.
    const QImage shown = f.view->shown();
    f.editor->view().paint();
    QCOMPARE(shown, f.view->shown());
    // Without Space the left button paints again.
    QTest::mouseMove(f.view, QPoint(40, 40));
    QTest::mouseClick(f.view, Qt::LeftButton, {}, QPoint(40, 40));
    QVERIFY(f.savedLevel() != before);
}

void ViewZoomTest::zoomToLevel_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<int>("exponent");
    QTest::newRow("fits at 1") << QSize(36, 18) << 0;
    QTest::newRow("fits at 4") << QSize(9, 4) << 2;
    QTest::newRow("8 at most") << QSize(1, 1) << 3;
    QTest::newRow("wider than tall") << QSize(100, 10) << -2;
    QTest::newRow("the whole map") << QSize(1024, 1024) << -4;
    QTest::newRow("no stored extent: the whole map") << QSize(0, 0) << -4;
}

void ViewZoomTest::zoomToLevel()
{
    QFETCH(QSize, stored);
    QFETCH(int, exponent);
    SurfaceFixture f;
    TLevelHeader header = f.document.Header();
    header.Width = stored.width();
    header.Height = stored.height();
    f.document.setHeader(header);
    f.bottom->setValue(50);
    f.editor->zoomToLevel();
    QCOMPARE(f.state().Zoom.exponent(), exponent);
    QCOMPARE(viewportOf(f).zoomedOriginX(), 0);
    QCOMPARE(viewportOf(f).zoomedOriginY(), 0);
}

void ViewZoomTest::smallCellsFollowTheLevel_data()
{
    QTest::addColumn<int>("exponent");
    QTest::addColumn<int>("tile");
    QTest::addColumn<QPoint>("pan");
    QTest::newRow("a cell a pixel, from the cells' colours") << -4 << 16 << QPoint(0, 0);
    QTest::newRow("a cell a pixel, scrolled") << -4 << 16 << QPoint(300, 900);
    QTest::newRow("2 x 2 pixels a cell") << -3 << 16 << QPoint(3, 1);
    QTest::newRow("4 x 4 pixels a cell") << -2 << 16 << QPoint(1, 2);
    QTest::newRow("a cell a pixel, 8-pixel tiles") << -3 << 8 << QPoint(0, 0);
}

// Where a cell is a few view pixels or one, the view draws rows of cells at once (and one pixel
// per cell from the cells' colours): after edits of every kind it shows what the plain reduced
// drawing shows.
void ViewZoomTest::smallCellsFollowTheLevel()
{
    QFETCH(int, exponent);
    QFETCH(int, tile);
    QFETCH(QPoint, pan);
    SurfaceFixture f(QSize(401, 301));
    f.document.setTileMetrics({tile, tile, 4});
    f.tiles().TileBitmap = numberedTiles(tile, tile);
    for (int y = 0; y < MapRows; y += 3)
        for (int x = 0; x < MapColumns; x += 2)
            f.document.SetCell(x, y, std::uint8_t(x + y));
    f.editor->setZoom(TZoom::fromExponent(exponent));
    f.editor->view().panBy(pan);
    const auto matchesPlainDrawing = [&] {
        f.editor->view().flush();
        const TViewport at = viewportOf(f);
        QImage plain(f.view->size(), QImage::Format_RGB32);
        TRenderOptions options;
        options.zoom = at.zoom();
        TLevelRenderer(0).draw(plain, {f.document, f.tiles(), f.editor->objectImages()},
                               {at.scroll(), 2000, 2000, at.offset()}, options);
        return f.view->shown() == plain;
    };
    QVERIFY(matchesPlainDrawing());
    const QPoint shown = at(viewportOf(f));
    f.document.SetCell(shown.x() + 3, shown.y() + 2, 77);
    QVERIFY(matchesPlainDrawing());
    {
        TCellEdit edit(f.document);
        for (int x = 0; x < 50; ++x)
            edit.set(shown.x() + x, shown.y() + 10, 200);
        edit.finish();
    }
    QVERIFY(matchesPlainDrawing());
    f.editor->view().panBy(QPoint(-17, 9));
    QVERIFY(matchesPlainDrawing());
    // Other tiles: the colours are made anew.
    f.tiles().TileBitmap = numberedTiles(tile, tile).mirrored();
    f.editor->view().paint();
    QVERIFY(matchesPlainDrawing());
    f.document.Reset(tile, tile, 4);
    QVERIFY(matchesPlainDrawing());
}

void ViewZoomTest::objectsAreFoundWhereTheyShow_data()
{
    QTest::addColumn<int>("exponent");
    for (int e : {-4, -3, -2, 0, 2})
        QTest::newRow(qPrintable(TZoom::fromExponent(e).text())) << e;
}

// The delete tool finds an object on every view pixel that shows it, and a click there deletes
// it, at every zoom; zoomed out that is where the last level pixel of the view pixel lies.
void ViewZoomTest::objectsAreFoundWhereTheyShow()
{
    QFETCH(int, exponent);
    SurfaceFixture f;
    addObjectInfo(f.document, objectInfo(4, "box", 13, 11));
    f.placeObject(4, 21, 37);
    const TZoom zoom = TZoom::fromExponent(exponent);
    f.editor->setZoom(zoom);
    f.editor->view().moveTo(0, 0);
    f.editor->tools().chooseTool(emDeleteObject);
    // The view pixels the object is drawn on.
    const QRect drawn(QPoint(int(zoom.toView(21)), int(zoom.toView(37))),
                      QPoint(int(zoom.toView(21 + 13)) - 1, int(zoom.toView(37 + 11)) - 1));
    QVERIFY(!drawn.isEmpty());
    for (int y = drawn.top(); y <= drawn.bottom(); ++y)
        for (int x = drawn.left(); x <= drawn.right(); ++x) {
            f.moveTo(x, y);
            QVERIFY2(f.hint.startsWith(QStringLiteral("|Delete object")),
                     qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
        }
    // Beside it nothing is found.
    f.moveTo(drawn.left() - 1, drawn.top());
    QCOMPARE(f.hint, TEditingTools::searchTargetText());
    f.moveTo(drawn.center().x(), drawn.center().y());
    f.leftClick();
    QCOMPARE(f.document.ObjectListCount(), 0);
}

// A view drag begins only with no other button held, and a tool's button pressed before it or
// during it still ends the tool's press when released.
void ViewZoomTest::aToolsButtonIsNoViewDrag()
{
    SurfaceFixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    Session session{f};
    session.chooseTile(9);
    const auto paintedCells = [&] {
        int count = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                count += f.document.Cell(x, y) == 9;
        return count;
    };
    // The brush first: the middle button then does not drag the view.
    QTest::mousePress(f.view, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mousePress(f.view, Qt::MiddleButton, {}, QPoint(40, 40));
    QTest::mouseMove(f.view, QPoint(90, 40));
    QCOMPARE(viewportOf(f).zoomedOriginX(), 0);
    QTest::mouseRelease(f.view, Qt::LeftButton, {}, QPoint(90, 40));
    QTest::mouseRelease(f.view, Qt::MiddleButton, {}, QPoint(90, 40));
    QVERIFY(!f.state().Dragging);
    const int stroke = paintedCells();
    QVERIFY(stroke > 1);
    QTest::mouseMove(f.view, QPoint(200, 150));
    QCOMPARE(paintedCells(), stroke); // no button held: nothing painted
    // The view drag first: the left button waits, and its release ends nothing it began.
    f.bottom->setValue(100);
    QTest::mousePress(f.view, Qt::MiddleButton, {}, QPoint(300, 100));
    QTest::mousePress(f.view, Qt::LeftButton, {}, QPoint(300, 100));
    QTest::mouseMove(f.view, QPoint(250, 100));
    QTest::mouseRelease(f.view, Qt::LeftButton, {}, QPoint(250, 100));
    QTest::mouseRelease(f.view, Qt::MiddleButton, {}, QPoint(250, 100));
    QVERIFY(!f.state().Dragging);
    QCOMPARE(viewportOf(f).zoomedOriginX(), 100 * 16 + 50);
    QTest::mouseMove(f.view, QPoint(100, 200));
    QCOMPARE(paintedCells(), stroke);
}

void ViewZoomTest::aPressThatWentToTheDragBringsNoClick_data()
{
    QTest::addColumn<bool>("space");
    QTest::newRow("left while the middle button drags") << false;
    QTest::newRow("left with Space, released after Space") << true;
}

// The left press that waited for a view drag, or dragged with Space, brings no click with its
// release, also when the drag ended before it.
void ViewZoomTest::aPressThatWentToTheDragBringsNoClick()
{
    QFETCH(bool, space);
    SurfaceFixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    Session session{f};
    session.chooseTile(9);
    const QByteArray before = f.savedLevel();
    QTest::mouseMove(f.view, QPoint(100, 100));
    if (space) {
        QTest::keyPress(&f.window, Qt::Key_Space);
        QTest::mousePress(f.view, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::keyRelease(&f.window, Qt::Key_Space);
    } else {
        QTest::mousePress(f.view, Qt::MiddleButton, {}, QPoint(100, 100));
        QTest::mousePress(f.view, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseRelease(f.view, Qt::MiddleButton, {}, QPoint(100, 100));
    }
    QTest::mouseRelease(f.view, Qt::LeftButton, {}, QPoint(100, 100));
    QVERIFY(!f.state().Dragging);
    QCOMPARE(f.savedLevel(), before);
    // The next click paints.
    QTest::mouseClick(f.view, Qt::LeftButton, {}, QPoint(100, 100));
    QVERIFY(f.savedLevel() != before);
}

// At zoom 1 the wheel moves the view by whole cells, as far as the scroll bars go, and leaves a
// view dragged further where it is.
void ViewZoomTest::wheelKeepsToCellsAtZoomOne()
{
    SurfaceFixture f;
    for (int i = 0; i < 400; ++i)
        wheel(f, {100, 100}, -120, Qt::NoModifier);
    QCOMPARE(f.state().ScrollY, f.right->maximum());
    QCOMPARE(f.state().OffsetY, 0);
    wheel(f, {100, 100}, 240, Qt::NoModifier);
    QCOMPARE(f.state().ScrollY, f.right->maximum() - 6);
    QCOMPARE(f.state().OffsetY, 0);
    f.editor->view().panBy(QPoint(0, 1 << 20)); // as far as the map's edge
    const qint64 edge = viewportOf(f).zoomedOriginY();
    QVERIFY(f.state().OffsetY != 0);
    wheel(f, {100, 100}, -120, Qt::NoModifier);
    QCOMPARE(viewportOf(f).zoomedOriginY(), edge);
    wheel(f, {100, 100}, 120, Qt::NoModifier);
    QCOMPARE(viewportOf(f).zoomedOriginY(), edge - 48);
}

void ViewZoomTest::scrollBarsShowTheCornersCell_data()
{
    QTest::addColumn<int>("exponent");
    QTest::addColumn<int>("tile");
    QTest::addColumn<QSize>("view");
    QTest::newRow("1/16, 5-pixel tiles") << -4 << 5 << QSize(443, 300);
    QTest::newRow("1/16, 12-pixel tiles") << -4 << 12 << QSize(800, 300);
    QTest::newRow("1/8, 7-pixel tiles") << -3 << 7 << QSize(585, 289);
}

// Where cells are narrower than a view pixel, the scroll bars and the editor state agree on the
// cell at the view's corner wherever the view is dragged, and a redraw leaves it there.
void ViewZoomTest::scrollBarsShowTheCornersCell()
{
    QFETCH(int, exponent);
    QFETCH(int, tile);
    QFETCH(QSize, view);
    SurfaceFixture f(view);
    f.document.setTileMetrics({tile, tile, 4});
    f.tiles().TileBitmap = numberedTiles(tile, tile);
    f.editor->setZoom(TZoom::fromExponent(exponent));
    for (const QPoint by : {QPoint(-5000, -5000), QPoint(3, 7), QPoint(50, 21), QPoint(1, 1),
                            QPoint(5000, 5000), QPoint(-17, -3)}) {
        f.editor->view().panBy(by);
        QCOMPARE(QPoint(f.bottom->value(), f.right->value()),
                 QPoint(f.state().ScrollX, f.state().ScrollY));
        const TViewport before = viewportOf(f);
        f.editor->view().paint();
        QCOMPARE(viewportOf(f).zoomedOriginX(), before.zoomedOriginX());
        QCOMPARE(viewportOf(f).zoomedOriginY(), before.zoomedOriginY());
    }
}

QTEST_MAIN(ViewZoomTest)
#include "tst_ViewZoom.moc"
