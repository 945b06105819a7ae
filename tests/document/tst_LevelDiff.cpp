// The diff of two levels as lines: header fields, cell rectangles, matched objects.
#include "LevelDiff.h"
#include "LevelFile.h"

#include <QElapsedTimer>
#include <QTest>
#include <cstring>
#include <functional>

namespace {

using Edit = std::function<void(TLevelDocument&)>;
using Objects = QList<TLevelObject>;

// A level of 30 x 20 cells of tile 1 with the objects, then edited.
void makeLevel(TLevelDocument& doc, const Objects& objects, const Edit& edit = {})
{
    // Every level starts alike: 30 x 20 cells of tile 1, a header of those sides and both file
    // names. A diff then shows only what edit changes afterwards.
    doc.Reset(16, 16, 4);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            doc.SetCell(x, y, 1);
    doc.editHeader([](TLevelHeader& h) {
        h.Width = 30;
        h.Height = 20;
    });
    doc.setTileBitmapFileName(QStringLiteral("tiles.bmp"));
    doc.setObjectFileName(QStringLiteral("objects.lbj"));
    for (const TLevelObject& o : objects)
        doc.AppendObject(o);
    if (edit)
        edit(doc);
}

// Runs the diff and keeps only each line's text, in the order DiffLines gives.
QStringList lines(const TLevelDocument& a, const TLevelDocument& b)
{
    QStringList texts;
    for (const TDiffLine& line : DiffLines(DiffLevels(a, b)))
        texts.append(line.text);
    return texts;
}

// Each inner list is x, y, tile, and the tile is narrowed to std::uint8_t.
Edit cells(const QList<QList<int>>& cells)
{
    return [cells](TLevelDocument& doc) {
        for (const QList<int>& c : cells)
            doc.SetCell(c[0], c[1], std::uint8_t(c[2]));
    };
}

// Sets every cell of the w x h rectangle whose top left is x,y to one tile.
Edit block(int x, int y, int w, int h, int tile)
{
    return [=](TLevelDocument& doc) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                doc.SetCell(i, j, std::uint8_t(tile));
    };
}

// Runs first, then second, on the same document, so where they overlap, second wins.
Edit both(const Edit& first, const Edit& second)
{
    return [=](TLevelDocument& doc) {
        first(doc);
        second(doc);
    };
}

// Three objects of different types, params and places, so none can be matched to another.
const Objects someObjects = {{1, 0, 16, 16}, {2, 5, 32, 32}, {3, 0, 48, 48}};

} // namespace

// Registered so that QTest data columns can hold Edit and Objects values.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(Objects)

class LevelDiffTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void identicalLevelsAreTheSame();
    void headerFields_data();
    void headerFields();
    void cellRectangles_data();
    void cellRectangles();
    void objectsMatched_data();
    void objectsMatched();
    void linesNameTheirPlaces();
    void matchingOfManyObjectsIsLinear();
};

void LevelDiffTest::identicalLevelsAreTheSame()
{
    // Two levels built the same way must compare as same and give no lines.
    TLevelDocument a, b;
    makeLevel(a, someObjects);
    makeLevel(b, someObjects);
    QVERIFY(DiffLevels(a, b).same());
    QVERIFY(DiffLines(DiffLevels(a, b)).empty());
    // A cell set to the tile it holds is no change.
    b.SetCell(3, 3, 1);
    QVERIFY(DiffLevels(a, b).same());
}

void LevelDiffTest::headerFields_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("line");
    // Wraps a change of header fields in an Edit through editHeader.
    auto header = [](std::function<void(TLevelHeader&)> change) {
        return Edit([change](TLevelDocument& doc) { doc.editHeader(change); });
    };
    // Byte fields show as hex, two digits a byte. The 8-byte prefix with byte 1 set reads 00ab
    // followed by zeros.
    QTest::newRow("prefix") << header([](TLevelHeader& h) { h.Prefix[1] = 0xab; })
                            << "header prefix: 0000000000000000 -> 00ab000000000000";
    QTest::newRow("fixedWidth") << header([](TLevelHeader& h) { h.FixedWidth = 1; })
                                << "header fixedWidth: 0 -> 1";
    QTest::newRow("fixedHeight") << header([](TLevelHeader& h) { h.FixedHeight = 3; })
                                 << "header fixedHeight: 0 -> 3";
    // The 2-byte spare field with its first byte set to 0x10 reads 1000.
    QTest::newRow("spare") << header([](TLevelHeader& h) { h.Spare[0] = 0x10; })
                           << "header spare: 0000 -> 1000";
    // setTileMetrics takes tile width, tile height and tiles per row, and each of these rows
    // changes one of them.
    QTest::newRow("tileWidth") << Edit([](TLevelDocument& d) {
        d.setTileMetrics({32, 16, 4});
    }) << "header tileWidth: 16 -> 32";
    QTest::newRow("tileHeight") << Edit([](TLevelDocument& d) {
        d.setTileMetrics({16, 8, 4});
    }) << "header tileHeight: 16 -> 8";
    QTest::newRow("tilesPerRow") << Edit([](TLevelDocument& d) {
        d.setTileMetrics({16, 16, 9});
    }) << "header tilesPerRow: 4 -> 9";
    // Changing the stored width alone changes no cell, so only the header line is expected.
    QTest::newRow("width") << header([](TLevelHeader& h) { h.Width = 31; })
                           << "header width: 30 -> 31";
    QTest::newRow("height") << header([](TLevelHeader& h) { h.Height = 1024; })
                            << "header height: 20 -> 1024";
    QTest::newRow("objectCount") << Edit([](TLevelDocument& d) { d.DeleteObject(0); })
                                 << "header objectCount: 3 -> 2";
    QTest::newRow("tileBitmapFile")
        << Edit([](TLevelDocument& d) { d.setTileBitmapFileName(QStringLiteral("b/other.bmp")); })
        << "header tileBitmapFile: \"tiles.bmp\" -> \"b/other.bmp\"";
    // File names show quoted, so an empty name still shows as a pair of quotes.
    QTest::newRow("objectFile") << Edit([](TLevelDocument& d) { d.setObjectFileName(QString()); })
                                << "header objectFile: \"objects.lbj\" -> \"\"";
    // The 4-byte trailer with its last byte set reads 000000ff.
    QTest::newRow("trailer") << header([](TLevelHeader& h) { h.Trailer[3] = 0xff; })
                             << "header trailer: 00000000 -> 000000ff";
}

void LevelDiffTest::headerFields()
{
    QFETCH(Edit, edit);
    QFETCH(QString, line);
    TLevelDocument a, b;
    makeLevel(a, someObjects);
    makeLevel(b, someObjects, edit);
    QStringList found = lines(a, b);
    // Deleting an object to change the count also removes it.
    if (QTest::currentDataTag() == QByteArray("objectCount"))
        QCOMPARE(found.takeLast(), "removed object 0: type 1 param 0 at 16,16");
    QCOMPARE(found, QStringList{line});
}

void LevelDiffTest::cellRectangles_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QStringList>("lines");
    // When every cell of a rectangle went from one tile to one other tile, a single line gives
    // x,y, the size and both tiles.
    QTest::newRow("one cell") << cells({{4, 5, 9}}) << QStringList{"cells 4,5 1x1: 1 -> 9"};
    QTest::newRow("a uniform rectangle")
        << block(2, 3, 4, 2, 7) << QStringList{"cells 2,3 4x2: 1 -> 7"};
    // Cells 1000..1023 by 1020..1023 lie past a's 30 x 20 stored sides, where a reads tile 0, and
    // the stored sides grow to 1000 + 24 = 1020 + 4 = 1024.
    QTest::newRow("beyond the stored sides, from 0")
        << block(1000, 1020, 24, 4, 5)
        << QStringList{"header width: 30 -> 1024", "header height: 20 -> 1024",
                       "cells 1000,1020 24x4: 0 -> 5"};
    // Two rectangles that share an edge are one, with every cell changed but not alike.
    QTest::newRow("touching rectangles merged") << both(block(0, 0, 2, 2, 7), block(2, 0, 2, 2, 8))
                                                << QStringList{"cells 0,0 4x2: 8 of 8 changed",
                                                               "  cell 0,0: 1 -> 7",
                                                               "  cell 1,0: 1 -> 7",
                                                               "  cell 2,0: 1 -> 8",
                                                               "  cell 3,0: 1 -> 8",
                                                               "  cell 0,1: 1 -> 7",
                                                               "  cell 1,1: 1 -> 7",
                                                               "  cell 2,1: 1 -> 8",
                                                               "  cell 3,1: 1 -> 8"};
    // Cells that meet at a corner only are apart; so are cells a gap apart.
    QTest::newRow("corners and gaps stay apart")
        << cells({{5, 5, 2}, {6, 6, 2}, {8, 6, 2}})
        << QStringList{"cells 5,5 1x1: 1 -> 2", "cells 6,6 1x1: 1 -> 2", "cells 8,6 1x1: 1 -> 2"};
    // An L is one rectangle with unchanged cells inside.
    QTest::newRow("an L") << both(block(10, 10, 1, 3, 4), block(11, 12, 2, 1, 4))
                          << QStringList{"cells 10,10 3x3: 5 of 9 changed",
                                         "  cell 10,10: 1 -> 4",
                                         "  cell 10,11: 1 -> 4",
                                         "  cell 10,12: 1 -> 4",
                                         "  cell 11,12: 1 -> 4",
                                         "  cell 12,12: 1 -> 4"};
    // A U whose arms grow as two rectangles until the bottom row joins them.
    QTest::newRow("rectangles joined by a later row")
        << cells({{0, 0, 3},
                  {4, 0, 3},
                  {0, 1, 3},
                  {4, 1, 3},
                  {0, 2, 3},
                  {1, 2, 3},
                  {2, 2, 3},
                  {3, 2, 3},
                  {4, 2, 3},
                  {5, 0, 3},
                  {6, 0, 3}})
        << QStringList{"cells 0,0 7x3: 11 of 21 changed",
                       "  cell 0,0: 1 -> 3",
                       "  cell 4,0: 1 -> 3",
                       "  cell 5,0: 1 -> 3",
                       "  cell 6,0: 1 -> 3",
                       "  cell 0,1: 1 -> 3",
                       "  cell 4,1: 1 -> 3",
                       "  cell 0,2: 1 -> 3",
                       "  cell 1,2: 1 -> 3",
                       "  cell 2,2: 1 -> 3",
                       "  cell 3,2: 1 -> 3",
                       "  cell 4,2: 1 -> 3"};
    // A cell closed as a rectangle of its own, which the bounds of the rectangle grown below it
    // then touch.
    QTest::newRow("a rectangle that grown bounds reach")
        << cells({{3, 0, 6},
                  {0, 1, 6},
                  {5, 1, 6},
                  {0, 2, 6},
                  {1, 2, 6},
                  {2, 2, 6},
                  {3, 2, 6},
                  {4, 2, 6},
                  {5, 2, 6}})
        << QStringList{"cells 0,0 6x3: 9 of 18 changed",
                       "  cell 3,0: 1 -> 6",
                       "  cell 0,1: 1 -> 6",
                       "  cell 5,1: 1 -> 6",
                       "  cell 0,2: 1 -> 6",
                       "  cell 1,2: 1 -> 6",
                       "  cell 2,2: 1 -> 6",
                       "  cell 3,2: 1 -> 6",
                       "  cell 4,2: 1 -> 6",
                       "  cell 5,2: 1 -> 6"};
    // Each of the 25 cells gets its own tile, i + 2, so the rectangle is mixed. Only the first
    // ListedCellLimit cells, row by row, are listed, then a count of the rest.
    QStringList limited{"cells 0,0 5x5: 25 of 25 changed"};
    for (int i = 0; i < ListedCellLimit; ++i)
        limited.append(QStringLiteral("  cell %1,%2: 1 -> %3").arg(i % 5).arg(i / 5).arg(i + 2));
    limited.append(QStringLiteral("  %1 more").arg(25 - ListedCellLimit));
    QTest::newRow("mixed, listed up to the limit") << Edit([](TLevelDocument& d) {
        for (int i = 0; i < 25; ++i)
            d.SetCell(i % 5, i / 5, std::uint8_t(i + 2));
    }) << limited;
    // Lines are ordered by top row, then left column, so 1,2 and 20,2 come before 3,9.
    QTest::newRow("sorted by top, then left")
        << cells({{20, 2, 5}, {3, 9, 5}, {1, 2, 5}})
        << QStringList{"cells 1,2 1x1: 1 -> 5", "cells 20,2 1x1: 1 -> 5", "cells 3,9 1x1: 1 -> 5"};
}

void LevelDiffTest::cellRectangles()
{
    QFETCH(Edit, edit);
    QFETCH(QStringList, lines);
    TLevelDocument a, b;
    makeLevel(a, {});
    makeLevel(b, {}, edit);
    // Only in this row is b's header set to StoredSides, the sides a save would write, so the
    // width and height lines show 1024.
    if (QTest::currentDataTag() == QByteArray("beyond the stored sides, from 0")) {
        // The header as a save would store it.
        const TLevelExtent sides = StoredSides(b);
        b.editHeader([&](TLevelHeader& h) {
            h.Width = sides.Width;
            h.Height = sides.Height;
        });
    }
    // ::lines names the helper, because the local lines hides it.
    QCOMPARE(::lines(a, b), lines);
}

void LevelDiffTest::objectsMatched_data()
{
    QTest::addColumn<Objects>("before");
    QTest::addColumn<Objects>("after");
    QTest::addColumn<QStringList>("lines");
    // Three distinct objects from which the rows build their before and after lists.
    const TLevelObject a{1, 0, 16, 16}, b{2, 5, 32, 32}, c{3, 0, 48, 48};
    // The same type and param at another place is a move, and the line gives the index before and
    // after.
    QTest::newRow("moved") << Objects{a, b, c} << Objects{a, {2, 5, 40, 32}, c}
                           << QStringList{"moved object 1 -> 1: type 2 param 5 at 32,32 -> 40,32"};
    // The same type and place with another param is a change, matched at the same index.
    QTest::newRow("param changed")
        << Objects{a, b, c} << Objects{a, b, {3, 7, 48, 48}}
        << QStringList{"changed object 2 -> 2: type 3 param 0 at 48,48 -> type 3 param 7 at 48,48"};
    // An insertion before it moves no other object's match.
    QTest::newRow("moved behind an insertion")
        << Objects{a, b, c} << Objects{{3, 0, 0, 0}, a, {2, 5, 64, 64}, c}
        << QStringList{"moved object 1 -> 2: type 2 param 5 at 32,32 -> 64,64",
                       "added object 0: type 3 param 0 at 0,0"};
    // Type and everything else changed: matched by its place in the list.
    QTest::newRow("type changed in place")
        << Objects{a, b, c} << Objects{a, {9, 1, 0, 0}, c}
        << QStringList{"changed object 1 -> 1: type 2 param 5 at 32,32 -> type 9 param 1 at 0,0"};
    // a is gone and c is new. b matches b although its index falls from 1 to 0, and since it did
    // not move, it gives no line.
    QTest::newRow("added and removed") << Objects{a, b} << Objects{b, c}
                                       << QStringList{"added object 1: type 3 param 0 at 48,48",
                                                      "removed object 0: type 1 param 0 at 16,16"};
    // Identical objects are matched in list order: a list reordered is no change.
    QTest::newRow("reordered") << Objects{a, b, a, c} << Objects{c, a, a, b} << QStringList{};
    // Of two identical objects, the first is matched; the second was removed.
    QTest::newRow("one of two identical removed")
        << Objects{a, b, a} << Objects{a, b}
        << QStringList{"removed object 2: type 1 param 0 at 16,16"};
    // Among objects of one type and position the param tells nothing: list order pairs them.
    QTest::newRow("two params changed on one spot")
        << Objects{{4, 1, 0, 0}, {4, 2, 0, 0}} << Objects{{4, 3, 0, 0}, {4, 2, 0, 0}}
        << QStringList{"changed object 0 -> 0: type 4 param 1 at 0,0 -> type 4 param 3 at 0,0"};
}

void LevelDiffTest::objectsMatched()
{
    QFETCH(Objects, before);
    QFETCH(Objects, after);
    QFETCH(QStringList, lines);
    TLevelDocument a, b;
    makeLevel(a, before);
    makeLevel(b, after);
    QStringList found = ::lines(a, b);
    // When the lists differ in length, the first line is the objectCount header line. It is
    // checked and taken off, so the rows list only object lines.
    if (before.size() != after.size())
        QCOMPARE(
            found.takeFirst(),
            QStringLiteral("header objectCount: %1 -> %2").arg(before.size()).arg(after.size()));
    QCOMPARE(found, lines);
}

void LevelDiffTest::linesNameTheirPlaces()
{
    TLevelDocument a, b;
    makeLevel(a, someObjects);
    // b moves object 1 and sets a 2 x 2 block of tile 9 at 3,4, which gives exactly two lines.
    makeLevel(b, {{1, 0, 16, 16}, {2, 5, 80, 96}, {3, 0, 48, 48}}, block(3, 4, 2, 2, 9));
    // The cell line carries its rectangle. The line of object 1, moved from 32,32, carries its new
    // place, 80,96.
    const std::vector<TDiffLine> found = DiffLines(DiffLevels(a, b));
    QCOMPARE(found.size(), std::size_t(2));
    QCOMPARE(found[0].place, TDiffLine::Place::Cells);
    QCOMPARE(found[0].cells, QRect(3, 4, 2, 2));
    QCOMPARE(found[1].place, TDiffLine::Place::Pixel);
    QCOMPARE(found[1].pixel, QPoint(80, 96));
}

void LevelDiffTest::matchingOfManyObjectsIsLinear()
{
    // 200,000 objects, every one moved and the list reversed: a quadratic matching would take
    // minutes.
    std::vector<TLevelObject> a, b;
    // Type i % 50 and param i make each object distinct, so each has exactly one match.
    for (int i = 0; i < 200000; ++i)
        a.push_back({i % 50, i, i % 1000, i / 1000});
    // b holds a in reverse with X one larger, so a's object i has index size - 1 - i in b and
    // every pair is a move.
    for (int i = int(a.size()) - 1; i >= 0; --i)
        b.push_back({a[std::size_t(i)].Type, a[std::size_t(i)].Param, a[std::size_t(i)].X + 1,
                     a[std::size_t(i)].Y});
    QElapsedTimer timer;
    timer.start();
    // MatchObjects gives, for each index in a, the index of its match in b.
    const std::vector<int> match = MatchObjects(a, b);
    // Fails past 5 seconds and prints the time taken.
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    // Checks every 997th match, about 200 samples out of 200,000.
    for (std::size_t i = 0; i < a.size(); i += 997)
        QCOMPARE(match[i], int(a.size() - 1 - i));
}

QTEST_GUILESS_MAIN(LevelDiffTest)
#include "tst_LevelDiff.moc"
