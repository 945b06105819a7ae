#include "BrushTool.h"
#include "EditCommands.h"
#include "FloodFill.h"
#include "SurfaceFixture.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

// The tools that paint with the current tile: brush lines, rectangle fill, flood fill, the
// eyedropper. Every edit is one step, and undoing it gives back the very file the level was.
class TileToolsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(QDir::setCurrent(m_dir.path())); }
    void lineCells_data();
    void lineCells();
    void brushDragPaintsTheLine_data();
    void brushDragPaintsTheLine();
    void shiftClickPaintsFromTheLastCell();
    void rectangleFill_data();
    void rectangleFill();
    void rectangleFillEdges();
    void floodFill_data();
    void floodFill();
    void floodFillMatchesAPlainSearch();
    void floodRegionAndItsOutline();
    void eyedropperTool_data();
    void eyedropperTool();
    void altClickPicks_data();
    void altClickPicks();
    void escapeDropsTheTool();
    void statusTexts_data();
    void statusTexts();

private:
    QTemporaryDir m_dir;
};

namespace {

// The view pixel at the middle of view cell (x, y), with 16 x 16 tiles.
QPoint middleOf(QPoint cell)
{
    return {cell.x() * 16 + 8, cell.y() * 16 + 8};
}

// A press at one cell, one movement to another, a release there (a drag, no click).
void drag(SurfaceFixture& f, QPoint from, QPoint to)
{
    f.moveTo(middleOf(from).x(), middleOf(from).y());
    f.press(Qt::LeftButton);
    f.moveTo(middleOf(to).x(), middleOf(to).y());
    f.release();
}

void clickAt(SurfaceFixture& f, QPoint cell, Qt::KeyboardModifiers modifiers = {})
{
    f.moveTo(middleOf(cell).x(), middleOf(cell).y());
    f.leftClick(modifiers);
}

// A level whose cells tell their place, so that any stray write shows.
void fillPattern(TLevelDocument& document)
{
    for (int y = 0; y < MapRows; ++y)
        for (int x = 0; x < MapColumns; ++x)
            document.SetCell(x, y, std::uint8_t((x * 7 + y * 13) % 5 + 1));
    document.setModified(false);
}

// The region a flood fill must reach, found cell by cell.
std::vector<std::uint8_t> searchedFill(const TTileMap& map, QPoint start, std::uint8_t tile)
{
    std::vector<std::uint8_t> cells(map.data(), map.data() + TTileMap::ByteCount);
    const std::uint8_t old = cells[std::size_t(start.y()) * MapColumns + start.x()];
    if (old == tile)
        return cells;
    std::deque<QPoint> open{start};
    cells[std::size_t(start.y()) * MapColumns + start.x()] = tile;
    while (!open.empty()) {
        const QPoint p = open.front();
        open.pop_front();
        for (QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint q = p + step;
            if (q.x() < 0 || q.x() >= MapColumns || q.y() < 0 || q.y() >= MapRows)
                continue;
            std::uint8_t& cell = cells[std::size_t(q.y()) * MapColumns + q.x()];
            if (cell == old) {
                cell = tile;
                open.push_back(q);
            }
        }
    }
    return cells;
}

std::vector<std::uint8_t> mapBytes(const TLevelDocument& document)
{
    return {document.Map().data(), document.Map().data() + TTileMap::ByteCount};
}

} // namespace

void TileToolsTest::lineCells_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("octant 1: right, a little down") << QPoint(0, 0) << QPoint(9, 4);
    QTest::newRow("octant 2: down, a little right") << QPoint(0, 0) << QPoint(4, 9);
    QTest::newRow("octant 3: down, a little left") << QPoint(0, 0) << QPoint(-4, 9);
    QTest::newRow("octant 4: left, a little down") << QPoint(0, 0) << QPoint(-9, 4);
    QTest::newRow("octant 5: left, a little up") << QPoint(3, 3) << QPoint(-6, -1);
    QTest::newRow("octant 6: up, a little left") << QPoint(3, 3) << QPoint(-1, -6);
    QTest::newRow("octant 7: up, a little right") << QPoint(3, 3) << QPoint(7, -6);
    QTest::newRow("octant 8: right, a little up") << QPoint(3, 3) << QPoint(12, -1);
    QTest::newRow("diagonal") << QPoint(5, 5) << QPoint(0, 0);
    QTest::newRow("level") << QPoint(2, 7) << QPoint(-3, 7);
    QTest::newRow("plumb") << QPoint(2, 7) << QPoint(2, 20);
    QTest::newRow("one cell") << QPoint(4, 4) << QPoint(4, 4);
}

void TileToolsTest::lineCells()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    const std::vector<QPoint> cells = LineCells(from, to);
    const QPoint d = to - from;
    const int major = std::max(std::abs(d.x()), std::abs(d.y()));
    QCOMPARE(int(cells.size()), major + 1);
    QCOMPARE(cells.front(), from);
    QCOMPARE(cells.back(), to);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            // Each cell touches the one before it, one step along the major axis.
            const QPoint step = cells[i] - cells[i - 1];
            QVERIFY(std::abs(step.x()) <= 1 && std::abs(step.y()) <= 1);
            QCOMPARE(std::abs(d.x()) >= std::abs(d.y()) ? std::abs(step.x()) : std::abs(step.y()),
                     1);
        }
        // And lies within half a cell of the true line, across the major axis.
        if (major > 0) {
            const double t = double(i) / major;
            const QPoint c = cells[i];
            if (std::abs(d.x()) >= std::abs(d.y()))
                QVERIFY(std::abs(c.y() - (from.y() + t * d.y())) <= 0.5 + 1e-9);
            else
                QVERIFY(std::abs(c.x() - (from.x() + t * d.x())) <= 0.5 + 1e-9);
        }
    }
}

void TileToolsTest::brushDragPaintsTheLine_data()
{
    QTest::addColumn<QPoint>("to");
    // From cell (18, 9) of the view, one movement to each octant.
    QTest::newRow("octant 1") << QPoint(30, 13);
    QTest::newRow("octant 2") << QPoint(21, 18);
    QTest::newRow("octant 3") << QPoint(15, 18);
    QTest::newRow("octant 4") << QPoint(2, 14);
    QTest::newRow("octant 5") << QPoint(1, 4);
    QTest::newRow("octant 6") << QPoint(14, 0);
    QTest::newRow("octant 7") << QPoint(23, 0);
    QTest::newRow("octant 8") << QPoint(36, 5);
}

void TileToolsTest::brushDragPaintsTheLine()
{
    QFETCH(QPoint, to);
    SurfaceFixture f;
    fillPattern(f.document);
    f.bottom->setValue(100);
    f.right->setValue(200);
    const QByteArray before = f.savedLevel();
    f.state().CurrentTile = 9;
    f.state().Mode = emPutTile;
    const QPoint from(18, 9);
    drag(f, from, to);
    const std::vector<QPoint> line = LineCells(from + QPoint(100, 200), to + QPoint(100, 200));
    for (QPoint cell : line)
        QCOMPARE(f.document.Cell(cell.x(), cell.y()), 9);
    // Nothing beside the line: a plain fill of the line's cells gives the same map.
    SurfaceFixture g;
    fillPattern(g.document);
    for (QPoint cell : line)
        g.document.SetCell(cell.x(), cell.y(), 9);
    QVERIFY(mapBytes(f.document) == mapBytes(g.document));
    QCOMPARE(f.editor->history().count(), 1);
    f.editor->history().undo();
    QCOMPARE(f.savedLevel(), before);
}

void TileToolsTest::shiftClickPaintsFromTheLastCell()
{
    SurfaceFixture f;
    fillPattern(f.document);
    const QByteArray before = f.savedLevel();
    f.state().CurrentTile = 11;
    f.state().Mode = emPutTile;
    clickAt(f, QPoint(2, 2));
    const QByteArray one = f.savedLevel();
    clickAt(f, QPoint(12, 6), Qt::ShiftModifier);
    for (QPoint cell : LineCells(QPoint(2, 2), QPoint(12, 6)))
        QCOMPARE(f.document.Cell(cell.x(), cell.y()), 11);
    QCOMPARE(f.document.Cell(12, 2), 1 + (12 * 7 + 2 * 13) % 5);
    // The next Shift+click goes on from there; each is a step of its own.
    clickAt(f, QPoint(12, 16), Qt::ShiftModifier);
    QCOMPARE(f.document.Cell(12, 11), 11);
    QCOMPARE(f.editor->history().count(), 3);
    f.editor->history().undo();
    f.editor->history().undo();
    QCOMPARE(f.savedLevel(), one);
    f.editor->history().undo();
    QCOMPARE(f.savedLevel(), before);
}

void TileToolsTest::rectangleFill_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("down and right") << QPoint(3, 2) << QPoint(10, 7);
    QTest::newRow("up and left") << QPoint(10, 7) << QPoint(3, 2);
    QTest::newRow("down and left") << QPoint(10, 2) << QPoint(3, 7);
    QTest::newRow("up and right") << QPoint(3, 7) << QPoint(10, 2);
    QTest::newRow("one cell") << QPoint(5, 5) << QPoint(5, 5);
}

void TileToolsTest::rectangleFill()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    SurfaceFixture f;
    fillPattern(f.document);
    f.bottom->setValue(40);
    const QByteArray before = f.savedLevel();
    f.state().CurrentTile = 200;
    f.editor->tools().chooseTool(emRectangleFill);
    QCOMPARE(f.state().Mode, emRectangleFill);

    f.moveTo(middleOf(from).x(), middleOf(from).y());
    f.press(Qt::LeftButton);
    f.moveTo(middleOf(to).x(), middleOf(to).y());
    const QRect cells(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                      QPoint(std::max(from.x(), to.x()), std::max(from.y(), to.y())));
    QCOMPARE(cells.width(), std::abs(to.x() - from.x()) + 1);
    // While dragging the rectangle is framed, dark outside and light inside, and nothing is
    // written yet.
    QCOMPARE(f.surface().pixel(cells.left() * 16, cells.top() * 16 + 3), qRgb(0, 0, 0));
    QCOMPARE(f.surface().pixel(cells.left() * 16 + 1, cells.top() * 16 + 3), qRgb(255, 255, 255));
    QCOMPARE(f.surface().pixel((cells.right() + 1) * 16 - 1, cells.bottom() * 16 + 5),
             qRgb(0, 0, 0));
    QCOMPARE(f.savedLevel(), before);
    QCOMPARE(f.hint, QStringLiteral("|Fill rectangle     x=%1     y=%2     width=%3     "
                                    "height=%4     tile=200")
                         .arg(cells.x() + 40)
                         .arg(cells.y())
                         .arg(cells.width())
                         .arg(cells.height()));
    f.release();

    const QRect level = cells.translated(40, 0);
    SurfaceFixture g;
    fillPattern(g.document);
    for (int y = level.top(); y <= level.bottom(); ++y)
        for (int x = level.left(); x <= level.right(); ++x)
            g.document.SetCell(x, y, 200);
    QVERIFY(mapBytes(f.document) == mapBytes(g.document));
    QVERIFY(f.document.Modified());
    QCOMPARE(f.editor->history().count(), 1);
    QCOMPARE(f.editor->history().undoText(), QStringLiteral("Fill Rectangle"));
    // The frame is gone with the drag.
    QCOMPARE(tileAt(f.surface(), cells.left() * 16, cells.top() * 16 + 3), 200);
    QVERIFY(f.undoAndRedoGiveBack(before));
}

void TileToolsTest::rectangleFillEdges()
{
    SurfaceFixture f;
    f.bottom->setValue(1023); // as far right as the view goes: column 1023 is its 37th
    QCOMPARE(f.state().ScrollX, 987);
    f.editor->tools().chooseTool(emRectangleFill);
    f.state().CurrentTile = 3;
    // A rectangle that reaches beyond the map writes the part inside it.
    drag(f, QPoint(36, 0), QPoint(40, 2));
    QCOMPARE(f.document.Cell(1023, 0), 3);
    QCOMPARE(f.document.Cell(1023, 2), 3);
    QCOMPARE(f.document.Cell(1022, 0), 0);
    QCOMPARE(f.editor->history().count(), 1);
    // Cells that all hold the tile already: no step, nothing modified.
    f.editor->history().markSaved();
    drag(f, QPoint(36, 1), QPoint(36, 2));
    QCOMPARE(f.editor->history().count(), 1);
    QVERIFY(!f.document.Modified());
    // Wholly outside the map: nothing.
    drag(f, QPoint(37, 0), QPoint(38, 1));
    QCOMPARE(f.editor->history().count(), 1);
    // The right button ends the drag without a fill.
    f.moveTo(middleOf({36, 5}).x(), middleOf({36, 5}).y());
    f.press(Qt::LeftButton);
    f.moveTo(middleOf({36, 8}).x(), middleOf({36, 8}).y());
    f.press(Qt::RightButton);
    f.release();
    QCOMPARE(f.state().Mode, emIdle);
    QCOMPARE(f.document.Cell(1023, 6), 0);
    QCOMPARE(f.editor->history().count(), 1);
}

void TileToolsTest::floodFill_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<int>("filled"); // cells changed; 0: no step
    // A ring of tile 1 around a 5 x 3 room of 0s, without its bottom-right corner: the room
    // touches the 0s outside there only diagonally. A lone cell of tile 2 lies outside.
    QTest::newRow("closed region") << "ring" << QPoint(12, 11) << 15;
    QTest::newRow("outside the ring, touching the map's edges")
        << "ring" << QPoint(0, 0) << 1024 * 1024 - 19 - 15 - 1;
    QTest::newRow("the whole map") << "empty" << QPoint(500, 700) << 1024 * 1024;
    QTest::newRow("a cell already holding the tile") << "ring" << QPoint(10, 10) << 0;
    QTest::newRow("a map corner, one column") << "stripes" << QPoint(1023, 1023) << 1024;
}

void TileToolsTest::floodFill()
{
    QFETCH(QString, scene);
    QFETCH(QPoint, click);
    QFETCH(int, filled);
    SurfaceFixture f;
    if (scene == QLatin1String("ring")) {
        for (int x = 10; x <= 16; ++x) {
            f.document.SetCell(x, 10, 1);
            f.document.SetCell(x, 14, 1);
        }
        for (int y = 11; y <= 13; ++y) {
            f.document.SetCell(10, y, 1);
            f.document.SetCell(16, y, 1);
        }
        f.document.SetCell(16, 14, 0);
        f.document.SetCell(9, 9, 2);
    } else if (scene == QLatin1String("stripes")) {
        for (int y = 0; y < MapRows; ++y)
            for (int x = 0; x < MapColumns; ++x)
                f.document.SetCell(x, y, std::uint8_t(x % 2 + 3));
    }
    f.document.setModified(false);
    const QByteArray before = f.savedLevel();
    const std::vector<std::uint8_t> original = mapBytes(f.document);
    const std::vector<std::uint8_t> expected = searchedFill(f.document.Map(), click, 1);

    f.state().CurrentTile = 1;
    f.editor->tools().chooseTool(emFloodFill);
    f.bottom->setValue(std::max(0, click.x() - 2));
    f.right->setValue(std::max(0, click.y() - 2));
    clickAt(f, click - QPoint(f.state().ScrollX, f.state().ScrollY));
    const std::vector<std::uint8_t> after = mapBytes(f.document);
    QVERIFY(after == expected);
    int changed = 0;
    for (std::size_t i = 0; i < original.size(); ++i)
        changed += original[i] != after[i];
    QCOMPARE(changed, filled);
    if (filled == 0) {
        QCOMPARE(f.editor->history().count(), 0);
        QVERIFY(!f.document.Modified());
        return;
    }
    QCOMPARE(f.editor->history().count(), 1);
    QCOMPARE(f.editor->history().undoText(), QStringLiteral("Flood Fill"));
    QVERIFY(f.document.Modified());
    f.editor->history().undo();
    QCOMPARE(f.savedLevel(), before);
    QVERIFY(!f.document.Modified());
    f.editor->history().redo();
    QVERIFY(mapBytes(f.document) == after);
}

void TileToolsTest::floodFillMatchesAPlainSearch()
{
    // Random maps of a few tiles, filled from random cells, against a cell-by-cell search; each
    // fill undone and redone through its record.
    QRandomGenerator random(17);
    for (int round = 0; round < 12; ++round) {
        TLevelDocument document;
        const int tiles = 2 + round % 3;
        const int density = 40 + 5 * round; // percent of the first tile
        for (int y = 0; y < MapRows; ++y)
            for (int x = 0; x < MapColumns; ++x)
                document.SetCell(x, y,
                                 random.bounded(100) < density
                                     ? 0
                                     : std::uint8_t(1 + random.bounded(tiles - 1)));
        const std::vector<std::uint8_t> before = mapBytes(document);
        const QPoint start(random.bounded(MapColumns), random.bounded(MapRows));
        const std::uint8_t tile = std::uint8_t(tiles + round); // a tile the map does not hold
        const std::vector<std::uint8_t> expected = searchedFill(document.Map(), start, tile);
        TCellChanges changes = FloodFill(document, start, tile);
        QVERIFY2(mapBytes(document) == expected, qPrintable(QString::number(round)));
        QVERIFY(!changes.isEmpty());
        TChangeCellsCommand command(document, TStep::FloodFill, std::move(changes));
        command.redo();
        command.undo();
        QVERIFY(mapBytes(document) == before);
        command.redo();
        QVERIFY(mapBytes(document) == expected);
    }
}

void TileToolsTest::floodRegionAndItsOutline()
{
    // The region the preview finds is the one the fill writes, found within its budget alone;
    // its outline is every side between a cell of it and one outside it (or the map's edge).
    QRandomGenerator random(23);
    for (int round = 0; round < 8; ++round) {
        TLevelDocument document;
        const int density = round < 4 ? 45 : 62; // below and above the point where regions join
        for (int y = 0; y < MapRows; ++y)
            for (int x = 0; x < MapColumns; ++x)
                document.SetCell(x, y, random.bounded(100) < density ? 0 : 1);
        QPoint start(random.bounded(MapColumns), random.bounded(MapRows));
        if (round % 2)
            start = QPoint(0, MapRows - 1); // at the map's corner
        const std::vector<std::uint8_t> filled = searchedFill(document.Map(), start, 7);
        const auto inRegion = [&](int x, int y) {
            return x >= 0 && x < MapColumns && y >= 0 && y < MapRows &&
                   filled[std::size_t(y) * MapColumns + x] == 7;
        };
        const int count = int(std::count(filled.begin(), filled.end(), 7));
        const std::optional<std::vector<TCellSpan>> region =
            FloodRegion(document, start, MapColumns * MapRows);
        QVERIFY(region);
        std::vector<std::uint8_t> found(filled.size(), 0);
        int cells = 0;
        for (std::size_t i = 0; i < region->size(); ++i) {
            const TCellSpan& span = (*region)[i];
            if (i > 0) { // row by row, left to right, apart
                const TCellSpan& last = (*region)[i - 1];
                QVERIFY(last.y < span.y || (last.y == span.y && last.right + 1 < span.left));
            }
            for (int x = span.left; x <= span.right; ++x) {
                QVERIFY(inRegion(x, span.y));
                found[std::size_t(span.y) * MapColumns + x] = 1;
                ++cells;
            }
        }
        QCOMPARE(cells, count);
        QVERIFY(FloodRegion(document, start, count));
        QVERIFY(!FloodRegion(document, start, count - 1));

        const TCellOutline outline = RegionOutline(document, *region);
        // Each side of the outline once, and none elsewhere.
        // Per cell and side (top, bottom, left, right): how often the outline names it.
        std::vector<std::uint8_t> sides(filled.size() * 4, 0);
        const auto side = [&](int x, int y, int which) -> std::uint8_t& {
            return sides[(std::size_t(y) * MapColumns + x) * 4 + which];
        };
        for (const TCellOutline::Run& run : outline.tops)
            for (int x = run.left; x <= run.right; ++x)
                ++side(x, run.y, 0);
        for (const TCellOutline::Run& run : outline.bottoms)
            for (int x = run.left; x <= run.right; ++x)
                ++side(x, run.y, 1);
        for (QPoint c : outline.lefts)
            ++side(c.x(), c.y(), 2);
        for (QPoint c : outline.rights)
            ++side(c.x(), c.y(), 3);
        for (int y = 0; y < MapRows; ++y)
            for (int x = 0; x < MapColumns; ++x) {
                const bool in = inRegion(x, y);
                const std::array<bool, 4> edge{!inRegion(x, y - 1), !inRegion(x, y + 1),
                                               !inRegion(x - 1, y), !inRegion(x + 1, y)};
                for (int which = 0; which < 4; ++which)
                    if (int(side(x, y, which)) != (in && edge[which] ? 1 : 0))
                        QFAIL(qPrintable(QStringLiteral("round %1, cell %2, %3, side %4")
                                             .arg(round)
                                             .arg(x)
                                             .arg(y)
                                             .arg(which)));
            }
        QVERIFY(outline.contains(start));
        QCOMPARE(outline.bounds.contains(start), true);
        // A cell beside the region is not in it.
        for (const TCellOutline::Run& run : outline.tops)
            if (run.y > 0)
                QCOMPARE(outline.contains(QPoint(run.left, run.y - 1)), false);
    }
}

void TileToolsTest::eyedropperTool_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("from the brush") << int(emPutTile) << int(emPutTile);
    QTest::newRow("from rectangle fill") << int(emRectangleFill) << int(emRectangleFill);
    QTest::newRow("from flood fill") << int(emFloodFill) << int(emFloodFill);
    QTest::newRow("from no tile tool: the brush") << int(emDeleteObject) << int(emPutTile);
    QTest::newRow("from no tool") << int(emNone) << int(emPutTile);
}

void TileToolsTest::eyedropperTool()
{
    QFETCH(int, before);
    QFETCH(int, after);
    SurfaceFixture f;
    f.document.SetCell(4, 3, 200);
    f.document.setModified(false);
    f.editor->tools().chooseTool(TEditMode(before));
    f.editor->tools().chooseTool(emEyedropper);
    f.moveTo(middleOf({4, 3}).x(), middleOf({4, 3}).y());
    QCOMPARE(f.hint, QStringLiteral("|Pick tile     x=4     y=3     tile=200"));
    f.leftClick();
    QCOMPARE(f.state().CurrentTile, 200);
    QCOMPARE(int(f.state().Mode), after);
    QVERIFY(!f.hint.startsWith(QStringLiteral("|Pick tile"))); // the tool taking over tells its own
    // The palette scrolled as little as it had to, and frames the tile.
    QCOMPARE(f.itemBar->value(), 196);
    QCOMPARE(f.itemBox->surface().pixel(4 * 48, 20), qRgb(0, 0, 0));
    QCOMPARE(f.itemBox->surface().pixel(4 * 48 + 1, 20), qRgb(255, 255, 255));
    QCOMPARE(f.editor->history().count(), 0);
    QVERIFY(!f.document.Modified());
    // Picking a tile shown already leaves the palette where it is.
    f.editor->tools().chooseTool(emEyedropper);
    f.moveTo(middleOf({0, 0}).x(), middleOf({0, 0}).y());
    f.leftClick();
    QCOMPARE(f.state().CurrentTile, 0);
    QCOMPARE(f.itemBar->value(), 0);
}

void TileToolsTest::altClickPicks_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("brush") << int(emPutTile);
    QTest::newRow("rectangle fill") << int(emRectangleFill);
    QTest::newRow("flood fill") << int(emFloodFill);
}

void TileToolsTest::altClickPicks()
{
    QFETCH(int, mode);
    SurfaceFixture f;
    fillPattern(f.document);
    f.document.SetCell(6, 6, 77);
    f.document.setModified(false);
    const QByteArray before = f.savedLevel();
    f.state().CurrentTile = 5;
    f.editor->tools().chooseTool(TEditMode(mode));
    clickAt(f, QPoint(6, 6), Qt::AltModifier);
    QCOMPARE(f.state().CurrentTile, 77);
    QCOMPARE(int(f.state().Mode), mode);
    QCOMPARE(f.itemBar->value(), 73);
    QCOMPARE(f.savedLevel(), before);
    QCOMPARE(f.editor->history().count(), 0);
    // The next click paints with it.
    clickAt(f, QPoint(2, 2));
    QCOMPARE(f.document.Cell(2, 2), 77);
}

void TileToolsTest::escapeDropsTheTool()
{
    SurfaceFixture f;
    f.editor->tools().chooseTool(emRectangleFill);
    f.state().CurrentTile = 3;
    f.moveTo(middleOf({1, 1}).x(), middleOf({1, 1}).y());
    f.press(Qt::LeftButton);
    f.moveTo(middleOf({5, 5}).x(), middleOf({5, 5}).y());
    // The key comes to the view, which leaves it to its window, where the tools hear it.
    QTest::keyClick(f.view, Qt::Key_Escape);
    QCOMPARE(f.state().Mode, emIdle);
    QCOMPARE(f.hint, QString());
    f.release();
    QCOMPARE(f.document.Cell(3, 3), 0);
    QCOMPARE(tileAt(f.surface(), 16, 16 + 3), 0); // no frame left
    QCOMPARE(f.editor->history().count(), 0);
}

void TileToolsTest::statusTexts_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::newRow("rectangle fill")
        << int(emRectangleFill) << "|Fill rectangle     x=13     y=24     tile=42";
    QTest::newRow("flood fill") << int(emFloodFill) << "|Flood fill     x=13     y=24     tile=42";
    QTest::newRow("eyedropper") << int(emEyedropper) << "|Pick tile     x=13     y=24     tile=6";
}

void TileToolsTest::statusTexts()
{
    QFETCH(int, mode);
    SurfaceFixture f;
    f.document.SetCell(13, 24, 6);
    f.bottom->setValue(10);
    f.right->setValue(20);
    f.state().CurrentTile = 42;
    f.editor->tools().chooseTool(TEditMode(mode));
    f.moveTo(3 * 16 + 2, 4 * 16 + 9);
    QTEST(f.hint, "text");
}

QTEST_MAIN(TileToolsTest)
#include "tst_TileTools.moc"
