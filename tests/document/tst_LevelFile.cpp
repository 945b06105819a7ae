/*
 * Tests reading and writing level files through OpenForReading, ReadLevel, WriteLevel,
 * WriteLevelData, UsableMetrics and TrimmedExtent. The offsets used give the layout: a 296-byte
 * header of little-endian int32 fields with tile width, height and tiles per row at 12, 16 and 20,
 * width and height at 24 and 28, and object count at 32. Two 128-byte name fields start at 36 and
 * 164. After the header come width * height cell bytes row by row, then 16 bytes per object. Every
 * test shares one temporary folder and one document, which init resets before each test. The
 * failure tests check that the file on disk, the header and the modified flag stay as they were.
 */
#include "../FullDisk.h"
#include "Error.h"
#include "LevelFile.h"
#include "SafeSaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cstring>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using Cells = QList<QList<int>>; // {x, y, tile}

// Marks a row whose width or height is trimmed rather than fixed; the minimum int is never one of
// the sizes under test.
constexpr int Trimmed = INT32_MIN;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A failing QVERIFY or QCOMPARE here returns from this helper only, but QTest still records the
// failure.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Decodes the little-endian int32 at a byte offset, the way the header fields are checked.
std::int32_t int32At(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<std::int32_t>(bytes.constData() + offset);
}

// Paths to fixture files, under the folder named by the ORDELIN_TEST_DATA string.
QString fixture(const char* name)
{
    return QStringLiteral(ORDELIN_TEST_DATA "/") + QLatin1String(name);
}

// Resets the document first, so any cell the file does not store reads 0. Returns the tile metrics
// as the file stores them.
TTileMetrics readInto(TLevelDocument& doc, const QString& path)
{
    doc.Reset(16, 16, 4);
    QFile file(path);
    OpenForReading(file);
    return ReadLevel(file, doc);
}

bool mapIsZero(const TLevelDocument& doc)
{
    return std::all_of(doc.Map().data(), doc.Map().data() + TTileMap::ByteCount,
                       [](std::uint8_t c) { return c == 0; });
}

// The writer's own rule, cell by cell: drop the last column (row) while it is empty.
TLevelExtent extentByScans(const TLevelDocument& doc)
{
    // Starts from the full grid and drops the last column, then the last row, while it is empty,
    // never going below 2. A single cell at (5, 0) gives 6 by 2.
    TLevelExtent extent{1024, 1024};
    while (extent.Width > 2 && !doc.ColumnHasContent(extent.Width - 1))
        --extent.Width;
    while (extent.Height > 2 && !doc.RowHasContent(extent.Height - 1))
        --extent.Height;
    return extent;
}

} // namespace

// m_dir lives as long as the test object, so files stay between test functions; m_doc is reused
// and init resets it.
class TestLevelFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void writtenSizes_data();
    void writtenSizes();
    void emptyLevelBytes();
    void storedRowsStartAtTheOrigin();
    void roundTripKeepsCellsObjectsAndNames();
    void readingFillsOnlyTheStoredCells();
    void carriedBytesSurviveReset();
    void resaveIsByteForByte();
    void nameFieldsKeepTheirLeftovers();
    void unchangedNamesKeepTheirBytes_data();
    void unchangedNamesKeepTheirBytes();
    void trailingBytesAreIgnored();
    void tileMetricsAreReturnedAsStored();
    void usableMetrics_data();
    void usableMetrics();

    void malformedFileIsRefused_data();
    void malformedFileIsRefused();
    void missingFileCannotBeOpened();
    void overlongNameRefusesTheSave_data();
    void overlongNameRefusesTheSave();
    void fullNameFieldIsReadButNotWritten_data();
    void fullNameFieldIsReadButNotWritten();
    void objectLimitRefusesTheSave_data();
    void objectLimitRefusesTheSave();
    void unwritableTargetRefusesTheSave_data();
    void unwritableTargetRefusesTheSave();
    void fullDiskKeepsThePreviousFile_data();
    void fullDiskKeepsThePreviousFile();
    void specialFilesAreRefused_data();
    void specialFilesAreRefused();
    void hugeObjectCountIsRefusedBeforeAllocating();
    void writeLevelDataLeavesTheDocumentAlone();

    void trimmedExtentMatchesTheScans_data();
    void trimmedExtentMatchesTheScans();

private:
    QTemporaryDir m_dir;
    TLevelDocument m_doc;
    QString path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
};

// Runs before each test function. The header is cleared so that fixed sizes and carried bytes from
// an earlier test do not leak into the next. The tile bitmap name is cleared separately because
// Reset keeps it.
void TestLevelFile::init()
{
    QVERIFY(m_dir.isValid());
    m_doc.setHeader(TLevelHeader{});
    m_doc.setTileBitmapFileName(QString());
    m_doc.Reset(16, 16, 4);
}

// A trimmed size is the last non-empty column or row plus one, but at least 2. A fixed size comes
// from the header, clamped to 0..1024: 2000 gives 1024 and -5 gives 0. A fixed width of 10 drops
// column 20, so that cell reads back as 0.
void TestLevelFile::writtenSizes_data()
{
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<int>("fixedWidth");
    QTest::addColumn<int>("fixedHeight");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    QTest::newRow("empty") << Cells{} << Trimmed << Trimmed << 2 << 2;
    QTest::newRow("(5,0)") << Cells{{5, 0, 7}} << Trimmed << Trimmed << 6 << 2;
    QTest::newRow("(0,5)") << Cells{{0, 5, 1}} << Trimmed << Trimmed << 2 << 6;
    QTest::newRow("(1,1)") << Cells{{1, 1, 1}} << Trimmed << Trimmed << 2 << 2;
    QTest::newRow("(1023,1023)") << Cells{{1023, 1023, 1}} << Trimmed << Trimmed << 1024 << 1024;
    QTest::newRow("fixed width 10 hides column 20")
        << Cells{{20, 0, 1}} << 10 << Trimmed << 10 << 2;
    QTest::newRow("fixed width 0") << Cells{{3, 3, 1}} << 0 << Trimmed << 0 << 4;
    // The width test looks at all rows, also those that are not stored.
    QTest::newRow("fixed height 10, cell (300,500)")
        << Cells{{300, 500, 1}} << Trimmed << 10 << 301 << 10;
    QTest::newRow("fixed 1 x 1") << Cells{} << 1 << 1 << 1 << 1;
    QTest::newRow("fixed width 2000 clamps") << Cells{} << 2000 << Trimmed << 1024 << 2;
    QTest::newRow("fixed height -5 clamps") << Cells{} << Trimmed << -5 << 2 << 0;
}

void TestLevelFile::writtenSizes()
{
    QFETCH(Cells, cells);
    QFETCH(int, fixedWidth);
    QFETCH(int, fixedHeight);
    QFETCH(int, width);
    QFETCH(int, height);
    for (const QList<int>& c : cells)
        m_doc.SetCell(c[0], c[1], std::uint8_t(c[2]));
    // The flags follow whether the row fixes each size. A trimmed size is given header value 77,
    // so the written width and height must come from the trim, not the header.
    m_doc.editHeader([&](TLevelHeader& h) { h.FixedWidth = fixedWidth != Trimmed; });
    m_doc.editHeader([&](TLevelHeader& h) { h.FixedHeight = fixedHeight != Trimmed; });
    m_doc.editHeader([&](TLevelHeader& h) { h.Width = fixedWidth != Trimmed ? fixedWidth : 77; });
    m_doc.editHeader(
        [&](TLevelHeader& h) { h.Height = fixedHeight != Trimmed ? fixedHeight : 77; });
    m_doc.AppendObject({1, 2, 3, 4});
    m_doc.setLevelFileName(path("sizes.lev"));
    m_doc.setModified(true);

    // WriteLevel writes to the document's LevelFileName, stores the written sizes and object count
    // in its header, and clears Modified.
    WriteLevel(m_doc, {16, 16, 4});

    QCOMPARE(m_doc.Header().Width, width);
    QCOMPARE(m_doc.Header().Height, height);
    QCOMPARE(m_doc.Header().ObjectCount, 1);
    QVERIFY(!m_doc.Modified());
    const QByteArray bytes = fileBytes(m_doc.LevelFileName());
    // The file is 296 header bytes, then width * height cell bytes, then 16 per object: for the
    // (5,0) row, 296 + 12 + 16 = 324.
    QCOMPARE(bytes.size(), 296 + width * height + 16);
    QCOMPARE(int32At(bytes, 24), width);
    QCOMPARE(int32At(bytes, 28), height);

    TLevelDocument back;
    readInto(back, m_doc.LevelFileName());
    for (const QList<int>& c : cells) {
        // A cell comes back only if it lies inside the stored rectangle; others read 0 because
        // readInto reset the document.
        const bool stored = c[0] < width && c[1] < height;
        QCOMPARE(int(back.Cell(c[0], c[1])), stored ? c[2] : 0);
    }
}

// An empty level with no objects is exactly 300 bytes: the header plus a 2 by 2 block of zero
// cells. Only the metrics, the 2 by 2 size and the two NUL-padded names are non-zero.
void TestLevelFile::emptyLevelBytes()
{
    m_doc.setLevelFileName(path("empty.lev"));
    m_doc.setTileBitmapFileName("t.bmp");
    m_doc.setObjectFileName("o.lbj");
    WriteLevel(m_doc, {32, 8, 5});

    QByteArray expected(300, '\0');
    qToLittleEndian<std::int32_t>(32, expected.data() + 12);
    qToLittleEndian<std::int32_t>(8, expected.data() + 16);
    qToLittleEndian<std::int32_t>(5, expected.data() + 20);
    qToLittleEndian<std::int32_t>(2, expected.data() + 24);
    qToLittleEndian<std::int32_t>(2, expected.data() + 28);
    std::memcpy(expected.data() + 36, "t.bmp", 5);
    std::memcpy(expected.data() + 164, "o.lbj", 5);
    QCOMPARE(fileBytes(m_doc.LevelFileName()), expected);
    // The metrics passed to WriteLevel are also stored in the document's header.
    QCOMPARE(m_doc.Header().TileWidth, 32);
    QCOMPARE(m_doc.Header().TilesPerRow, 5);
}

// Cell (5, 0) gives a 6 by 2 level: 12 cell bytes, row 0 first with tile 7 at its sixth byte, then
// row 1; 296 + 12 = 308.
void TestLevelFile::storedRowsStartAtTheOrigin()
{
    m_doc.SetCell(5, 0, 7);
    m_doc.setLevelFileName(path("row.lev"));
    WriteLevel(m_doc, {16, 16, 4});
    const QByteArray bytes = fileBytes(m_doc.LevelFileName());
    QCOMPARE(bytes.size(), 308);
    QCOMPARE(bytes.mid(296), QByteArray::fromHex("000000000007000000000000"));
}

// The object fields include -1, the int maximum and 1 << 20, and the tile bitmap name is not
// ASCII. Column 1023 forces width 1024 and row 1000 forces height 1001, which gives the size
// checked below.
void TestLevelFile::roundTripKeepsCellsObjectsAndNames()
{
    const TLevelObject a{1, -1, 10, 20}, b{2, 0x7fffffff, -5, 0}, c{-3, 0, 1 << 20, 7};
    for (const TLevelObject& o : {a, b, c})
        m_doc.AppendObject(o);
    m_doc.SetCell(0, 0, 255);
    m_doc.SetCell(1023, 3, 128);
    m_doc.SetCell(17, 1000, 1);
    m_doc.setTileBitmapFileName(QStringLiteral("Плитки/tiles.bmp"));
    m_doc.setObjectFileName("objects.lbj");
    m_doc.setLevelFileName(path("round.lev"));
    WriteLevel(m_doc, {16, 16, 4});
    QCOMPARE(fileBytes(m_doc.LevelFileName()).size(), 296 + 1024 * 1001 + 3 * 16);

    TLevelDocument back;
    back.Reset(16, 16, 4);
    QFile file(m_doc.LevelFileName());
    OpenForReading(file);
    ReadLevel(file, back);
    QCOMPARE(std::memcmp(back.Map().data(), m_doc.Map().data(), TTileMap::ByteCount), 0);
    QCOMPARE(back.ObjectListCount(), 3);
    QVERIFY(back.ObjectAt(0) == a);
    QVERIFY(back.ObjectAt(1) == b);
    QVERIFY(back.ObjectAt(2) == c);
    QCOMPARE(back.TileBitmapFileName(), m_doc.TileBitmapFileName());
    QCOMPARE(back.ObjectFileName(), m_doc.ObjectFileName());
    QCOMPARE(std::memcmp(&back.Header(), &m_doc.Header(), sizeof back.Header()), 0);
    // Reading leaves LevelFileName empty and Modified clear; the caller names the document.
    QVERIFY(back.LevelFileName().isEmpty());
    QVERIFY(!back.Modified());
}

// The fixture stores a 3 by 2 block with metrics 32, 24 and 8. Counting six non-zero bytes in the
// map shows the reader wrote nothing outside that block.
void TestLevelFile::readingFillsOnlyTheStoredCells()
{
    const TTileMetrics metrics = readInto(m_doc, fixture("level_carried_bytes.lev"));
    QCOMPARE(metrics, (TTileMetrics{32, 24, 8}));
    const int expected[2][3] = {{1, 2, 3}, {4, 5, 200}};
    int nonZero = 0;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(int(m_doc.Cell(x, y)), expected[y][x]);
    for (std::size_t i = 0; i < TTileMap::ByteCount; ++i)
        nonZero += m_doc.Map().data()[i] != 0;
    QCOMPARE(nonZero, 6);
    QCOMPARE(m_doc.ObjectListCount(), 2);
    QVERIFY(m_doc.ObjectAt(0) == (TLevelObject{7, -1, 100, -20}));
    QVERIFY(m_doc.ObjectAt(1) == (TLevelObject{-3, 0x12345678, 0, 5}));
    QCOMPARE(m_doc.TileBitmapFileName(), QStringLiteral("tiles.bmp"));
    QCOMPARE(m_doc.ObjectFileName(), QStringLiteral("objects.lbj"));
    QCOMPARE(m_doc.Header().Width, 3);
    QCOMPARE(m_doc.Header().ObjectCount, 2);
}

// Reset keeps header bytes that the file carried. A fresh empty level written after it still holds
// the fixture's bytes 0 to 7 and 10 to 11, its last 4 header bytes, and its tile bitmap field.
void TestLevelFile::carriedBytesSurviveReset()
{
    const QByteArray original = fileBytes(fixture("level_carried_bytes.lev"));
    readInto(m_doc, fixture("level_carried_bytes.lev"));
    m_doc.Reset(16, 16, 4);
    m_doc.setLevelFileName(path("new.lev"));
    WriteLevel(m_doc, {16, 16, 4});
    const QByteArray bytes = fileBytes(m_doc.LevelFileName());
    // 300 bytes is an empty 2 by 2 level with no objects.
    QCOMPARE(bytes.size(), 300);
    QCOMPARE(bytes.left(8), original.left(8));
    QCOMPARE(bytes.mid(10, 2), original.mid(10, 2));
    QCOMPARE(bytes.mid(292, 4), original.mid(292, 4));
    // Reset emptied ObjectFileName: its NUL goes over the first byte, the rest stays.
    QCOMPARE(bytes.at(164), '\0');
    QCOMPARE(bytes.mid(165, 127), original.mid(165, 127));
    QCOMPARE(bytes.mid(36, 128), original.mid(36, 128));
}

// Read, then written with the metrics the read returned, the fixture comes back unchanged to the
// byte.
void TestLevelFile::resaveIsByteForByte()
{
    const TTileMetrics metrics = readInto(m_doc, fixture("level_carried_bytes.lev"));
    m_doc.setLevelFileName(path("resaved.lev"));
    WriteLevel(m_doc, metrics);
    QCOMPARE(fileBytes(m_doc.LevelFileName()), fileBytes(fixture("level_carried_bytes.lev")));
}

// A shorter name overwrites only its own bytes and a NUL. "b.bmp\0" covers the first 6 bytes of
// "a-rather-long-name.bmp" and leaves "er-long-name.bmp" and that name's NUL, 23 bytes in all.
void TestLevelFile::nameFieldsKeepTheirLeftovers()
{
    m_doc.setLevelFileName(path("names.lev"));
    m_doc.setTileBitmapFileName("a-rather-long-name.bmp");
    WriteLevel(m_doc, {16, 16, 4});
    m_doc.setTileBitmapFileName("b.bmp");
    WriteLevel(m_doc, {16, 16, 4});
    const QByteArray field = fileBytes(m_doc.LevelFileName()).mid(36, 128);
    QCOMPARE(field.left(23), QByteArray("b.bmp\0er-long-name.bmp", 23));

    TLevelDocument back;
    readInto(back, m_doc.LevelFileName());
    // The reader stops at the first NUL, so the leftover bytes are not part of the name.
    QCOMPARE(back.TileBitmapFileName(), QStringLiteral("b.bmp"));
}

// Names whose bytes are not valid UTF-8 must be written back exactly as read while they are
// unchanged.
void TestLevelFile::unchangedNamesKeepTheirBytes_data()
{
    QTest::addColumn<QByteArray>("tileBitmap");
    QTest::addColumn<QByteArray>("objects");
    QTest::newRow("Latin-1 catalogue name") << QByteArray("tiles.bmp") << QByteArray("o\xE9.lbj");
    // "D:\Игры\Подземелье\Рисунки\Плитки\плитки_первого_уровня.bmp" in Windows-1251: 59 bytes,
    // 46 of them invalid UTF-8, each decoding to a three-byte replacement character.
    QTest::newRow("Windows-1251 tile bitmap path")
        << QByteArray("D:\\\xC8\xE3\xF0\xFB\\\xCF\xEE\xE4\xE7\xE5\xEC\xE5\xEB\xFC\xE5\\\xD0\xE8\xF1"
                      "\xF3\xED\xEA\xE8\\\xCF\xEB\xE8\xF2\xEA\xE8\\\xEF\xEB\xE8\xF2\xEA\xE8_\xEF"
                      "\xE5\xF0\xE2\xEE\xE3\xEE_\xF3\xF0\xEE\xE2\xED\xFF.bmp")
        << QByteArray("objects.lbj");
    QTest::newRow("127 bytes, the longest that leaves room for the NUL")
        << QByteArray(127, '\x96') << QByteArray("objects.lbj");
}

// The file is built by hand: metrics 16, 16 and 4, a 2 by 2 level, the two names, and stray bytes
// after the catalogue name's NUL.
void TestLevelFile::unchangedNamesKeepTheirBytes()
{
    QFETCH(QByteArray, tileBitmap);
    QFETCH(QByteArray, objects);
    QByteArray original(300, '\0');
    for (const auto& [offset, value] : {std::pair{12, 16}, {16, 16}, {20, 4}, {24, 2}, {28, 2}})
        qToLittleEndian<std::int32_t>(value, original.data() + offset);
    original.replace(36, tileBitmap.size(), tileBitmap);
    original.replace(164, objects.size(), objects);
    // Behind the NUL: the tail of an older name, which is carried as well.
    original.replace(200, 3, "old");
    QCOMPARE(original.size(), 300);
    writeBytes(path("read.lev"), original);

    const TTileMetrics metrics = readInto(m_doc, path("read.lev"));
    m_doc.setLevelFileName(path("resaved.lev"));
    QVERIFY_THROWS_NO_EXCEPTION(WriteLevel(m_doc, metrics));
    // The rewrite keeps the name bytes and the "old" tail at offset 200 alike.
    QCOMPARE(fileBytes(m_doc.LevelFileName()), original);

    // Only a changed name is encoded anew; the other keeps the bytes last written.
    m_doc.setObjectFileName(QStringLiteral("Объекты.lbj"));
    QVERIFY_THROWS_NO_EXCEPTION(WriteLevel(m_doc, metrics));
    const QByteArray bytes = fileBytes(m_doc.LevelFileName());
    const QByteArray encoded = QStringLiteral("Объекты.lbj").toUtf8() + '\0';
    // The changed name is written as UTF-8 followed by a NUL, while the unchanged tile bitmap
    // field keeps all 128 of its original bytes.
    QCOMPARE(bytes.mid(164, encoded.size()), encoded);
    QCOMPARE(bytes.mid(36, 128), original.mid(36, 128));
}

// The fixture has bytes after its last record; the reader ignores them and takes cell (1, 0) as 9.
void TestLevelFile::trailingBytesAreIgnored()
{
    readInto(m_doc, fixture("level_trailing_bytes.lev"));
    QCOMPARE(int(m_doc.Cell(1, 0)), 9);
    QCOMPARE(m_doc.ObjectListCount(), 0);
}

// ReadLevel returns the metrics exactly as stored, even if unusable; UsableMetrics clamps each one
// to 1..4096.
void TestLevelFile::tileMetricsAreReturnedAsStored()
{
    const TTileMetrics metrics = readInto(m_doc, fixture("level_zero_metrics.lev"));
    QCOMPARE(metrics, (TTileMetrics{0, -5, 0}));
    QCOMPARE(UsableMetrics(metrics), (TTileMetrics{1, 1, 1}));
}

// Values below 1 become 1, values above 4096 become 4096, and values in between are kept.
void TestLevelFile::usableMetrics_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("usable");
    QTest::newRow("min int") << int(INT32_MIN) << 1;
    QTest::newRow("-1") << -1 << 1;
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("16") << 16 << 16;
    QTest::newRow("4096") << 4096 << 4096;
    QTest::newRow("4097") << 4097 << 4096;
    QTest::newRow("max int") << int(INT32_MAX) << 4096;
}

// The clamp applies to each field on its own; the other two stay 16.
void TestLevelFile::usableMetrics()
{
    QFETCH(int, stored);
    QFETCH(int, usable);
    QCOMPARE(UsableMetrics({stored, 16, 16}), (TTileMetrics{usable, 16, 16}));
    QCOMPARE(UsableMetrics({16, stored, 16}), (TTileMetrics{16, usable, 16}));
    QCOMPARE(UsableMetrics({16, 16, stored}), (TTileMetrics{16, 16, usable}));
}

// Each fixture breaks one rule, and the message names that rule with the value that broke it.
void TestLevelFile::malformedFileIsRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("fault");
    QTest::newRow("short header") << "level_short_header.lev"
                                  << "it is shorter than a level header (296 bytes)";
    QTest::newRow("width 1025") << "level_width_1025.lev"
                                << "its width 1025 lies outside 0..1024";
    QTest::newRow("height -1") << "level_height_negative.lev"
                               << "its height -1 lies outside 0..1024";
    QTest::newRow("count -1") << "level_count_negative.lev"
                              << "its object count -1 is negative";
    QTest::newRow("count 3 of 1") << "level_count_too_large.lev"
                                  << "it ends before the 3 object records its header announces";
    QTest::newRow("short rows") << "level_short_rows.lev"
                                << "it ends before its 4 rows of 4 cells";
}

// Before the read, the document gets a fixed width, a width of 50 and a tile bitmap name. The
// refused read must leave it as the Reset left it: same header bytes, zero map, no objects, tile
// name kept.
void TestLevelFile::malformedFileIsRefused()
{
    QFETCH(QString, file);
    QFETCH(QString, fault);
    m_doc.editHeader([&](TLevelHeader& h) { h.FixedWidth = 1; });
    m_doc.editHeader([&](TLevelHeader& h) { h.Width = 50; });
    m_doc.setTileBitmapFileName("kept.bmp");
    m_doc.Reset(16, 16, 4);
    const TLevelHeader before = m_doc.Header();

    // Fixture names are ASCII, so toLatin1 gives the path bytes that fixture() expects.
    const QString name = fixture(file.toLatin1().constData());
    QFile level(name);
    OpenForReading(level);
    try {
        ReadLevel(level, m_doc);
        QFAIL("the file was accepted");
    } catch (const EReadError& e) {
        QCOMPARE(e.message(), QStringLiteral("Cannot read level file %1: %2").arg(name, fault));
    }
    QCOMPARE(std::memcmp(&m_doc.Header(), &before, sizeof before), 0);
    QVERIFY(mapIsZero(m_doc));
    QCOMPARE(m_doc.ObjectListCount(), 0);
    QCOMPARE(m_doc.TileBitmapFileName(), QStringLiteral("kept.bmp"));
    QVERIFY(m_doc.ObjectFileName().isEmpty());
}

void TestLevelFile::missingFileCannotBeOpened()
{
    QFile file(path("missing.lev"));
    try {
        OpenForReading(file);
        QFAIL("a missing file was opened");
    } catch (const EFOpenError& e) {
        QCOMPARE(e.message(), "Cannot open file " + path("missing.lev"));
    }
}

// A name field holds at most 127 bytes and a NUL, so 127 passes and 128 is refused. 64 copies of
// U+00E9 are 128 bytes in UTF-8.
void TestLevelFile::overlongNameRefusesTheSave_data()
{
    QTest::addColumn<QString>("tileBitmap");
    QTest::addColumn<QString>("objects");
    QTest::addColumn<bool>("refused");
    QTest::newRow("127 bytes") << QString(127, 'a') << QString(127, 'b') << false;
    QTest::newRow("tile bitmap 128 bytes") << QString(128, 'a') << QString() << true;
    QTest::newRow("catalogue 128 bytes") << QString() << QString(128, 'b') << true;
    // 64 two-byte characters: the limit counts bytes, not characters.
    QTest::newRow("64 x U+00E9") << QString(64, QChar(0xe9)) << QString() << true;
}

void TestLevelFile::overlongNameRefusesTheSave()
{
    QFETCH(QString, tileBitmap);
    QFETCH(QString, objects);
    QFETCH(bool, refused);
    // A first save creates the previous file; a refused save must leave its bytes, the header and
    // the modified flag as they were.
    m_doc.setLevelFileName(path("names.lev"));
    WriteLevel(m_doc, {16, 16, 4});
    const QByteArray previous = fileBytes(m_doc.LevelFileName());
    const TLevelHeader before = m_doc.Header();
    m_doc.setTileBitmapFileName(tileBitmap);
    m_doc.setObjectFileName(objects);
    m_doc.setModified(true);
    if (!refused) {
        WriteLevel(m_doc, {16, 16, 4});
        TLevelDocument back;
        readInto(back, m_doc.LevelFileName());
        QCOMPARE(back.TileBitmapFileName(), tileBitmap);
        QCOMPARE(back.ObjectFileName(), objects);
        return;
    }
    QVERIFY_THROWS_EXCEPTION(EWriteError, WriteLevel(m_doc, {16, 16, 4}));
    QCOMPARE(fileBytes(m_doc.LevelFileName()), previous);
    QCOMPARE(std::memcmp(&m_doc.Header(), &before, sizeof before), 0);
    QVERIFY(m_doc.Modified());
}

void TestLevelFile::fullNameFieldIsReadButNotWritten_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("field");
    QTest::newRow("tile bitmap") << 36 << "tile bitmap";
    QTest::newRow("object catalogue") << 164 << "object catalogue";
}

// A field of 128 bytes without a NUL reads as that name, as the format says; written back it
// would have no NUL, and cut it would name another file: the save is refused, naming the field.
void TestLevelFile::fullNameFieldIsReadButNotWritten()
{
    QFETCH(int, offset);
    QFETCH(QString, field);
    QByteArray original(300, '\0');
    for (const auto& [at, value] : {std::pair{12, 16}, {16, 16}, {20, 4}, {24, 2}, {28, 2}})
        qToLittleEndian<std::int32_t>(value, original.data() + at);
    // LevelNameFieldSize is the 128 the error message reports, so every byte of the field is taken
    // by the name.
    const QByteArray full(LevelNameFieldSize, 'n');
    original.replace(offset, full.size(), full);
    writeBytes(path("full.lev"), original);

    const TTileMetrics metrics = readInto(m_doc, path("full.lev"));
    QCOMPARE(offset == 36 ? m_doc.TileBitmapFileName() : m_doc.ObjectFileName(),
             QString::fromLatin1(full));
    m_doc.setLevelFileName(path("full.lev"));
    // An edit, so the save has something to write other than the bytes it read.
    m_doc.SetCell(1, 1, 4);
    m_doc.setModified(true); // as the edit history marks an edit
    try {
        WriteLevel(m_doc, metrics);
        QFAIL("written");
    } catch (const EWriteError& e) {
        QCOMPARE(e.message(), QStringLiteral("The %1 file name is 128 bytes long; a level file "
                                             "holds at most 127 bytes: ")
                                      .arg(field) +
                                  QString::fromLatin1(full));
    }
    QCOMPARE(fileBytes(path("full.lev")), original);
    QVERIFY(m_doc.Modified());
    // The copy of the level that WriteLevelData makes refuses it too, writing nothing.
    {
        // The copy is never committed, and the block ends it before checking that no file appeared
        // at its path.
        TSafeSaveFile copy(path("copy.lev"));
        QVERIFY_THROWS_EXCEPTION(EWriteError, WriteLevelData(m_doc, metrics, copy));
    }
    QVERIFY(!QFile::exists(path("copy.lev")));
}

void TestLevelFile::objectLimitRefusesTheSave_data()
{
    QTest::addColumn<int>("count");
    // The error message shows the limit is 1048576. Object i is {1, i, i % 1024, i / 1024}, so the
    // last object at the limit, 1048575, is {1, 1048575, 1023, 1023}.
    QTest::newRow("the limit") << MaxLevelObjects;
    QTest::newRow("one more") << MaxLevelObjects + 1;
}

// A level the reader would refuse is never written: the previous file stays.
void TestLevelFile::objectLimitRefusesTheSave()
{
    QFETCH(int, count);
    m_doc.setLevelFileName(path("many.lev"));
    WriteLevel(m_doc, {16, 16, 4});
    const QByteArray previous = fileBytes(m_doc.LevelFileName());
    for (int i = 0; i < count; ++i)
        m_doc.AppendObject({1, i, i % 1024, i / 1024});
    m_doc.setModified(true); // as the edit history marks an edit
    // Only a count above the limit is refused; exactly the limit must save and read back whole.
    const bool refused = count > MaxLevelObjects;
    try {
        WriteLevel(m_doc, {16, 16, 4});
        QVERIFY(!refused);
    } catch (const EWriteError& e) {
        QVERIFY(refused);
        QCOMPARE(e.message(), QStringLiteral("The level holds 1048577 objects; a level file "
                                             "holds at most 1048576"));
    }
    if (refused) {
        QCOMPARE(fileBytes(m_doc.LevelFileName()), previous);
        QVERIFY(m_doc.Modified());
        return;
    }
    TLevelDocument back;
    readInto(back, m_doc.LevelFileName());
    QCOMPARE(back.ObjectListCount(), count);
    QCOMPARE(back.ObjectAt(count - 1), (TLevelObject{1, count - 1, 1023, 1023}));
}

// A read-only existing file, a path in a folder that does not exist, and the folder itself all
// raise EFCreateError before anything in the document changes.
void TestLevelFile::unwritableTargetRefusesTheSave_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("read-only file") << "locked.lev" << true;
    QTest::newRow("missing folder") << "no-such-folder/a.lev" << false;
    QTest::newRow("folder") << "." << false;
}

void TestLevelFile::unwritableTargetRefusesTheSave()
{
    QFETCH(QString, target);
    QFETCH(bool, readOnly);
    const QString fileName = m_dir.filePath(target);
    const QByteArray previous("previous content");
    if (readOnly) {
        writeBytes(fileName, previous);
        // Only read permission is left, so opening the file for writing must fail.
        QVERIFY(QFile::setPermissions(fileName, QFile::ReadOwner | QFile::ReadGroup));
    }
    m_doc.setLevelFileName(fileName);
    m_doc.setModified(true);
    m_doc.SetCell(9, 9, 9);
    const TLevelHeader before = m_doc.Header();
    try {
        WriteLevel(m_doc, {16, 16, 4});
        QFAIL("the save went through");
    } catch (const EFCreateError& e) {
        QCOMPARE(e.message(), "Cannot create file " + fileName);
    }
    QVERIFY(m_doc.Modified());
    QCOMPARE(std::memcmp(&m_doc.Header(), &before, sizeof before), 0);
    if (readOnly)
        QCOMPARE(fileBytes(fileName), previous);
}

void TestLevelFile::fullDiskKeepsThePreviousFile_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("lastColumn");
    // The first write fails; a part of a small level fits (the case a buffered write hid until
    // its final flush); a full level's large block fails after the header went out.
    QTest::newRow("nothing fits") << 0 << 0;
    // Column 8 in the last row makes a level 9 columns wide and 1024 rows high.
    QTest::newRow("one page of 9,408 bytes") << 4096 << 8;
    // Column 1023 in the last row makes the full 1024 by 1024 level.
    QTest::newRow("64 KiB of a full level") << 64 * 1024 << 1023;
}

void TestLevelFile::fullDiskKeepsThePreviousFile()
{
    QFETCH(int, limit);
    QFETCH(int, lastColumn);
    // A separate temporary folder, so the listing below sees only this save's files.
    QTemporaryDir full;
    m_doc.setLevelFileName(full.filePath("full.lev"));
    WriteLevel(m_doc, {16, 16, 4});
    const QByteArray previous = fileBytes(m_doc.LevelFileName());
    // A cell in the last row forces height 1024, so the new file is larger than the previous empty
    // one.
    m_doc.SetCell(lastColumn, 1023, 1);
    m_doc.setModified(true);

    // The lambda turns the outcome into text: the error, whether the document is still modified,
    // and whether the header still has the width of 2 from the earlier save.
    const QByteArray report = runWithFileSizeLimit(rlim_t(limit), [this]() -> QByteArray {
        try {
            WriteLevel(m_doc, {16, 16, 4});
            return "saved";
        } catch (const TError& e) {
            return e.what() + QByteArray(m_doc.Modified() ? " (modified" : " (not modified") +
                   QByteArray(m_doc.Header().Width == 2 ? ", header kept)" : ", header changed)");
        }
    });

    QCOMPARE(report, "Cannot write file " + m_doc.LevelFileName().toUtf8() +
                         ": File too large (modified, header kept)");
    QCOMPARE(fileBytes(m_doc.LevelFileName()), previous);
    // Apart from full.lev, the folder holds no file, hidden ones included.
    QCOMPARE(QDir(full.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"full.lev"});
}

void TestLevelFile::specialFilesAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("folder") << "folder";
    QTest::newRow("link to /dev/zero") << "zero";
}

void TestLevelFile::specialFilesAreRefused()
{
    QFETCH(QString, kind);
    const QString name = path("special.lev");
    // Clears whatever an earlier row left at this path: a file, a FIFO, a link or an empty folder.
    QFile::remove(name);
    QDir().rmdir(name);
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(name));
    else
        QVERIFY(QFile::link("/dev/zero", name));
    const QString refusal = "Cannot open file " + name + ": it is not a regular file";

    // A FIFO without a writer would block an open that waits for one: the test would hang.
    QFile file(name);
    try {
        OpenForReading(file);
        QFAIL("opened");
    } catch (const EFOpenError& e) {
        QCOMPARE(e.message(), refusal);
    }
    // The refused file is left closed.
    QVERIFY(!file.isOpen());
    m_doc.setLevelFileName(name);
    m_doc.setModified(true);
    // For the folder, only the exception type is checked, not its message.
    if (kind == "folder")
        QVERIFY_THROWS_EXCEPTION(EFCreateError, WriteLevel(m_doc, {16, 16, 4}));
    else
        try {
            WriteLevel(m_doc, {16, 16, 4});
            QFAIL("written");
        } catch (const EFCreateError& e) {
            QCOMPARE(e.message(), "Cannot create file " + name + ": it is not a regular file");
        }
    QVERIFY(m_doc.Modified());
    // The special file is still in place and was not replaced by a regular file.
    QCOMPARE(QFileInfo(name).isFile(), false);
}

void TestLevelFile::hugeObjectCountIsRefusedBeforeAllocating()
{
    // A sparse file as long as its header announces: 2^31 - 1 records, 32 GiB, none on disk.
    const QString name = path("huge.lev");
    // The header is all zero except an object count of INT32_MAX; width and height 0 mean no cell
    // bytes.
    QByteArray header(LevelHeaderSize, '\0');
    qToLittleEndian<std::int32_t>(0, header.data() + 24);
    qToLittleEndian<std::int32_t>(0, header.data() + 28);
    qToLittleEndian<std::int32_t>(INT32_MAX, header.data() + 32);
    writeBytes(name, header);
    // The file is extended to the full length the count announces, so a size check alone would
    // pass. The count must be checked against the 1048576 limit before the list is allocated.
    QCOMPARE(::truncate(QFile::encodeName(name).constData(),
                        LevelHeaderSize + qint64(INT32_MAX) * LevelObjectSize),
             0);
    try {
        readInto(m_doc, name);
        QFAIL("the file was accepted");
    } catch (const EReadError& e) {
        QCOMPARE(e.message(), "Cannot read level file " + name +
                                  ": its object count 2147483647 is more than the 1048576 a "
                                  "level may hold");
    }
    QCOMPARE(m_doc.ObjectListCount(), 0);
}

// WriteLevelData writes into the TSafeSaveFile it is given and returns the header it wrote. The
// document keeps its header and modified flag, and no file appears at its own LevelFileName.
void TestLevelFile::writeLevelDataLeavesTheDocumentAlone()
{
    m_doc.setLevelFileName(path("named.lev"));
    m_doc.SetCell(3, 0, 5);
    m_doc.AppendObject({1, 2, 3, 4});
    m_doc.setModified(true);
    const TLevelHeader before = m_doc.Header();
    const QString copy = path("copy.lev");
    TSafeSaveFile file(copy);
    const TLevelHeader written = WriteLevelData(m_doc, {8, 8, 2}, file);
    file.commit();

    QVERIFY(m_doc.Modified());
    QCOMPARE(std::memcmp(&m_doc.Header(), &before, sizeof before), 0);
    QVERIFY(!QFile::exists(m_doc.LevelFileName()));
    // Cell (3, 0) gives a trimmed width of 4, and there is one object.
    QCOMPARE(written.Width, 4);
    QCOMPARE(written.ObjectCount, 1);
    // The same bytes as a save of the document itself.
    WriteLevel(m_doc, {8, 8, 2});
    QCOMPARE(fileBytes(copy), fileBytes(m_doc.LevelFileName()));
}

// Rows put cells at the grid's edges, on either side of index 8, and at a spread generated from a
// fixed seed, so each run uses the same cells.
void TestLevelFile::trimmedExtentMatchesTheScans_data()
{
    QTest::addColumn<Cells>("cells");
    QTest::newRow("empty") << Cells{};
    QTest::newRow("origin") << Cells{{0, 0, 1}};
    QTest::newRow("(2,0)") << Cells{{2, 0, 1}};
    QTest::newRow("(0,2)") << Cells{{0, 2, 1}};
    QTest::newRow("(1023,0)") << Cells{{1023, 0, 255}};
    QTest::newRow("(0,1023)") << Cells{{0, 1023, 128}};
    QTest::newRow("(1023,1023)") << Cells{{1023, 1023, 1}};
    QTest::newRow("word edges") << Cells{{7, 8, 1}, {8, 7, 1}};
    QTest::newRow("(300,500) and (511,3)") << Cells{{300, 500, 1}, {511, 3, 2}};
    Cells scattered;
    std::mt19937 random(1234);
    for (int i = 0; i < 40; ++i)
        scattered.append({int(random() % 1024), int(random() % 700), int(random() % 255 + 1)});
    QTest::newRow("scattered") << scattered;
}

void TestLevelFile::trimmedExtentMatchesTheScans()
{
    QFETCH(Cells, cells);
    for (const QList<int>& c : cells)
        m_doc.SetCell(c[0], c[1], std::uint8_t(c[2]));
    // TrimmedExtent must agree with the column and row scans for every row's cells.
    QCOMPARE(TrimmedExtent(m_doc.Map()), extentByScans(m_doc));
}

// Builds main with a QCoreApplication and no GUI, then runs every slot of TestLevelFile.
QTEST_GUILESS_MAIN(TestLevelFile)
#include "tst_LevelFile.moc"
