#include "LevelDocument.h"

#include <QTest>
#include <cstring>
#include <stdexcept>

class TestLevelDocument : public QObject
{
    Q_OBJECT

private slots:
    void cellOutsideTheGridIsZero_data();
    void cellOutsideTheGridIsZero();
    void cellsHoldUnsignedBytes();
    void contentOfColumnsAndRows_data();
    void contentOfColumnsAndRows();
    void resetClearsTheLevelAndKeepsTheSettings();
    void deleteObjectKeepsTheOrderOfTheRest();
    void deleteObjectOutsideTheListThrows();
};

void TestLevelDocument::cellOutsideTheGridIsZero_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::newRow("left") << -1 << 0;
    QTest::newRow("above") << 0 << -1;
    QTest::newRow("right") << 1024 << 0;
    QTest::newRow("below") << 0 << 1024;
    QTest::newRow("far") << -2147483647 << 2147483647;
}

void TestLevelDocument::cellOutsideTheGridIsZero()
{
    QFETCH(int, x);
    QFETCH(int, y);
    TLevelDocument doc;
    doc.Reset(16, 16, 4);
    // Every in-grid cell non-zero, so that a read that wrapped into the grid would show.
    for (int cy = 0; cy < MapRows; ++cy)
        for (int cx = 0; cx < MapColumns; ++cx)
            doc.SetCell(cx, cy, 9);
    QCOMPARE(doc.Cell(x, y), 0);
    doc.SetCell(x, y, 1);
    QCOMPARE(std::count(doc.Map().data(), doc.Map().data() + TTileMap::ByteCount, 9),
             std::ptrdiff_t(TTileMap::ByteCount));
}

void TestLevelDocument::cellsHoldUnsignedBytes()
{
    TLevelDocument doc;
    doc.Reset(16, 16, 4);
    doc.SetCell(3, 4, 200);
    doc.SetCell(1023, 1023, 255);
    QCOMPARE(int(doc.Cell(3, 4)), 200);
    QCOMPARE(int(doc.Map().data()[4 * 1024 + 3]), 200);
    QCOMPARE(int(doc.Cell(1023, 1023)), 255);
    QCOMPARE(int(doc.Map().data()[TTileMap::ByteCount - 1]), 255);
    QCOMPARE(int(doc.Cell(1022, 1023)), 0);
}

void TestLevelDocument::contentOfColumnsAndRows_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("column");
    QTest::addColumn<bool>("row");
    QTest::newRow("1023") << 1023 << true << true;
    QTest::newRow("1022") << 1022 << false << false;
    QTest::newRow("0") << 0 << false << false;
    QTest::newRow("1024") << 1024 << false << false;
    QTest::newRow("-1") << -1 << false << false;
}

void TestLevelDocument::contentOfColumnsAndRows()
{
    QFETCH(int, index);
    QFETCH(bool, column);
    QFETCH(bool, row);
    TLevelDocument doc;
    doc.Reset(16, 16, 4);
    doc.SetCell(1023, 1023, 1);
    QCOMPARE(doc.ColumnHasContent(index), column);
    QCOMPARE(doc.RowHasContent(index), row);
}

void TestLevelDocument::resetClearsTheLevelAndKeepsTheSettings()
{
    TLevelDocument doc;
    doc.Reset(16, 16, 4);
    doc.SetCell(0, 0, 1);
    doc.SetCell(1023, 1023, 2);
    doc.AppendObject({1, 2, 3, 4});
    doc.setLevelFileName("a.lev");
    doc.setObjectFileName("a.lbj");
    doc.setTileBitmapFileName("tiles.bmp");
    doc.setModified(true);
    doc.editHeader([](TLevelHeader& h) {
        std::memset(h.Prefix, 0x11, sizeof h.Prefix);
        h.FixedWidth = 1;
        h.FixedHeight = 2;
        std::memset(h.Spare, 0x22, sizeof h.Spare);
        h.Width = 30;
        h.Height = 40;
        std::strcpy(h.TileBitmapFile, "old.bmp");
        std::strcpy(h.ObjectFile, "old.lbj");
        std::memset(h.Trailer, 0x33, sizeof h.Trailer);
    });
    QCOMPARE(doc.Header().ObjectCount, 1); // the count follows the list
    TLevelHeader expected = doc.Header();
    expected.TileWidth = 8;
    expected.TileHeight = 12;
    expected.TilesPerRow = 3;
    expected.ObjectCount = 0;

    doc.Reset(8, 12, 3);

    QVERIFY(std::all_of(doc.Map().data(), doc.Map().data() + TTileMap::ByteCount,
                        [](std::uint8_t c) { return c == 0; }));
    QCOMPARE(doc.ObjectListCount(), 0);
    QVERIFY(doc.LevelFileName().isEmpty());
    QVERIFY(doc.ObjectFileName().isEmpty());
    QCOMPARE(doc.TileBitmapFileName(), QStringLiteral("tiles.bmp"));
    QVERIFY(!doc.Modified());
    QCOMPARE(std::memcmp(&doc.Header(), &expected, sizeof expected), 0);
}

void TestLevelDocument::deleteObjectKeepsTheOrderOfTheRest()
{
    TLevelDocument doc;
    doc.Reset(16, 16, 4);
    const TLevelObject a{1, 10, 0, 0}, b{2, 20, 5, 5}, c{3, 30, 9, 9};
    for (const TLevelObject& o : {a, b, c})
        doc.AppendObject(o);
    doc.DeleteObject(1);
    QCOMPARE(doc.ObjectListCount(), 2);
    QVERIFY(doc.ObjectAt(0) == a);
    QVERIFY(doc.ObjectAt(1) == c);
    // The header's count follows the list, so that nothing reads it as more objects than
    // there are.
    QCOMPARE(doc.Header().ObjectCount, 2);
    doc.DeleteObject(0);
    QVERIFY(doc.ObjectAt(0) == c);
}

void TestLevelDocument::deleteObjectOutsideTheListThrows()
{
    TLevelDocument doc;
    doc.Reset(16, 16, 4);
    doc.AppendObject({1, 2, 3, 4});
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, doc.DeleteObject(1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, doc.DeleteObject(-1));
    QCOMPARE(doc.ObjectListCount(), 1);
}

QTEST_GUILESS_MAIN(TestLevelDocument)
#include "tst_LevelDocument.moc"
