/*
 * Tests the level checks. CheckLevel, CheckCellIssues and CheckObjectIssues find bad cells,
 * misplaced, duplicate and unknown objects, params outside a catalogue's schema and unreadable
 * files, and PlainFix proposes a mend for some findings. init gives each test a fresh document
 * whose tiles are 16 pixels square, two a row, and whose catalogue describes type 20 as 16 x 16
 * pixels. places turns the findings into "kind place" strings, so a whole list, order included,
 * compares at once.
 */
#include "LevelCheck.h"

#include <QTest>

namespace {

// Tiles of 16 x 16, 2 a row, in a bitmap of 32 x 16: tiles 0 and 1 lie inside it, 2 on below.
TCheckFiles bitmapOfTwoTiles()
{
    TCheckFiles files;
    files.tileBitmapName = QStringLiteral("tiles.bmp");
    files.bitmapWidth = 32;
    files.bitmapHeight = 16;
    return files;
}

// Width and height are narrowed to std::uint8_t, so values above 255 wrap modulo 256.
void describe(TLevelDocument& doc, std::int32_t type, int width = 16, int height = 16)
{
    TObjectInfo info;
    info.Type = type;
    info.Width = std::uint8_t(width);
    info.Height = std::uint8_t(height);
    doc.appendObjectInfo(info);
}

QStringList places(const std::vector<TLevelIssue>& issues)
{
    QStringList list;
    for (const TLevelIssue& issue : issues)
        list.append(QString(issue.kind) + QLatin1Char(' ') + issue.place());
    return list;
}

} // namespace

class TestLevelCheck : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void badCellsAreRectangles_data();
    void badCellsAreRectangles();
    void objectPlaces_data();
    void objectPlaces();
    void duplicatesKeepTheEarlier();
    void paramAgainstTheSchema();
    void unreadableFiles();
    void plainFixes();

private:
    std::unique_ptr<TLevelDocument> m_doc;
};

// QTest runs init before each test function, so no cells, objects or header edits carry from one
// test to the next.
void TestLevelCheck::init()
{
    m_doc = std::make_unique<TLevelDocument>();
    m_doc->Reset(16, 16, 2);
    // Tiles are 16 x 16, two a row, as in bitmapOfTwoTiles. Tile 2 starts a second row at y 16,
    // past the bitmap's 16 pixels.
    m_doc->setTileMetrics({16, 16, 2});
    describe(*m_doc, 20);
}

void TestLevelCheck::badCellsAreRectangles_data()
{
    QTest::addColumn<QList<QPoint>>("cells"); // each set to tile 2, outside the bitmap
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("one cell") << QList<QPoint>{{5, 3}}
                              << QStringList{"tile-outside-bitmap cells 5,3,1,1"};
    // Six cells, two wide and three tall, give one rectangle: x 1, y 0, width 2, height 3.
    QTest::newRow("a block is one rectangle")
        << QList<QPoint>{{1, 0}, {2, 0}, {1, 1}, {2, 1}, {1, 2}, {2, 2}}
        << QStringList{"tile-outside-bitmap cells 1,0,2,3"};
    // An L: the row that is wider starts a rectangle of its own.
    QTest::newRow("an L is two") << QList<QPoint>{{0, 0}, {0, 1}, {1, 1}}
                                 << QStringList{"tile-outside-bitmap cells 0,0,1,1",
                                                "tile-outside-bitmap cells 0,1,2,1"};
    QTest::newRow("two apart in one row")
        << QList<QPoint>{{0, 4}, {3, 4}}
        << QStringList{"tile-outside-bitmap cells 0,4,1,1", "tile-outside-bitmap cells 3,4,1,1"};
    // 16384 pixels over 16-pixel tiles is 1024 cells a side, so 1023,1023 is the last cell.
    QTest::newRow("the map's far corner")
        << QList<QPoint>{{1023, 1023}} << QStringList{"tile-outside-bitmap cells 1023,1023,1,1"};
}

void TestLevelCheck::badCellsAreRectangles()
{
    QFETCH(QList<QPoint>, cells);
    QFETCH(QStringList, expected);
    // Tile 1 is the second tile in the bitmap's only row, so it lies inside and this cell must not
    // show up.
    m_doc->SetCell(0, 9, 1); // inside the bitmap: never found
    for (const QPoint& cell : cells)
        m_doc->SetCell(cell.x(), cell.y(), 2);
    QCOMPARE(places(CheckLevel(*m_doc, bitmapOfTwoTiles())), expected);
    // Without the bitmap's size nothing is said of tiles.
    QVERIFY(CheckCellIssues(*m_doc, TCheckFiles{}).empty());
}

void TestLevelCheck::objectPlaces_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("fixedWidth"); // fixed at 3 cells
    QTest::addColumn<QString>("expected");

    // The map is 16384 pixels wide; the trimmed extent is the least, 2 x 2 cells.
    QTest::newRow("on the extent") << 31 << 31 << false << "";
    QTest::newRow("left of the map") << -1 << 0 << false << "object-outside-map object 0";
    QTest::newRow("below the map") << 0 << 16384 << false << "object-outside-map object 0";
    // Pixel 16383 is on the map but far past the 32 pixels of the least extent.
    QTest::newRow("last pixel of the map")
        << 16383 << 0 << false << "object-outside-extent object 0";
    // An extent of 2 cells covers pixels 0..31, so x 32 is the first outside it.
    QTest::newRow("one cell past the extent")
        << 32 << 0 << false << "object-outside-extent object 0";
    QTest::newRow("within a fixed width") << 47 << 0 << true << "";
    // A fixed width of 3 cells is 48 pixels, 0..47, so 47 passes and 48 does not.
    QTest::newRow("past a fixed width") << 48 << 0 << true << "object-outside-extent object 0";
}

void TestLevelCheck::objectPlaces()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, fixedWidth);
    QFETCH(QString, expected);
    if (fixedWidth)
        m_doc->editHeader([](TLevelHeader& h) {
            h.FixedWidth = 1;
            h.Width = 3;
        });
    m_doc->AppendObject({20, 0, x, y});
    // An empty list joins to an empty string, which matches the rows with no finding.
    QCOMPARE(places(CheckLevel(*m_doc, {})).join(QLatin1Char(';')), expected);
}

void TestLevelCheck::duplicatesKeepTheEarlier()
{
    m_doc->AppendObject({20, 7, 16, 16}); // 0
    m_doc->AppendObject({20, 8, 16, 16}); // 1: another param
    m_doc->AppendObject({99, 7, 16, 16}); // 2: another type, not described
    m_doc->AppendObject({20, 7, 16, 16}); // 3: as 0
    m_doc->AppendObject({20, 7, 16, 16}); // 4: as 0
    // Objects 3 and 4 equal object 0 and are each reported against it, the earlier one. Object 1
    // differs only in param and is no duplicate. Type 99 has no catalogue entry.
    const std::vector<TLevelIssue> issues = CheckLevel(*m_doc, {});
    QCOMPARE(places(issues), (QStringList{"unknown-type object 2", "duplicate-object object 3",
                                          "duplicate-object object 4"}));
    QVERIFY(issues[1].message().endsWith(QStringLiteral("the same as object 0")));
    // found keeps the object as it stood when checked.
    QCOMPARE(issues[2].found, (TLevelObject{20, 7, 16, 16}));
}

void TestLevelCheck::paramAgainstTheSchema()
{
    // The schema comes with the catalogue: load one beside a schema fixture.
    TLevelDocument doc;
    doc.loadCatalogue(QStringLiteral(ORDELIN_TEST_DATA "/check/objects.lbj"));
    // Fails if the catalogue brought no schema, so the checks below cannot pass with nothing to
    // check against.
    QVERIFY(!doc.paramSchema().isEmpty());
    doc.AppendObject({20, 0x0203, 0, 0});    // speed 3, up: sound
    doc.AppendObject({20, 11, 0, 16});       // speed 11 > 10
    doc.AppendObject({20, 0x0300, 16, 0});   // direction 3 is not named
    doc.AppendObject({20, 0x10000, 16, 16}); // a bit no field covers
    doc.AppendObject({5, -1, 0, 0});         // no schema for type 5
    // Object 0 fits the schema and type 5 has none, so only objects 1 to 3 are reported, in list
    // order.
    const std::vector<TLevelIssue> issues = CheckObjectIssues(doc, {});
    QCOMPARE(places(issues),
             (QStringList{"param-outside-schema object 1", "param-outside-schema object 2",
                          "param-outside-schema object 3"}));
    // Each message names the field and what is wrong. QVERIFY2 prints the whole message when the
    // expected part is missing.
    QVERIFY2(issues[0].message().contains(QStringLiteral("speed 11 is outside 0..10")),
             qPrintable(issues[0].message()));
    QVERIFY2(issues[1].message().contains(QStringLiteral("direction 3 is no named value")),
             qPrintable(issues[1].message()));
    QVERIFY2(issues[2].message().contains(QStringLiteral("bits 0x00010000 are set")),
             qPrintable(issues[2].message()));
}

void TestLevelCheck::unreadableFiles()
{
    m_doc->AppendObject({99, 0, 0, 0});
    TCheckFiles files;
    files.tileBitmapName = QStringLiteral("tiles.bmp");
    files.tileBitmapProblem = QStringLiteral("Cannot open file tiles.bmp");
    files.catalogueName = QStringLiteral("objects.lbj");
    files.catalogueProblem = QStringLiteral("Cannot open file objects.lbj");
    // No catalogue read: no type is called unknown.
    QCOMPARE(places(CheckLevel(*m_doc, files)),
             (QStringList{"missing-tile-bitmap level", "missing-catalogue level"}));
    // With the problem cleared, the catalogue counts as read. Type 99, which init's catalogue does
    // not describe, is now unknown, and the bitmap finding stays.
    files.catalogueProblem.clear();
    QCOMPARE(places(CheckLevel(*m_doc, files)),
             (QStringList{"missing-tile-bitmap level", "unknown-type object 0"}));
}

void TestLevelCheck::plainFixes()
{
    // Type 5 is 40 x 8 pixels, the size the Move fix has to fit inside the map.
    describe(*m_doc, 5, 40, 8);
    m_doc->AppendObject({20, 0, 16, 16});
    m_doc->AppendObject({20, 0, 16, 16});
    m_doc->AppendObject({5, 0, -100, 20000});
    m_doc->AppendObject({20, 0, 100, 0}); // outside the extent: no plain mend
    const std::vector<TLevelIssue> issues = CheckLevel(*m_doc, {});
    QCOMPARE(places(issues),
             (QStringList{"duplicate-object object 1", "object-outside-map object 2",
                          "object-outside-extent object 3"}));
    // The duplicate, object 1, is mended by deleting it.
    QCOMPARE(int(PlainFix(*m_doc, issues[0]).kind), int(TIssueFix::Kind::Delete));
    // Object 2 sits at -100,20000. Its x is brought to 0, and its y to 16384 - 8 = 16376, so its 8
    // rows end on row 16383.
    const TIssueFix move = PlainFix(*m_doc, issues[1]);
    QCOMPARE(int(move.kind), int(TIssueFix::Kind::Move));
    // Inside the map whole: 40 x 8 pixels ending on its last column and row.
    QCOMPARE(move.moved, (TLevelObject{5, 0, 0, 16384 - 8}));
    QCOMPARE(int(PlainFix(*m_doc, issues[2]).kind), int(TIssueFix::Kind::None));
    // A finding about an object that has changed since is mended no more.
    m_doc->ReplaceObject(2, {5, 1, -100, 20000});
    QCOMPARE(int(PlainFix(*m_doc, issues[1]).kind), int(TIssueFix::Kind::None));
}

QTEST_GUILESS_MAIN(TestLevelCheck)
#include "tst_LevelCheck.moc"
