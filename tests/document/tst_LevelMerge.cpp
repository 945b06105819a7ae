// The three-way merge of levels: per cell, per header field, per object; conflicts keep ours.
#include "LevelDiff.h"
#include "LevelFile.h"
#include "LevelMerge.h"
#include "SafeSaveFile.h"

#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {

using Edit = std::function<void(TLevelDocument&)>;
using Objects = QList<TLevelObject>;

// Each object reads as type, param, x, y, as the conflict lines below show: {2, 5, 32, 32} is
// "type 2 param 5 at 32,32". Rows refer to these objects by their index in this list.
const Objects baseObjects = {{1, 0, 16, 16}, {2, 5, 32, 32}, {3, 0, 48, 48}, {4, 1, 64, 64}};

// Builds every document of a test the same way: a 10x10 block of tile 1, header sides of 10, two
// file names and the four base objects. The optional edit runs last, so ours, theirs and expected
// each differ from the base only by their edit.
void makeLevel(TLevelDocument& doc, const Edit& edit = {})
{
    doc.Reset(16, 16, 4);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            doc.SetCell(x, y, 1);
    doc.editHeader([](TLevelHeader& h) {
        h.Width = 10;
        h.Height = 10;
    });
    doc.setTileBitmapFileName(QStringLiteral("tiles.bmp"));
    doc.setObjectFileName(QStringLiteral("objects.lbj"));
    for (const TLevelObject& o : baseObjects)
        doc.AppendObject(o);
    // An empty Edit stands for "unchanged"; calling an empty std::function would throw, so it is
    // skipped.
    if (edit)
        edit(doc);
}

Edit cell(int x, int y, int tile)
{
    // The tile is cut to a byte, so values above 255 wrap.
    return [=](TLevelDocument& d) { d.SetCell(x, y, std::uint8_t(tile)); };
}
Edit replace(int index, TLevelObject o)
{
    return [=](TLevelDocument& d) { d.ReplaceObject(index, o); };
}
Edit removeAt(int index)
{
    return [=](TLevelDocument& d) { d.DeleteObject(index); };
}
Edit append(TLevelObject o)
{
    return [=](TLevelDocument& d) { d.AppendObject(o); };
}
Edit insertAt(int index, TLevelObject o)
{
    return [=](TLevelDocument& d) { d.InsertObject(index, o); };
}
Edit bitmap(const char* name)
{
    return [=](TLevelDocument& d) { d.setTileBitmapFileName(QString::fromUtf8(name)); };
}
// Applies the edits in the given order. Index-based edits see the list as the earlier edits left
// it: removeAt(0) then append moves the first object to the end.
Edit all(QList<Edit> edits)
{
    return [=](TLevelDocument& d) {
        for (const Edit& e : edits)
            e(d);
    };
}

// Copies the object list in list order, so QCOMPARE can check both the objects and their order.
Objects objectsOf(const TLevelDocument& doc)
{
    Objects objects;
    for (int i = 0; i < doc.ObjectListCount(); ++i)
        objects.append(doc.ObjectAt(i));
    return objects;
}

} // namespace

// Without these declarations QTest columns could not hold Edit or Objects values.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(Objects)

class LevelMergeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void merges_data();
    void merges();
    void fixedSides_data();
    void fixedSides();
    void resultIsALevelFile();
};

// Every row's expected edit is applied to a fresh base, and its conflict lines must match exactly
// and in order. In the additions row, ours gives 1,7,2,3,4,8 and theirs gives 10,1,2,3,4,9,8.
// Object 8 was added alike on both sides, so it appears once. The expected list is
// 1,7,2,3,4,8,10,9.
void LevelMergeTest::merges_data()
{
    QTest::addColumn<Edit>("ours");
    QTest::addColumn<Edit>("theirs");
    // The expected result, made from the base.
    QTest::addColumn<Edit>("expected");
    QTest::addColumn<QStringList>("conflicts");

    QTest::newRow("nothing changed") << Edit() << Edit() << Edit() << QStringList{};
    QTest::newRow("cells of either side")
        << cell(0, 0, 5) << cell(9, 9, 6) << all({cell(0, 0, 5), cell(9, 9, 6)}) << QStringList{};
    QTest::newRow("same cell alike on both")
        << cell(3, 3, 7) << cell(3, 3, 7) << cell(3, 3, 7) << QStringList{};
    // Cells at x 500 and y 800 lie outside the 10x10 header sides. The merge still takes them,
    // since it works on the whole map.
    QTest::newRow("cells beyond the stored sides")
        << cell(500, 2, 4) << cell(2, 800, 9) << all({cell(500, 2, 4), cell(2, 800, 9)})
        << QStringList{};
    // Cells 3,3 and 4,3 differ on both sides, so they are reported together as one 2x1 run. Cell
    // 8,8 is changed by ours alone and merges without a conflict.
    QTest::newRow("a cell changed differently")
        << all({cell(3, 3, 7), cell(4, 3, 7), cell(8, 8, 2)}) << all({cell(3, 3, 8), cell(4, 3, 9)})
        << all({cell(3, 3, 7), cell(4, 3, 7), cell(8, 8, 2)})
        << QStringList{"cells 3,3 2x1: 2 of 2 changed differently on both sides (ours kept)"};

    QTest::newRow("a name of theirs")
        << Edit() << bitmap("new.bmp") << bitmap("new.bmp") << QStringList{};
    QTest::newRow("names changed differently")
        << bitmap("ours.bmp") << bitmap("theirs.bmp") << bitmap("ours.bmp")
        << QStringList{"header tileBitmapFile: base tiles.bmp, ours ours.bmp, theirs theirs.bmp "
                       "(ours kept)"};
    // Metrics merge field by field. Ours changes the first field from 16 to 32 and theirs the
    // second from 16 to 8, which gives {32, 8, 4} with no conflict.
    QTest::newRow("tile metrics, one field each") << Edit([](TLevelDocument& d) {
        d.setTileMetrics({32, 16, 4});
    }) << Edit([](TLevelDocument& d) {
        d.setTileMetrics({16, 8, 4});
    }) << Edit([](TLevelDocument& d) {
        d.setTileMetrics({32, 8, 4});
    }) << QStringList{};
    // The four trailer bytes are shown in hex in byte order, so Trailer[0] = 1 reads 01000000.
    QTest::newRow("trailer changed differently")
        << Edit([](TLevelDocument& d) { d.editHeader([](TLevelHeader& h) { h.Trailer[0] = 1; }); })
        << Edit([](TLevelDocument& d) { d.editHeader([](TLevelHeader& h) { h.Trailer[0] = 2; }); })
        << Edit([](TLevelDocument& d) { d.editHeader([](TLevelHeader& h) { h.Trailer[0] = 1; }); })
        << QStringList{"header trailer: base 00000000, ours 01000000, theirs 02000000 (ours kept)"};

    QTest::newRow("different objects moved")
        << replace(0, {1, 0, 100, 16}) << replace(2, {3, 0, 48, 200})
        << all({replace(0, {1, 0, 100, 16}), replace(2, {3, 0, 48, 200})}) << QStringList{};
    QTest::newRow("one object moved alike") << replace(1, {2, 5, 0, 0}) << replace(1, {2, 5, 0, 0})
                                            << replace(1, {2, 5, 0, 0}) << QStringList{};
    QTest::newRow("one object moved differently")
        << replace(1, {2, 5, 0, 0}) << replace(1, {2, 5, 9, 9}) << replace(1, {2, 5, 0, 0})
        << QStringList{"object 1 (type 2 param 5 at 32,32): ours type 2 param 5 at 0,0; theirs "
                       "type 2 param 5 at 9,9 (ours kept)"};
    // An object is compared as a whole, unlike the metrics. A move by one side and a param change
    // by the other is a conflict, not a combination of the two.
    QTest::newRow("moved by one, param by the other: a conflict")
        << replace(1, {2, 5, 0, 0}) << replace(1, {2, 6, 32, 32}) << replace(1, {2, 5, 0, 0})
        << QStringList{"object 1 (type 2 param 5 at 32,32): ours type 2 param 5 at 0,0; theirs "
                       "type 2 param 6 at 32,32 (ours kept)"};
    QTest::newRow("removed by theirs") << Edit() << removeAt(2) << removeAt(2) << QStringList{};
    // Keeping ours here means the object stays removed, and theirs' move is lost.
    QTest::newRow("removed by ours, moved by theirs")
        << removeAt(0) << replace(0, {1, 0, 0, 0}) << removeAt(0)
        << QStringList{"object 0 (type 1 param 0 at 16,16): ours removed; theirs type 1 param 0 "
                       "at 0,0 (ours kept)"};
    QTest::newRow("changed by ours, removed by theirs")
        << replace(3, {4, 2, 64, 64}) << removeAt(3) << replace(3, {4, 2, 64, 64})
        << QStringList{"object 3 (type 4 param 1 at 64,64): ours type 4 param 2 at 64,64; theirs "
                       "removed (ours kept)"};
    // Ours' order stands, ours' additions in it; theirs' follow in their order, once each.
    QTest::newRow("additions") << all({insertAt(1, {7, 0, 1, 1}), append({8, 0, 2, 2})})
                               << all({append({9, 0, 3, 3}), append({8, 0, 2, 2}),
                                       insertAt(0, {10, 0, 4, 4})})
                               << all({insertAt(1, {7, 0, 1, 1}), append({8, 0, 2, 2}),
                                       append({10, 0, 4, 4}), append({9, 0, 3, 3})})
                               << QStringList{};
    // Theirs' change of an object ours has moved in the list lands where ours put it.
    QTest::newRow("theirs' change at ours' place")
        << all({removeAt(0), append({1, 0, 16, 16})}) << replace(0, {1, 3, 16, 16})
        << all({removeAt(0), append({1, 3, 16, 16})}) << QStringList{};
}

// Builds base, ours, theirs and the wanted level, merges, then checks every part of the result.
// This covers the conflict lines, the objects, the raw map, the metrics, the bitmap name, the
// header object count, the trailer and the header sides.
void LevelMergeTest::merges()
{
    QFETCH(Edit, ours);
    QFETCH(Edit, theirs);
    QFETCH(Edit, expected);
    QFETCH(QStringList, conflicts);
    TLevelDocument base, o, t, result, want;
    makeLevel(base);
    makeLevel(o, ours);
    makeLevel(t, theirs);
    makeLevel(want, expected);
    const TLevelMerge merge = MergeLevels(base, o, t, result);
    QStringList found;
    for (const QString& line : merge.conflicts)
        found.append(line);
    QCOMPARE(found, conflicts);
    QCOMPARE(objectsOf(result), objectsOf(want));
    // Compares the whole map buffer, so cells beyond the header sides, such as those at 500 or
    // 800, are checked too.
    QVERIFY(std::memcmp(result.Map().data(), want.Map().data(), TTileMap::ByteCount) == 0);
    QCOMPARE(result.tileMetrics(), want.tileMetrics());
    QCOMPARE(result.TileBitmapFileName(), want.TileBitmapFileName());
    // The merged header count must match the merged list, e.g. 8 after the additions row, not the
    // base's 4.
    QCOMPARE(result.Header().ObjectCount, want.ObjectListCount());
    QCOMPARE(HeaderFieldValue(result, THeaderField::Trailer),
             HeaderFieldValue(want, THeaderField::Trailer));
    // The sides are derived from the wanted cells, because makeLevel always writes Width and
    // Height 10. For the row painting at 500,2 and 2,800 the expected sides are larger than 10.
    const TLevelExtent sides = StoredSides(want);
    QCOMPARE(result.Header().Width, sides.Width);
    QCOMPARE(result.Header().Height, sides.Height);
    // A freshly merged result is expected to report no unsaved changes.
    QVERIFY(!result.Modified());
}

// Each row gives the width and FixedWidth the merge must produce, and how many conflicts it may
// report. Height stays 10 in every row, since all painting is on row 0.
void LevelMergeTest::fixedSides_data()
{
    QTest::addColumn<Edit>("ours");
    QTest::addColumn<Edit>("theirs");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("fixed");
    QTest::addColumn<int>("conflicts");
    auto fix = [](int width) {
        return Edit([width](TLevelDocument& d) {
            d.editHeader([width](TLevelHeader& h) {
                h.FixedWidth = 1;
                h.Width = width;
            });
        });
    };
    // Painting beyond the sides on one side and fixing them on the other are no conflict: the
    // trimmed width is no field of its own.
    QTest::newRow("fixed by ours, painted further by theirs")
        << fix(50) << all({cell(70, 0, 3), Edit([](TLevelDocument& d) {
                               // Theirs widens the header to 71 to cover the cell at x 70. Ours'
                               // fixed width of 50 still wins, and the wider width is not reported
                               // as a conflict.
                               d.editHeader([](TLevelHeader& h) { h.Width = 71; });
                           })})
        << 50 << 1 << 0;
    QTest::newRow("fixed by theirs") << Edit() << fix(12) << 12 << 1 << 0;
    QTest::newRow("fixed alike") << fix(40) << fix(40) << 40 << 1 << 0;
    // Fixing at 40 and at 41 is one header conflict; ours' 40 is kept.
    QTest::newRow("fixed at two widths") << fix(40) << fix(41) << 40 << 1 << 1;
    // With nothing fixed, the width follows the merged cells: the rightmost is at x 60, so the
    // width is 61.
    QTest::newRow("trimmed from the merged cells")
        << cell(30, 0, 2) << cell(60, 0, 2) << 61 << 0 << 0;
}

// Only the conflict count is checked here; the exact lines are covered by merges.
void LevelMergeTest::fixedSides()
{
    QFETCH(Edit, ours);
    QFETCH(Edit, theirs);
    QFETCH(int, width);
    QFETCH(int, fixed);
    QFETCH(int, conflicts);
    TLevelDocument base, o, t, result;
    makeLevel(base);
    makeLevel(o, ours);
    makeLevel(t, theirs);
    const TLevelMerge merge = MergeLevels(base, o, t, result);
    QCOMPARE(int(merge.conflicts.size()), conflicts);
    QCOMPARE(int(result.Header().FixedWidth), fixed);
    QCOMPARE(result.Header().Width, width);
    QCOMPARE(result.Header().Height, 10);
}

// The cell 0,0 (5 against 6), object 1's move and the bitmap name give the three conflicts.
// Theirs' cell at 1000,1000 and appended object come through without one.
void LevelMergeTest::resultIsALevelFile()
{
    // A merge with conflicts, written as the tool writes it and read back as Open reads it.
    TLevelDocument base, o, t, result;
    makeLevel(base);
    makeLevel(o, all({cell(0, 0, 5), replace(1, {2, 5, 0, 0}), bitmap("ours.bmp")}));
    makeLevel(t, all({cell(0, 0, 6), cell(1000, 1000, 3), replace(1, {2, 5, 9, 9}),
                      append({5, 5, 5, 5}), bitmap("theirs.bmp")}));
    const TLevelMerge merge = MergeLevels(base, o, t, result);
    QCOMPARE(merge.conflicts.size(), std::size_t(3));
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("merged.lev"));
    {
        // The inner scope ends the writer before the file is opened for reading under the same
        // name.
        TSafeSaveFile file(name);
        WriteLevelData(result, result.tileMetrics(), file);
        file.commit();
    }
    TLevelDocument read;
    read.Reset(16, 16, 4);
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    ReadLevel(file, read);
    // The read-back document must equal the merged one in every part DiffLevels compares.
    QVERIFY(DiffLevels(result, read).same());
    // The cell at 1000,1000 makes the stored sides 1001 by 1001.
    QCOMPARE(read.Header().Width, 1001);
    QCOMPARE(read.Header().Height, 1001);
    QCOMPARE(read.Cell(0, 0), 5);
    QCOMPARE(read.Cell(1000, 1000), 3);
    QCOMPARE(read.TileBitmapFileName(), QStringLiteral("ours.bmp"));
    QCOMPARE(objectsOf(read),
             (Objects{{1, 0, 16, 16}, {2, 5, 0, 0}, {3, 0, 48, 48}, {4, 1, 64, 64}, {5, 5, 5, 5}}));
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(LevelMergeTest)
#include "tst_LevelMerge.moc"
