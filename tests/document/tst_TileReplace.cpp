/*
 * Checks tile and object-type replacement on a level document. Tile tables are parsed from
 * tab-separated text and checked through the text they write back and the line their errors name.
 * ReplaceTiles is checked for a swap done in one pass, a single change report and confinement to a
 * region. CountTileReplace, CountTileChanges, MarkTileChanges and TilesThroughTable are checked
 * against hand-drawn maps and against a breadth-first flood over a seeded random map. Vector and
 * plain passes are compared by toggling AllowVectorPasses, and ReplaceObjectTypes is checked to
 * touch only the indices it is given.
 */
#include "ObjectReplace.h"
#include "TileReplace.h"

#include <QRandomGenerator>
#include <QTest>
#include <deque>

class TestTileReplace : public QObject
{
    Q_OBJECT

private slots:
    void parsesTables_data();
    void parsesTables();
    void refusesDamagedLines_data();
    void refusesDamagedLines();
    void swapsInOnePass();
    void countsCellsAndAreas_data();
    void countsCellsAndAreas();
    void countsAgreeWithAFloodOverARandomMap();
    void vectorPassesAgreeWithPlainOnes();
    void replacesObjectTypes();
};

namespace {

// Cells from rows of text: '.' is tile 0, a digit that tile.
void paint(TLevelDocument& document, const QStringList& rows, QPoint at = {0, 0})
{
    // Skipping '.' leaves those cells as the document already holds them. For example, rows
    // {"1.2"} at {100, 200} set (100,200) to 1 and (102,200) to 2, and leave (101,200) alone.
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] != '.')
                document.SetCell(at.x() + x, at.y() + y, std::uint8_t(rows[y][x].digitValue()));
}

} // namespace

void TestTileReplace::parsesTables_data()
{
    // The text fed to the parser, and the exact text the parsed table should write back.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("one pair") << QByteArray("1\t2\n") << QByteArray("1\t2\n");
    // The expected text keeps 9 ahead of 3, so pairs come back in the order they were read, not
    // sorted, and a final newline is always written.
    QTest::newRow("no last newline, order kept")
        << QByteArray("9\t0\n3\t4") << QByteArray("9\t0\n3\t4\n");
    // Comment lines, empty lines and lines of only spaces are dropped, and CR is stripped, so only
    // the two pairs survive.
    QTest::newRow("CRLF, blank lines and comments")
        << QByteArray("# tiles\r\n\r\n255\t0\r\n  \n0\t255\r\n") << QByteArray("255\t0\n0\t255\n");
    QTest::newRow("spaces around the numbers") << QByteArray(" 7 \t 8 \n") << QByteArray("7\t8\n");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestTileReplace::parsesTables()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, written);
    // Parsing the written text again must give the same text, so text() is a fixed point of parse.
    // Each pair must also be reachable through operator[].
    const TTileTable table = TTileTable::parse(text);
    QCOMPARE(table.text(), written);
    QCOMPARE(TTileTable::parse(table.text()).text(), written);
    for (const auto& [from, to] : table.pairs())
        QCOMPARE(table[from], to);
}

void TestTileReplace::refusesDamagedLines_data()
{
    // types picks TTypeTable over TTileTable, and line is the 1-based line the error must name.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("types");
    QTest::addColumn<int>("line");

    QTest::newRow("one field") << QByteArray("1\t2\n3\n") << false << 2;
    QTest::newRow("three fields") << QByteArray("1\t2\t3\n") << false << 1;
    QTest::newRow("space, not tab") << QByteArray("\n1 2\n") << false << 2;
    QTest::newRow("not a number") << QByteArray("1\tx\n") << false << 1;
    QTest::newRow("past the last tile") << QByteArray("1\t2\n2\t256\n") << false << 2;
    QTest::newRow("negative tile") << QByteArray("-1\t2\n") << false << 1;
    QTest::newRow("from twice") << QByteArray("1\t2\n# c\n1\t3\n") << false << 3;
    // A repeated from is refused even when it names the same to.
    QTest::newRow("from twice, same to") << QByteArray("4\t2\n4\t2\n") << false << 2;
    // 2147483648 is one past the largest 32-bit int. The "type twice" row also shows that a
    // negative type such as -5 is accepted as a from.
    QTest::newRow("type past 32 bits") << QByteArray("2147483648\t1\n") << true << 1;
    QTest::newRow("type twice") << QByteArray("-5\t1\n-5\t2\n") << true << 2;
}

void TestTileReplace::refusesDamagedLines()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, types);
    QFETCH(int, line);
    try {
        if (types)
            TTypeTable::parse(text);
        else
            TTileTable::parse(text);
        // Reached only when parse returns without throwing.
        QFAIL("the table was taken");
    } catch (const ETableError& e) {
        QCOMPARE(e.line(), line);
        // The message must begin with the same line number that line() reports.
        QVERIFY2(e.message().startsWith(QStringLiteral("line %1: ").arg(line)),
                 qPrintable(e.message()));
    }
}

void TestTileReplace::swapsInOnePass()
{
    TLevelDocument document;
    // Painting at an offset of {100, 200} checks that the region is honoured away from the origin.
    // Cell (1023, 1023) lies outside it.
    paint(document, {"1122", "2.13"}, {100, 200});
    document.SetCell(1023, 1023, 1);
    // A 1↔2 swap would collapse every cell to one tile if the two pairs were applied one after the
    // other. The expected "2211" shows that each cell is looked up once. Count: the four cells of
    // the first row, plus the 2 and the 1 of "2.13", give 6. The 3 and the blank 0 are left
    // unchanged.
    const TTileTable table = TTileTable::parse("1\t2\n2\t1\n");
    std::vector<TDocumentChange> reports;
    QObject listener;
    document.listen(&listener, [&](const TDocumentChange& change) { reports.push_back(change); });

    // One report covers the whole region, not one per cell.
    QCOMPARE(ReplaceTiles(document, table, {QRect(100, 200, 4, 2)}), 6);
    QCOMPARE(reports.size(), 1u);
    QCOMPARE(reports[0].kind, TDocumentChange::Kind::Cells);
    QCOMPARE(reports[0].cells, QRect(100, 200, 4, 2));
    const char* expected[] = {"2211", "1.23"};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            QCOMPARE(int(document.Cell(100 + x, 200 + y)),
                     expected[y][x] == '.' ? 0 : expected[y][x] - '0');
    // Outside the region the cell kept its tile.
    QCOMPARE(int(document.Cell(1023, 1023)), 1);

    // A table that changes nothing there reports nothing.
    reports.clear();
    // An empty region covers the whole map, as the countsCellsAndAreas rows with no rectangles
    // show. No cell holds 9, so nothing changes and no report is sent.
    QCOMPARE(ReplaceTiles(document, TTileTable::parse("9\t8\n"), {}), 0);
    QVERIFY(reports.empty());
}

void TestTileReplace::countsCellsAndAreas_data()
{
    // region empty means the whole map. cells counts tiles that change, and areas counts their
    // side-connected groups.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<QRect>>("region");
    QTest::addColumn<int>("cells");
    QTest::addColumn<int>("areas");

    // Tile 1 is replaced; 2 is not.
    QTest::newRow("nothing") << QStringList{"222"} << QList<QRect>{} << 0 << 0;
    QTest::newRow("one cell") << QStringList{".1."} << QList<QRect>{} << 1 << 1;
    // Areas join only through shared sides, so two diagonal cells make two areas.
    QTest::newRow("corners do not join") << QStringList{"1.", ".1"} << QList<QRect>{} << 2 << 2;
    QTest::newRow("sides join") << QStringList{"11", ".1"} << QList<QRect>{} << 3 << 1;
    // Two arms that meet only at the bottom: found as two areas, joined later.
    QTest::newRow("U joined below") << QStringList{"1.1", "1.1", "111"} << QList<QRect>{} << 7 << 1;
    // 5 + 3 + 3 = 11 cells. The three teeth meet only along the top row.
    QTest::newRow("comb joined above")
        << QStringList{"11111", "1.1.1", "1.1.1"} << QList<QRect>{} << 11 << 1;
    QTest::newRow("ring") << QStringList{"111", "1.1", "111"} << QList<QRect>{} << 8 << 1;
    // The table maps 2 to 2, which is no change, so the four 1s stay apart as four areas.
    QTest::newRow("other tiles between")
        << QStringList{"121", "222", "1.1"} << QList<QRect>{} << 4 << 4;
    // The region drops column 2, which held the only link, leaving (0,0),(1,0) and (0,2),(1,2): 4
    // cells in 2 areas.
    QTest::newRow("region cuts an area in two")
        << QStringList{"111", "..1", "111"} << QList<QRect>{{0, 0, 2, 3}} << 4 << 2;
    // A selection of rectangles: an area that crosses from one into the next is one.
    QTest::newRow("rectangles side by side join")
        << QStringList{"1.1", "1.1", "111"} << QList<QRect>{{0, 0, 1, 3}, {1, 2, 2, 1}} << 5 << 1;
    // Row 1 is outside both rectangles, so the rows above and below are two areas of 3 cells each.
    QTest::newRow("rectangles apart")
        << QStringList{"111", "111", "111"} << QList<QRect>{{0, 0, 3, 1}, {0, 2, 3, 1}} << 6 << 2;
    // The rectangle runs from -5 to 0 on both axes, so only cell (0,0) is on the map.
    QTest::newRow("region past the map's edge")
        << QStringList{"1"} << QList<QRect>{{-5, -5, 6, 6}} << 1 << 1;
}

void TestTileReplace::countsCellsAndAreas()
{
    QFETCH(QStringList, rows);
    QFETCH(QList<QRect>, region);
    QFETCH(int, cells);
    QFETCH(int, areas);
    TLevelDocument document;
    paint(document, rows);
    // 2→2 is present, so the tests show that an entry mapping a tile to itself does not count as a
    // change.
    const TTileTable table = TTileTable::parse("1\t3\n2\t2\n");
    const TCellRegion within(region.begin(), region.end());
    const TTileReplaceCount count = CountTileReplace(document.Map(), table, within);
    QCOMPARE(count.cells, cells);
    QCOMPARE(count.areas, areas);
    // All three routines must agree on the cell count. The marks must match cell by cell, though
    // only the painted rows are compared.
    QCOMPARE(CountTileChanges(document.Map(), table, within), cells);
    const TCellMarks marks = MarkTileChanges(document.Map(), table, within);
    QCOMPARE(marks.count(), cells);
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x)
            QCOMPARE(marks.holds(x, y), rows[y][x] == '1' && RegionHolds(within, x, y));
}

void TestTileReplace::countsAgreeWithAFloodOverARandomMap()
{
    // Few tiles, so that areas grow and wind; the count is checked against a flood of each.
    TLevelDocument document;
    // A fixed seed makes the map the same on every run.
    QRandomGenerator random(27);
    {
        // The rows are written straight through the edit, and touch names the whole map. The scope
        // closes before any counting reads the map.
        TCellEdit edit(document);
        for (int y = 0; y < MapRows; ++y)
            for (int x = 0; x < MapColumns; ++x)
                edit.row(y)[x] = std::uint8_t(random.bounded(4));
        edit.touch(QRect(0, 0, MapColumns, MapRows));
    }
    const TTileTable table = TTileTable::parse("0\t1\n1\t0\n");
    // The rectangle spans x 37–736 and y 11–910, well inside the map.
    const QRect rect(37, 11, 700, 900);
    const TCellRegion region{rect};
    std::vector<std::uint8_t> seen(TTileMap::ByteCount, 0);
    std::int64_t cells = 0, areas = 0;
    // rect.contains is tested first, so a neighbour outside the rectangle is never changed or
    // looked up in seen. That keeps the flood inside the region and seen in bounds.
    const auto changes = [&](int x, int y) {
        return rect.contains(x, y) && table.changes(document.Cell(x, y));
    };
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            // Every unvisited changing cell starts a new area. Cells are marked seen when they are
            // queued, so none is queued or counted twice.
            if (!changes(x, y) || seen[y * MapColumns + x])
                continue;
            ++areas;
            std::deque<QPoint> queue{{x, y}};
            seen[y * MapColumns + x] = 1;
            while (!queue.empty()) {
                const QPoint c = queue.front();
                queue.pop_front();
                ++cells;
                for (QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint n = c + d;
                    if (changes(n.x(), n.y()) && !seen[n.y() * MapColumns + n.x()]) {
                        seen[n.y() * MapColumns + n.x()] = 1;
                        queue.push_back(n);
                    }
                }
            }
        }
    const TTileReplaceCount count = CountTileReplace(document.Map(), table, region);
    QCOMPARE(count.cells, cells);
    QCOMPARE(count.areas, areas);
    // Guards against a map whose areas are too few to exercise the joining of areas.
    QVERIFY(areas > 1000);

    std::vector<std::uint8_t> before, after;
    // before and after hold the region's bounding rectangle row by row, rect.width() bytes per
    // row. Here that is the rectangle itself. Every changing cell differs between the two.
    QCOMPARE(TilesThroughTable(document.Map(), table, region, before, after), rect);
    std::int64_t differing = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        differing += before[i] != after[i];
    QCOMPARE(differing, cells);
    QCOMPARE(ReplaceTiles(document, table, region), cells);
    // What a history step would keep as after is what the map now holds.
    for (int y = 0; y < rect.height(); ++y)
        QVERIFY(std::equal(after.begin() + y * rect.width(), after.begin() + (y + 1) * rect.width(),
                           document.Map().row(rect.top() + y) + rect.left()));
    // The swap is its own inverse: every changed cell still holds 0 or 1, so the same cells would
    // change again.
    QCOMPARE(CountTileChanges(document.Map(), table, region), cells);
}

void TestTileReplace::vectorPassesAgreeWithPlainOnes()
{
    // Every tile, a table naming tiles of both halves, and spans that start and end anywhere.
    TLevelDocument documents[2];
    QRandomGenerator random(91);
    // Both documents get identical tiles, so only the pass used can make them differ.
    for (int y = 0; y < MapRows; ++y)
        for (int x = 0; x < MapColumns; ++x) {
            const auto tile = std::uint8_t(random.bounded(256));
            for (TLevelDocument& document : documents)
                document.SetCell(x, y, tile);
        }
    TTileTable table;
    // The froms sit on both sides of 16 and 128 and at both ends of the byte range. Their random
    // tos may equal the from, which adds entries that change nothing.
    for (int from : {0, 7, 15, 16, 127, 128, 129, 200, 255})
        table.add(std::uint8_t(from), std::uint8_t(random.bounded(256)));
    table.add(3, 3);
    // Three rectangles that do not overlap, with uneven starts and widths. The second spans the
    // full 1024 columns.
    const TCellRegion region{{5, 3, 999, 700}, {0, 800, 1024, 10}, {33, 900, 31, 5}};
    std::int64_t counts[2], replaced[2];
    std::vector<bool> marked[2];
    // Pass 0 runs with vector passes allowed and pass 1 without. Each document is counted, marked
    // and replaced under one setting.
    for (int k = 0; k < 2; ++k) {
        AllowVectorPasses(k == 0);
        counts[k] = CountTileChanges(documents[k].Map(), table, region);
        const TCellMarks marks = MarkTileChanges(documents[k].Map(), table, region);
        QCOMPARE(marks.count(), counts[k]);
        for (int y = 0; y < MapRows; ++y)
            for (int x = 0; x < MapColumns; ++x)
                marked[k].push_back(marks.holds(x, y));
        replaced[k] = ReplaceTiles(documents[k], table, region);
    }
    // Puts the setting back so that later tests run with vector passes allowed.
    AllowVectorPasses(true);
    QCOMPARE(counts[0], counts[1]);
    // Guards against a region too small to compare anything.
    QVERIFY(counts[0] > 10000);
    QCOMPARE(replaced[0], counts[0]);
    QCOMPARE(replaced[1], counts[1]);
    QVERIFY(marked[0] == marked[1]);
    QVERIFY(std::equal(documents[0].Map().data(), documents[0].Map().data() + TTileMap::ByteCount,
                       documents[1].Map().data()));
}

void TestTileReplace::replacesObjectTypes()
{
    TLevelDocument document;
    // Objects are built as {Type, Param, X, …}, with X = type × 16, so the last object (type 2)
    // sits at X 32.
    for (int type : {1, 2, 3, 1, 2})
        document.AppendObject({type, 7, type * 16, 0});
    const TTypeTable table = TTypeTable::parse("1\t2\n2\t1\n");
    // Types 1 and 2 are in the table and 3 is not, so four of the five objects would change.
    QCOMPARE(ObjectsThroughTable(document, table).size(), 4u);
    // Only the chosen ones; an index past the list is passed over.
    int reports = 0;
    QObject listener;
    document.listen(&listener, [&](const TDocumentChange&) { ++reports; });
    // Index 0 (1→2) and index 4 (2→1) change. Index 2 holds type 3, which the table leaves as it
    // is. Index 9 is past the five objects. That gives 2, with two reports seen.
    QCOMPARE(ReplaceObjectTypes(document, table, std::vector<int>{0, 2, 4, 9}), 2);
    QCOMPARE(reports, 2);
    const int types[] = {2, 2, 3, 1, 1};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(document.ObjectAt(i).Type, types[i]);
        // The rest of each object stays.
        QCOMPARE(document.ObjectAt(i).Param, 7);
    }
    QCOMPARE(document.ObjectAt(4).X, 32);
    // A type absent from the table maps to itself and does not count as a change.
    QCOMPARE(table[3], 3);
    QVERIFY(!table.changes(3));
}

QTEST_GUILESS_MAIN(TestTileReplace)
#include "tst_TileReplace.moc"
