/*
 * Tests TLevelDocument, which holds the 1024 by 1024 byte tile grid, the object list, the header,
 * file names and the object catalogue. Tests check cell reads and writes at the grid's edges, the
 * column and row content queries, Reset, and deleting and inserting objects. Most tests call
 * Reset(16, 16, 4), then drive the document through its public calls and compare the raw map
 * bytes, the header and the object list. The change tests connect a lambda to the changed signal
 * that appends each TDocumentChange to a vector, so both the number and the order of reports are
 * checked. Every _data slot adds the rows that its namesake fetches with QFETCH.
 */
#include "LevelDocument.h"

#include "Error.h"

#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>

// Registers TLevelObject with Qt's meta-type system so it can be a QTest data column, as in the
// object column of eachOperationReportsWhatItChanged.
Q_DECLARE_METATYPE(TLevelObject)

namespace {

using Kind = TDocumentChange::Kind;

// Builds a catalogue entry with the given type and name and an 8 by 8 size; SetFieldText is given
// the size of the fixed Name field as its bound.
TObjectInfo description(const char* name, std::int32_t type)
{
    TObjectInfo info;
    info.Type = type;
    SetFieldText(info.Name, sizeof info.Name, name);
    info.Width = info.Height = 8;
    return info;
}

} // namespace

// QTest runs each private slot as one test function, and runs it once per row when a slot named
// with a _data suffix supplies rows.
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
    void manyObjectsInOneReport_data();
    void manyObjectsInOneReport();
    void eachOperationReportsWhatItChanged_data();
    void eachOperationReportsWhatItChanged();
};

// Each row lies just past one side of the grid, whose cells run from 0 to 1023. The "far" row uses
// values near the int limits, where a row-major offset y * 1024 + x would not fit in an int.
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

// Reads and writes outside the grid must be ignored: the read gives 0 and the write leaves every
// in-grid byte as it was.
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
    // If the write outside had landed anywhere in the grid, one byte would no longer be 9 and the
    // count would fall below ByteCount.
    QCOMPARE(std::count(doc.Map().data(), doc.Map().data() + TTileMap::ByteCount, 9),
             std::ptrdiff_t(TTileMap::ByteCount));
}

// Values above 127 must come back unchanged, not as negative chars, and the map is row-major: cell
// (3, 4) is byte 4 * 1024 + 3 = 4099, and (1023, 1023) is the last byte.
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
    // The neighbour of the last cell stays 0, so that write touched only one byte.
    QCOMPARE(int(doc.Cell(1022, 1023)), 0);
}

// Only cell (1023, 1023) is set, so index 1023 has content as both column and row. Indices 0 and
// 1022 are in range but empty, and 1024 and -1 lie outside the grid; all four report false.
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

// Reset must clear the map, the objects and the level and catalogue names. It must keep the tile
// bitmap name and every header byte except the tile metrics and the object count.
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
    // Every header field gets a value that can be told apart from zero, so the memcmp below
    // catches any field that Reset zeroes and should keep.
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
    // The expected header is the edited one with only the three tile metrics replaced and the
    // count set to 0 for the emptied list.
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
    // A whole-struct memcmp, so each byte of the header is compared, not only the named fields.
    QCOMPARE(std::memcmp(&doc.Header(), &expected, sizeof expected), 0);
}

// Deleting the middle object moves the later ones down one place, so a, b, c becomes a, c;
// deleting index 0 then leaves only c.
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

// An index past the end or below zero throws std::out_of_range and leaves the single object in
// place.
void TestLevelDocument::deleteObjectOutsideTheListThrows()
{
    TLevelDocument doc;
    doc.Reset(16, 16, 4);
    doc.AppendObject({1, 2, 3, 4});
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, doc.DeleteObject(1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, doc.DeleteObject(-1));
    QCOMPARE(doc.ObjectListCount(), 1);
}

// Objects 0 to 5 carry Param 0 to 5, so each row's kept list shows which survived. The rows that
// throw show that indices must be ascending, distinct and inside the list.
void TestLevelDocument::manyObjectsInOneReport_data()
{
    QTest::addColumn<std::vector<int>>("indices");
    QTest::addColumn<QList<int>>("kept"); // the params left, objects 0 to 5 holding 0 to 5
    QTest::addColumn<bool>("throws");
    QTest::newRow("first and last") << std::vector<int>{0, 5} << QList<int>{1, 2, 3, 4} << false;
    QTest::newRow("apart") << std::vector<int>{1, 3, 4} << QList<int>{0, 2, 5} << false;
    QTest::newRow("all") << std::vector<int>{0, 1, 2, 3, 4, 5} << QList<int>{} << false;
    QTest::newRow("none") << std::vector<int>{} << QList<int>{0, 1, 2, 3, 4, 5} << false;
    QTest::newRow("descending") << std::vector<int>{3, 1} << QList<int>{0, 1, 2, 3, 4, 5} << true;
    QTest::newRow("twice") << std::vector<int>{2, 2} << QList<int>{0, 1, 2, 3, 4, 5} << true;
    QTest::newRow("beyond") << std::vector<int>{2, 6} << QList<int>{0, 1, 2, 3, 4, 5} << true;
}

// The document is default-constructed, not Reset; the object list works without tile metrics.
void TestLevelDocument::manyObjectsInOneReport()
{
    QFETCH(std::vector<int>, indices);
    QFETCH(QList<int>, kept);
    QFETCH(bool, throws);
    TLevelDocument doc;
    for (int i = 0; i < 6; ++i)
        doc.AppendObject({i % 3, i, i * 10, i * 100});
    std::vector<TDocumentChange> reports;
    QObject::connect(&doc, &TLevelDocument::changed,
                     [&](const TDocumentChange& change) { reports.push_back(change); });
    const auto params = [&] {
        QList<int> values;
        for (int i = 0; i < doc.ObjectListCount(); ++i)
            values.append(doc.ObjectAt(i).Param);
        return values;
    };
    // A refused batch must fail before it removes anything: the list is whole and no report was
    // sent.
    if (throws) {
        QVERIFY_THROWS_EXCEPTION(std::exception, doc.DeleteObjects(indices));
        QCOMPARE(params(), kept);
        QVERIFY(reports.empty());
        return;
    }
    doc.DeleteObjects(indices);
    QCOMPARE(params(), kept);
    QCOMPARE(doc.Header().ObjectCount, int(kept.size()));
    // One report covers the whole batch; an empty batch changes nothing and reports nothing.
    QCOMPARE(int(reports.size()), indices.empty() ? 0 : 1);
    if (indices.empty())
        return;
    QCOMPARE(int(reports[0].kind), int(Kind::ObjectsRemoved));
    // The report carries the indices as given and the removed objects in the same order, which is
    // what InsertObjects takes to put them back.
    QCOMPARE(reports[0].indices, indices);
    std::vector<TLevelObject> removed;
    for (int i : indices)
        removed.push_back({i % 3, i, i * 10, i * 100});
    QCOMPARE(reports[0].objects, removed);

    // Inserted at the indices they had, they stand as before.
    doc.InsertObjects(indices, removed);
    QCOMPARE(params(), (QList<int>{0, 1, 2, 3, 4, 5}));
    QCOMPARE(doc.Header().ObjectCount, 6);
    QCOMPARE(int(reports.size()), 2);
    QCOMPARE(int(reports[1].kind), int(Kind::ObjectsInserted));
    QCOMPARE(reports[1].indices, indices);
    QCOMPARE(reports[1].objects, removed);
    // An index the list cannot give them is refused, the list left as it is.
    QVERIFY_THROWS_EXCEPTION(std::exception, doc.InsertObjects({1, 8}, {removed[0], removed[0]}));
    QVERIFY_THROWS_EXCEPTION(std::exception, doc.InsertObjects({1}, {}));
    QCOMPARE(doc.ObjectListCount(), 6);
}

// Each row names an operation and the kinds it must report, in order. For the first report it also
// gives the expected cell rectangle, index and object; the defaults are an empty QRect, -1 and a
// default object.
void TestLevelDocument::eachOperationReportsWhatItChanged_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<QRect>("cells");
    QTest::addColumn<int>("index");
    QTest::addColumn<TLevelObject>("object");
    // The kinds are stored as ints, so the comparison runs on QList<int> columns.
    const auto row = [](const char* name, QList<Kind> kinds, QRect cells = {}, int index = -1,
                        TLevelObject object = {}) {
        QList<int> numbers;
        for (Kind kind : kinds)
            numbers << int(kind);
        QTest::newRow(name) << QString::fromLatin1(name) << numbers << cells << index << object;
    };
    const TLevelObject placed{7, 70, 700, 7000};
    // A single changed cell reports a 1 by 1 rectangle at that cell.
    row("set cell", {Kind::Cells}, QRect(3, 4, 1, 1));
    // Writing the tile a cell already holds, or writing outside the grid, sends no report.
    row("set cell to its tile", {});
    row("set cell beyond the map", {});
    // The edit sets (1, 2) and (10, 6): x from 1 to 10 gives width 10, and y from 2 to 6 gives
    // height 5. The third set leaves (3, 4) at its own tile.
    row("cell edit", {Kind::Cells}, QRect(1, 2, 10, 5));
    row("insert object", {Kind::ObjectInserted}, {}, 1, placed);
    // The report carries the object that was removed: setup object 2, {2, 20, 200, 2000}.
    row("delete object", {Kind::ObjectRemoved}, {}, 1, TLevelObject{2, 20, 200, 2000});
    // A replace reports the object it displaced, setup object 3 at index 2, not the new {9, 9, 9,
    // 9}.
    row("replace object", {Kind::ObjectReplaced}, {}, 2, TLevelObject{3, 30, 300, 3000});
    row("replace object by itself", {});
    row("header", {Kind::Header});
    row("header as it is", {});
    row("tile metrics", {Kind::TileMetrics});
    row("tile metrics as they are", {});
    row("level name", {Kind::Names});
    row("tile bitmap name", {Kind::Names});
    row("catalogue name", {Kind::Names});
    row("modified", {Kind::Modified});
    row("reset", {Kind::Reset});
    // The catalogue starts modified: only its own editing operations and file commands touch that.
    row("add description", {Kind::Catalogue});
    row("append description", {Kind::Catalogue});
    row("replace entries", {Kind::Catalogue});
    row("replace entries by the same", {});
    row("clear catalogue", {Kind::Catalogue});
    row("load catalogue", {Kind::Catalogue});
    row("load missing catalogue", {Kind::Catalogue});
    row("save catalogue", {Kind::CatalogueModified});
    row("catalogue not modified", {Kind::CatalogueModified});
    // The first change to an unmodified catalogue reports both the new content and the catalogue's
    // modified flag, in that order.
    row("add description to an unmodified catalogue", {Kind::Catalogue, Kind::CatalogueModified});
}

// Setup gives cell (3, 4) tile 5 and three objects, and saves a catalogue holding Door. Lamp is
// then added, so the catalogue starts modified while the level does not.
void TestLevelDocument::eachOperationReportsWhatItChanged()
{
    QFETCH(QString, operation);
    QFETCH(QList<int>, kinds);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString saved = dir.filePath(QStringLiteral("saved.lbj"));
    TLevelDocument doc;
    doc.SetCell(3, 4, 5);
    for (int i = 1; i <= 3; ++i)
        doc.AppendObject({i, i * 10, i * 100, i * 1000});
    doc.addOrReplaceObjectInfo(description("Door", 1), "Door");
    doc.saveCatalogue(saved);
    doc.addOrReplaceObjectInfo(description("Lamp", 2), "Lamp");
    QVERIFY(doc.catalogue().Modified());
    QVERIFY(!doc.Modified());

    // The connection is made after setup, so setup's own reports are not counted.
    std::vector<TDocumentChange> reports;
    QObject::connect(&doc, &TLevelDocument::changed,
                     [&](const TDocumentChange& change) { reports.push_back(change); });
    const std::map<QString, std::function<void()>> operations = {
        {"set cell", [&] { doc.SetCell(3, 4, 9); }},
        {"set cell to its tile", [&] { doc.SetCell(3, 4, 5); }},
        {"set cell beyond the map", [&] { doc.SetCell(1024, 4, 5); }},
        {"cell edit",
         [&] {
             TCellEdit edit(doc);
             edit.set(1, 2, 8);
             edit.set(10, 6, 8);
             edit.set(3, 4, 5); // as it was
         }},
        {"insert object",
         [&] {
             doc.InsertObject(1, {7, 70, 700, 7000});
         }},
        {"delete object", [&] { doc.DeleteObject(1); }},
        {"replace object",
         [&] {
             doc.ReplaceObject(2, {9, 9, 9, 9});
         }},
        {"replace object by itself", [&] { doc.ReplaceObject(2, doc.ObjectAt(2)); }},
        {"header", [&] { doc.editHeader([](TLevelHeader& h) { h.FixedWidth = 1; }); }},
        {"header as it is", [&] { doc.setHeader(doc.Header()); }},
        {"tile metrics",
         [&] {
             doc.setTileMetrics({8, 8, 2});
         }},
        {"tile metrics as they are", [&] { doc.setTileMetrics(TTileMetrics{}); }},
        {"level name", [&] { doc.setLevelFileName(QStringLiteral("a.lev")); }},
        {"tile bitmap name", [&] { doc.setTileBitmapFileName(QStringLiteral("a.bmp")); }},
        {"catalogue name", [&] { doc.setObjectFileName(QStringLiteral("a.lbj")); }},
        {"modified", [&] { doc.setModified(true); }},
        {"reset", [&] { doc.Reset(); }},
        {"add description", [&] { doc.addOrReplaceObjectInfo(description("Key", 3), "Key"); }},
        {"append description", [&] { doc.appendObjectInfo(description("Door", 4)); }},
        {"replace entries", [&] { doc.replaceCatalogueEntries({description("Key", 3)}); }},
        {"replace entries by the same",
         [&] { doc.replaceCatalogueEntries(doc.catalogue().entries()); }},
        {"clear catalogue", [&] { doc.clearCatalogue(); }},
        {"load catalogue", [&] { doc.loadCatalogue(saved); }},
        {"load missing catalogue",
         [&] {
             // Even a failed load reports a catalogue change, as the row for it expects.
             QVERIFY_THROWS_EXCEPTION(EFOpenError,
                                      doc.loadCatalogue(dir.filePath(QStringLiteral("none"))));
         }},
        {"save catalogue", [&] { doc.saveCatalogue(saved); }},
        {"catalogue not modified", [&] { doc.setCatalogueModified(false); }},
        {"add description to an unmodified catalogue",
         [&] {
             doc.setCatalogueModified(false);
             // Drops the report from setCatalogueModified(false), so only the add's reports are
             // compared.
             reports.clear();
             doc.addOrReplaceObjectInfo(description("Key", 3), "Key");
         }},
    };
    // std::map::at throws for a name with no entry, so a row without an operation fails instead of
    // passing silently.
    operations.at(operation)();

    QList<int> reported;
    for (const TDocumentChange& change : reports)
        reported << int(change.kind);
    QCOMPARE(reported, kinds);
    // Details are fetched only when something was reported, and only the first report is compared
    // with them.
    if (!reports.empty()) {
        QFETCH(QRect, cells);
        QFETCH(int, index);
        QFETCH(TLevelObject, object);
        QCOMPARE(reports.front().cells, cells);
        QCOMPARE(reports.front().index, index);
        QVERIFY(reports.front().object == object);
    }
    // No edit of the level marks it: that is the history's and the file commands' business.
    QCOMPARE(doc.Modified(), operation == QLatin1String("modified"));
}

// Builds main with a QCoreApplication and no GUI, then runs every slot of TestLevelDocument.
QTEST_GUILESS_MAIN(TestLevelDocument)
#include "tst_LevelDocument.moc"
