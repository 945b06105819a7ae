// The level and the catalogue as lines for a line diff.
#include "LevelText.h"
#include "ObjectCatalogue.h"

#include <QStringList>
#include <QTest>
#include <functional>

namespace {

using Edit = std::function<void(TLevelDocument&)>;

// Columns 0 to 2 hold tile 2 and columns 3 to 7 tile 1 over six rows. A lone tile 9 at 20,2 forces
// a run of zeros into row 2, and the header width of 21 covers it. The quotes in the bitmap name
// exercise escaping, and Trailer[1] shows up as "trailer 007f0000".
void makeLevel(TLevelDocument& doc)
{
    doc.Reset(16, 16, 4);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            doc.SetCell(x, y, std::uint8_t(x < 3 ? 2 : 1));
    doc.SetCell(20, 2, 9);
    doc.editHeader([](TLevelHeader& h) {
        h.Width = 21;
        h.Height = 6;
        h.Trailer[1] = 0x7f;
    });
    doc.setTileBitmapFileName(QStringLiteral("tiles \"a\".bmp"));
    doc.setObjectFileName(QStringLiteral("objects.lbj"));
    // Object i has type i % 2, param i * 10 and sits at i * 16, 32.
    for (int i = 0; i < 5; ++i)
        doc.AppendObject({i % 2, i * 10, i * 16, 32});
}

// The text ends with a newline, so the split leaves a final empty string, which the expected lists
// end with.
QStringList linesOf(const std::string& text)
{
    return QString::fromStdString(text).split(QLatin1Char('\n'));
}

// The lines of a that b lacks, and those of b that a lacks, by a plain line diff (the lines are in
// the same order in both).
QPair<QStringList, QStringList> changedLines(const QStringList& a, const QStringList& b)
{
    // Skips the common leading lines.
    qsizetype start = 0;
    while (start < a.size() && start < b.size() && a[start] == b[start])
        ++start;
    qsizetype endA = a.size(), endB = b.size();
    // Then skips the common trailing lines, never past start, so no line counts as both prefix and
    // suffix. For a = x,y,z and b = x,w,z this gives start 1 and ends 2, returning (y) and (w).
    while (endA > start && endB > start && a[endA - 1] == b[endB - 1]) {
        --endA;
        --endB;
    }
    return {a.mid(start, endA - start), b.mid(start, endB - start)};
}

} // namespace

Q_DECLARE_METATYPE(Edit)

class LevelTextTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void levelLines();
    void oneEditOneLine_data();
    void oneEditOneLine();
    void catalogueLines();
};

// A row is written as runs "value*count", with a run of one written bare, and ends at its last
// nonzero cell. Row 2 is 3 + 5 + 12 + 1 = 21 cells, with columns 8 to 19 zero.
void LevelTextTest::levelLines()
{
    TLevelDocument doc;
    makeLevel(doc);
    const QStringList expected = {"ordelin level",
                                  "prefix 0000000000000000",
                                  "fixedWidth 0",
                                  "fixedHeight 0",
                                  "spare 0000",
                                  "tileWidth 16",
                                  "tileHeight 16",
                                  "tilesPerRow 4",
                                  "width 21",
                                  "height 6",
                                  "objectCount 5",
                                  "tileBitmapFile \"tiles \\\"a\\\".bmp\"",
                                  "objectFile \"objects.lbj\"",
                                  "trailer 007f0000",
                                  "row 0: 2*3 1*5",
                                  "row 1: 2*3 1*5",
                                  "row 2: 2*3 1*5 0*12 9",
                                  "row 3: 2*3 1*5",
                                  "row 4: 2*3 1*5",
                                  "row 5: 2*3 1*5",
                                  "object type 0 param 0 at 0,32",
                                  "object type 1 param 10 at 16,32",
                                  "object type 0 param 20 at 32,32",
                                  "object type 1 param 30 at 48,32",
                                  "object type 0 param 40 at 64,32",
                                  ""};
    QCOMPARE(linesOf(LevelText(doc)), expected);
}

// Each row makes one edit and names the only lines that must disappear and appear. Row 8 lies
// outside the six header rows and had no line before; painting it changes no other line, not even
// the height.
void LevelTextTest::oneEditOneLine_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("added");
    // Painting x 4 splits the five 1s into 1, 7 and 1*3.
    QTest::newRow("a cell painted")
        << Edit([](TLevelDocument& d) { d.SetCell(4, 3, 7); }) << QStringList{"row 3: 2*3 1*5"}
        << QStringList{"row 3: 2*3 1 7 1*3"};
    // A row that was all 0 gets a line of its own; no other line changes.
    QTest::newRow("a cell painted on an empty row")
        << Edit([](TLevelDocument& d) { d.SetCell(5, 8, 3); }) << QStringList{}
        << QStringList{"row 8: 0*5 3"};
    QTest::newRow("an object moved") << Edit([](TLevelDocument& d) {
        d.ReplaceObject(2, {0, 20, 40, 40});
    }) << QStringList{"object type 0 param 20 at 32,32"}
                                     << QStringList{"object type 0 param 20 at 40,40"};
}

void LevelTextTest::oneEditOneLine()
{
    QFETCH(Edit, edit);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, added);
    TLevelDocument a, b;
    makeLevel(a);
    makeLevel(b);
    edit(b);
    // Both texts come from levels built alike, so every difference comes from the edit.
    const auto [gone, come] = changedLines(linesOf(LevelText(a)), linesOf(LevelText(b)));
    QCOMPARE(gone, removed);
    QCOMPARE(come, added);
}

// Door's DefaultParam is never set, and its line is expected to read "param 0". The tab in its
// name must be written as \x09, and its empty picture as "".
void LevelTextTest::catalogueLines()
{
    TObjectCatalogue catalogue;
    TObjectInfo coin;
    coin.Type = 3;
    coin.DefaultParam = -1;
    // Name and BitmapFile are fixed-size fields, so the text is written with the field's size as
    // its bound.
    SetFieldText(coin.Name, sizeof coin.Name, "Coin");
    coin.Width = 16;
    coin.Height = 12;
    SetFieldText(coin.BitmapFile, sizeof coin.BitmapFile, "coin.bmp");
    catalogue.appendEntry(coin);
    TObjectInfo door;
    door.Type = 7;
    SetFieldText(door.Name, sizeof door.Name, "Door\tback");
    door.Width = door.Height = 32;
    catalogue.appendEntry(door);
    QCOMPARE(linesOf(CatalogueText(catalogue)),
             (QStringList{"ordelin catalogue",
                          "type 3 name \"Coin\" param -1 size 16x12 picture \"coin.bmp\"",
                          "type 7 name \"Door\\x09back\" param 0 size 32x32 picture \"\"", ""}));
}

QTEST_GUILESS_MAIN(LevelTextTest)
#include "tst_LevelText.moc"
