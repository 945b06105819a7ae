/*
 * Checks the stamp helpers against small grids worked out by hand. TStamp::cut turns two corner
 * cells of a tile sheet, with a given column count, into a rectangle and its tile numbers.
 * StampCells and StampFill lay or repeat that stamp on the map, StampSteps spaces copies along a
 * LineCells line, and RandomCells picks tiles from it. Each test builds its stamp with cut first,
 * so all of them also rely on cut's numbering: tile = row × columns + column.
 */
#include "BrushTool.h"
#include "LevelFile.h"
#include "Stamp.h"

#include <QSet>
#include <QTest>

// The stamp: cutting it from the tile grid, laying it, repeating it, stepping it along a line.
class StampTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the two corners in either order, the sheet's column count, and the expected
    // rectangle and tile numbers; for example, cell (3,2) with 4 columns is tile 2 × 4 + 3 = 11.
    void cut_data()
    {
        QTest::addColumn<QPoint>("corner");
        QTest::addColumn<QPoint>("other");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QRect>("source");
        QTest::addColumn<QVector<int>>("tiles");
        QTest::newRow("one tile") << QPoint(3, 2) << QPoint(3, 2) << 4 << QRect(3, 2, 1, 1)
                                  << QVector<int>{11};
        QTest::newRow("dragged up and left")
            << QPoint(2, 1) << QPoint(1, 0) << 4 << QRect(1, 0, 2, 2) << QVector<int>{1, 2, 5, 6};
        // With 16 columns, x 16 and 17 lie off the sheet, so the rectangle is cut back to x
        // 14..15; in the next row, x 6 of row 25 would be tile 25 × 10 + 6 = 256, and the expected
        // rectangle keeps row 24 only.
        QTest::newRow("beyond the columns")
            << QPoint(14, 0) << QPoint(17, 0) << 16 << QRect(14, 0, 2, 1) << QVector<int>{14, 15};
        // 10 columns: the last row holds tiles 250..255 only.
        QTest::newRow("over the last row's end")
            << QPoint(4, 24) << QPoint(6, 25) << 10 << QRect(4, 24, 3, 1)
            << QVector<int>{244, 245, 246};
    }
    void cut()
    {
        QFETCH(QPoint, corner);
        QFETCH(QPoint, other);
        QFETCH(int, columns);
        QFETCH(QRect, source);
        QFETCH(QVector<int>, tiles);
        const TStamp stamp = TStamp::cut(corner, other, columns);
        QCOMPARE(stamp.source, source);
        QCOMPARE(stamp.width, source.width());
        QCOMPARE(stamp.height, source.height());
        // The tiles are copied into a QVector so they compare against the QVector column type.
        QVector<int> got(stamp.tiles.begin(), stamp.tiles.end());
        QCOMPARE(got, tiles);
    }

    void laysAndRepeatsWithinTheMap()
    {
        // This takes columns 1..2 of rows 0..1 in a 4-column sheet: tiles 1 and 2 on top, 5 and 6
        // below.
        const TStamp stamp = TStamp::cut({1, 0}, {2, 1}, 4);
        // At the map's last corner only its top-left tile lands.
        const std::vector<TStampCell> corner =
            StampCells(stamp, QPoint(MapColumns - 1, MapRows - 1));
        QCOMPARE(corner.size(), std::size_t(1));
        QCOMPARE(corner[0].cell, QPoint(MapColumns - 1, MapRows - 1));
        QCOMPARE(int(corner[0].tile), 1);
        // Repeated from the area's corner, also where the area starts beyond the map.
        const std::vector<TStampCell> fill = StampFill(stamp, QRect(-1, 0, 4, 3));
        // The area spans x -1..2 and y 0..2; dropping the off-map column x -1 leaves 3 × 3 = 9
        // cells.
        QCOMPARE(fill.size(), std::size_t(9));
        // The repeat is anchored at x -1, so odd map x takes the stamp's left column; for example,
        // cell (0,1) takes row 1, column 1, which is tile 6.
        for (const TStampCell& c : fill)
            QCOMPARE(int(c.tile), ((c.cell.y() % 2) ? 5 : 1) + ((c.cell.x() + 1) % 2));
    }

    void stepsAlongALine_data()
    {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QVector<QPoint>>("steps");
        // Across a row, copies fall every 3 cells, the stamp's width; down a column, they fall
        // every 2 cells, its height.
        QTest::newRow("across") << QPoint(7, 0) << QVector<QPoint>{{0, 0}, {3, 0}, {6, 0}};
        QTest::newRow("down") << QPoint(0, 5) << QVector<QPoint>{{0, 0}, {0, 2}, {0, 4}};
        // On the diagonal the spacing is the height of 2, so (2,2) rather than (3,3) follows
        // (0,0).
        QTest::newRow("diagonal") << QPoint(5, 5) << QVector<QPoint>{{0, 0}, {2, 2}, {4, 4}};
    }
    void stepsAlongALine()
    {
        QFETCH(QPoint, to);
        QFETCH(QVector<QPoint>, steps);
        // A stamp 3 wide and 2 high.
        const TStamp stamp = TStamp::cut({0, 0}, {2, 1}, 4);
        const std::vector<QPoint> got =
            StampSteps(stamp, LineCells({0, 0}, to), QPoint(0, 0), true);
        QCOMPARE(QVector<QPoint>(got.begin(), got.end()), steps);
    }

    void randomTilesComeFromTheStamp()
    {
        const TStamp stamp = TStamp::cut({1, 0}, {2, 1}, 4);
        std::vector<QPoint> cells;
        for (int x = 0; x < 200; ++x)
            cells.push_back({x, 0});
        // One cell lies off the map and must be dropped, so 200 cells in the map give 200 results.
        cells.push_back({-1, 0});
        // A fixed seed keeps the picks repeatable from run to run.
        std::mt19937 random(7);
        const std::vector<TStampCell> got = RandomCells(stamp, cells, random);
        QCOMPARE(got.size(), std::size_t(200));
        QSet<int> seen;
        for (const TStampCell& c : got) {
            QVERIFY(stamp.holds(c.tile));
            seen << c.tile;
        }
        // Over 200 picks, all four stamp tiles (1, 2, 5 and 6) must turn up at least once.
        QCOMPARE(seen.size(), 4);
    }
};

QTEST_GUILESS_MAIN(StampTest)
#include "tst_Stamp.moc"
