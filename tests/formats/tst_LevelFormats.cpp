// The level formats' registry, and each format's round trip against what it says it carries.
#include "Error.h"
#include "LevelFormat.h"
#include "ObjectCatalogue.h"
#include "SafeSaveFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cstring>

namespace {

// Every content flag, in the order the round-trip test checks them.
const TLevelContent allContents[] = {TLevelContent::Cells,       TLevelContent::Objects,
                                     TLevelContent::HeaderBytes, TLevelContent::FixedSides,
                                     TLevelContent::TileMetrics, TLevelContent::Names,
                                     TLevelContent::NameFields};

// Names a flag in the round-trip failure message. The final "?" covers a value no case names.
const char* contentName(TLevelContent content)
{
    switch (content) {
    case TLevelContent::Cells:
        return "cells";
    case TLevelContent::Objects:
        return "objects";
    case TLevelContent::HeaderBytes:
        return "header bytes";
    case TLevelContent::FixedSides:
        return "fixed sides";
    case TLevelContent::TileMetrics:
        return "tile metrics";
    case TLevelContent::Names:
        return "names";
    case TLevelContent::NameFields:
        return "name fields";
    }
    return "?";
}

// Writes a 32-bit little-endian int over the four bytes at offset.
void putInt(QByteArray& bytes, int offset, std::int32_t value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

// Overwrites in place with a span of the same length, so the header keeps its size.
void putField(QByteArray& header, int offset, const QByteArray& field)
{
    header.replace(offset, field.size(), field);
}

// A level file with every kind of content a level has, each unlike what a new level holds: a
// fixed width and a height that follows the cells, header bytes, tile metrics no view can use,
// a tile bitmap name with bytes behind its end, a catalogue name that is not UTF-8, cells from 0
// to 255 and objects at 32-bit extremes.
QByteArray richLevelFile()
{
    constexpr int width = 5;
    constexpr int height = 3;
    // A zeroed header of LevelHeaderSize bytes. Every field below is written at a fixed offset
    // into it.
    QByteArray bytes(LevelHeaderSize, '\0');
    putField(bytes, 0, QByteArray::fromHex("0102030405060708"));
    bytes[8] = 1; // fixed width
    bytes[9] = 0; // height from the cells
    putField(bytes, 10, QByteArray::fromHex("a0b1"));
    // The tile metrics are the three ints at 12, 16 and 20, the 12 bytes the TileMetrics check
    // compares. Width and height follow at 24 and 28.
    putInt(bytes, 12, 0);
    putInt(bytes, 16, -5);
    putInt(bytes, 20, 5000);
    putInt(bytes, 24, width);
    putInt(bytes, 28, height);
    // 3 equals the number of objects appended below.
    putInt(bytes, 32, 3);
    // The names are fixed fields at 36 and 164, LevelNameFieldSize apart, with 292 just past the
    // second. The bytes after the zero are compared only by the NameFields check.
    putField(bytes, 36, QByteArray("tiles.bmp\0left", 14));
    // Also carries a byte after its terminating zero, for the same NameFields check.
    putField(bytes, 164, QByteArray("\xcf\xeb\xe8\xf2\xea\xe8.lbj\0\xff", 12));
    putField(bytes, 292, QByteArray::fromHex("deadbeef"));
    // Row-major cells, width per row, appended directly after the header.
    const std::uint8_t cells[height][width] = {
        {0, 1, 2, 3, 255}, {254, 0, 0, 7, 0}, {9, 9, 0, 0, 1}};
    bytes.append(reinterpret_cast<const char*>(cells), sizeof cells);
    // Each object is four little-endian int32s. INT_MIN is written as -2147483647 - 1 because the
    // literal 2147483648 does not fit an int.
    const std::int32_t objects[3][4] = {{1, -5, 16, 8},
                                        {20, 2147483647, -4, 40},
                                        {-7, -2147483647 - 1, 2147483647, -2147483647 - 1}};
    for (const auto& object : objects)
        for (std::int32_t value : object) {
            QByteArray field(4, '\0');
            qToLittleEndian(value, field.data());
            bytes.append(field);
        }
    return bytes;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only when every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Returns null when no registered format has that name.
const TLevelFormat* formatNamed(const QString& name)
{
    for (const TLevelFormat* format : LevelFormats())
        if (format->name() == name)
            return format;
    return nullptr;
}

// The level as a save stores it.
QByteArray savedBytes(const TLevelDocument& doc, const TTileMetrics& metrics, const QString& path)
{
    // The native format with an empty context serves as the common byte form for comparing levels
    // read through any format.
    NativeLevelFormat().write(doc, metrics, TFileName::fromText(path), {});
    return fileBytes(path);
}

} // namespace

class TestLevelFormats : public QObject
{
    Q_OBJECT

private slots:
    void registryListsTheNativeFormatFirst();
    void formatForFileName_data();
    void formatForFileName();
    void roundTripKeepsWhatItCarries_data();
    void roundTripKeepsWhatItCarries();
    void editedLevelIsWrittenAsSaved_data();
    void editedLevelIsWrittenAsSaved();
    void objectSizesComeFromTheCatalogue_data();
    void objectSizesComeFromTheCatalogue();
    void unreadableFilesAreRefused_data();
    void unreadableFilesAreRefused();

private:
    // One temporary directory shared by every slot. Rows reuse file names, so each write replaces
    // the last row's file.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The directory plus a null catalogue.
    TLevelFileContext context() const { return {m_dir.path(), nullptr}; }
};

void TestLevelFormats::registryListsTheNativeFormatFirst()
{
    QStringList names;
    QStringList extensions;
    // Every registered format must both read and write. The name and extension lists also fix the
    // registry's order.
    for (const TLevelFormat* format : LevelFormats()) {
        names.append(format->name());
        extensions += format->extensions();
        QVERIFY(format->canRead());
        QVERIFY(format->canWrite());
    }
    QCOMPARE(names, (QStringList{"Ordelin level", "Tiled map", "JSON level"}));
    QCOMPARE(extensions, (QStringList{"lev", "tmx", "json"}));
    QCOMPARE(LevelFormats().front(), &NativeLevelFormat());
    QCOMPARE(TmxLevelFormat().fileFilter(), "Tiled map (*.tmx)");
}

// Matching ignores case and looks only at the suffix after the last dot of the last path part. A
// folder's extension never counts.
void TestLevelFormats::formatForFileName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("format");
    QTest::newRow("level") << "level.lev"
                           << "Ordelin level";
    QTest::newRow("upper case") << "/x/LEVEL.LEV"
                                << "Ordelin level";
    QTest::newRow("mixed case map") << "map.TmX"
                                    << "Tiled map";
    QTest::newRow("json") << "a.b.json"
                          << "JSON level";
    QTest::newRow("folder with another extension") << "maps.json/level.tmx"
                                                   << "Tiled map";
    QTest::newRow("only an extension") << "/x/.lev"
                                       << "Ordelin level";
    QTest::newRow("catalogue") << "objects.lbj"
                               << "";
    QTest::newRow("no extension") << "tmx"
                                  << "";
    QTest::newRow("extension of a folder only") << "maps.tmx/level"
                                                << "";
    QTest::newRow("a backup") << "level.lev.bak"
                              << "";
    QTest::newRow("ends in a dot") << "level."
                                   << "";
    // The long s folds to s only under full Unicode case folding, and the expected result is no
    // match.
    QTest::newRow("letter folding to s") << "level.j\u017Fon"
                                         << "";
    QTest::newRow("extension longer") << "level.levx"
                                      << "";
}

void TestLevelFormats::formatForFileName()
{
    QFETCH(QString, fileName);
    QFETCH(QString, format);
    const TLevelFormat* found = LevelFormatFor(fileName);
    // An empty expected name stands for no format.
    QCOMPARE(found ? found->name() : QString(), format);
}

void TestLevelFormats::roundTripKeepsWhatItCarries_data()
{
    QTest::addColumn<QString>("format");
    // One row per registered format, named after it.
    for (const TLevelFormat* format : LevelFormats())
        QTest::newRow(qPrintable(format->name())) << format->name();
}

// The rich file is read natively, written by the tested format and read back. Both levels are then
// saved natively and compared per content flag.
void TestLevelFormats::roundTripKeepsWhatItCarries()
{
    QFETCH(QString, format);
    const TLevelFormat* tested = formatNamed(format);
    QVERIFY(tested);
    const QString source = path("rich.lev");
    QVERIFY(writeFileBytes(source, richLevelFile()));
    TLevelDocument before;
    const TTileMetrics metricsBefore =
        NativeLevelFormat().read(TFileName::fromText(source), context(), before);
    QCOMPARE(before.ObjectListCount(), 3);

    const QString written = path("written." + tested->extensions().first());
    tested->write(before, metricsBefore, TFileName::fromText(written), context());
    TLevelDocument after;
    // Marked modified beforehand, so that the next check shows read clearing the flag.
    after.setModified(true);
    const TTileMetrics metricsAfter = tested->read(TFileName::fromText(written), context(), after);
    QVERIFY(!after.Modified());
    QVERIFY(after.LevelFileName().isEmpty());

    // Compared as the level file stores each of them.
    const QByteArray saved = savedBytes(before, metricsBefore, path("before-saved.lev"));
    const QByteArray savedAfter = savedBytes(after, metricsAfter, path("after-saved.lev"));
    // A native save reproduces the rich file's size, so the offsets compared below line up.
    QCOMPARE(saved.size(), richLevelFile().size());
    auto sameBytes = [&](int offset, int size) {
        return saved.mid(offset, size) == savedAfter.mid(offset, size);
    };
    // Compares names only up to the first zero, so bytes after the terminator are ignored here.
    auto sameName = [&](int offset) {
        const QByteArray a = saved.mid(offset, LevelNameFieldSize);
        const QByteArray b = savedAfter.mid(offset, LevelNameFieldSize);
        return a.left(a.indexOf('\0')) == b.left(b.indexOf('\0'));
    };
    const TLevelHeader& h = after.Header();
    // Kept must equal carries() for every flag, so a format can neither lose what it claims nor
    // keep what it does not claim.
    for (TLevelContent content : allContents) {
        bool kept = false;
        switch (content) {
        case TLevelContent::Cells:
            kept = std::memcmp(before.Map().data(), after.Map().data(), TTileMap::ByteCount) == 0;
            break;
        case TLevelContent::Objects:
            kept = before.ObjectListCount() == after.ObjectListCount();
            for (int i = 0; kept && i < before.ObjectListCount(); ++i)
                kept = before.ObjectAt(i) == after.ObjectAt(i);
            break;
        case TLevelContent::HeaderBytes:
            // The header bytes are the spans at 0, 10 and 292 that no other flag covers.
            kept = sameBytes(0, 8) && sameBytes(10, 2) && sameBytes(292, 4);
            break;
        case TLevelContent::FixedSides:
            kept = sameBytes(8, 2) && h.FixedWidth && h.Width == before.Header().Width;
            break;
        case TLevelContent::TileMetrics:
            kept = metricsAfter == metricsBefore && sameBytes(12, 12);
            break;
        case TLevelContent::Names:
            kept = after.TileBitmapFileName() == before.TileBitmapFileName() &&
                   after.ObjectFileName() == before.ObjectFileName() && sameName(36) &&
                   sameName(164);
            break;
        case TLevelContent::NameFields:
            // Covers both name fields whole, including the bytes after each terminator.
            kept = sameBytes(36, 2 * LevelNameFieldSize);
            break;
        }
        // Every content of the level differs from a new level's, so a lost one shows.
        QVERIFY2(
            kept == tested->carries().testFlag(content),
            qPrintable(QStringLiteral("%1 %2").arg(contentName(content), kept ? "kept" : "lost")));
    }
    // A format that carries everything gives back the very level file.
    if (tested->carries() ==
        TLevelContents(TLevelContent::Cells | TLevelContent::Objects | TLevelContent::HeaderBytes |
                       TLevelContent::FixedSides | TLevelContent::TileMetrics |
                       TLevelContent::Names | TLevelContent::NameFields))
        QCOMPARE(savedAfter, saved);
}

void TestLevelFormats::editedLevelIsWrittenAsSaved_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("sidesAsSaved");
    QTest::addColumn<bool>("cellKept");
    // With sidesAsSaved the written level takes its height from the cells, so an edit below the
    // stored rows survives. Otherwise the header's 3 rows cut it off. The native format keeps the
    // cell either way.
    QTest::newRow("level file") << "Ordelin level" << false << true;
    QTest::newRow("map, as the header holds") << "Tiled map" << false << false;
    QTest::newRow("map, as saved") << "Tiled map" << true << true;
    QTest::newRow("JSON, as the header holds") << "JSON level" << false << false;
    QTest::newRow("JSON, as saved") << "JSON level" << true << true;
}

void TestLevelFormats::editedLevelIsWrittenAsSaved()
{
    QFETCH(QString, format);
    QFETCH(bool, sidesAsSaved);
    QFETCH(bool, cellKept);
    const TLevelFormat* tested = formatNamed(format);
    QVERIFY(tested);
    const QString source = path("edited.lev");
    QVERIFY(writeFileBytes(source, richLevelFile()));
    TLevelDocument doc;
    // Read with a default context, unlike the round-trip test.
    const TTileMetrics metrics = NativeLevelFormat().read(TFileName::fromText(source), {}, doc);
    // Below the stored height of 3 rows, which the header keeps until the next save.
    doc.SetCell(4, 9, 77);
    const QString written = path("edited." + tested->extensions().first());
    TLevelFileContext context = this->context();
    // Set only for the write; the read back uses the plain context.
    context.sidesAsSaved = sidesAsSaved;
    tested->write(doc, metrics, TFileName::fromText(written), context);
    TLevelDocument back;
    tested->read(TFileName::fromText(written), this->context(), back);
    // Kept, the height becomes 10, one past row 9. Otherwise it stays 3 and the cell reads back as
    // 0. The fixed width stays 5 in both cases.
    QCOMPARE(back.Cell(4, 9), cellKept ? 77 : 0);
    QCOMPARE(back.Header().Height, cellKept ? 10 : 3);
    QCOMPARE(back.Header().Width, 5);
}

// One row per registered format, as in the round-trip test.
void TestLevelFormats::objectSizesComeFromTheCatalogue_data()
{
    roundTripKeepsWhatItCarries_data();
}

void TestLevelFormats::objectSizesComeFromTheCatalogue()
{
    QFETCH(QString, format);
    const TLevelFormat* tested = formatNamed(format);
    QVERIFY(tested);
    TLevelDocument doc;
    // Type 20 matches the catalogue entry below, so a format that shows sizes can take them from
    // it.
    doc.AppendObject({20, 0, 3, 4});
    TObjectCatalogue catalogue;
    TObjectInfo info;
    info.Type = 20;
    info.Width = 77;
    info.Height = 55;
    SetFieldText(info.Name, sizeof info.Name, "Zebra");
    catalogue.appendEntry(info);
    const QString written = path("sizes." + tested->extensions().first());
    // The context passes the catalogue. Empty metrics are enough, since only the object output is
    // checked.
    tested->write(doc, {}, TFileName::fromText(written), {m_dir.path(), &catalogue});
    const QByteArray text = fileBytes(written);
    QVERIFY(!text.isEmpty());
    // The name and the quoted sizes appear exactly when the format reports showsObjectSizes.
    QCOMPARE(text.contains("Zebra") && text.contains("\"77\"") && text.contains("\"55\""),
             tested->showsObjectSizes());
}

void TestLevelFormats::unreadableFilesAreRefused_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    // %1 is replaced by the full path. The JSON parse row checks only a prefix, since what follows
    // is the parser's own text.
    QTest::newRow("level, missing") << "missing.lev" << QByteArray() << "Cannot open file %1";
    QTest::newRow("level, short") << "short.lev" << QByteArray(10, '\0')
                                  << "Cannot read level file %1: it is shorter than a level header";
    QTest::newRow("map, missing") << "missing.tmx" << QByteArray() << "Cannot open file %1";
    QTest::newRow("map, not a map")
        << "other.tmx" << QByteArray("<level/>") << "Cannot import map %1: it is not a TMX map";
    QTest::newRow("json, missing") << "missing.json" << QByteArray() << "Cannot open file %1";
    QTest::newRow("json, not json") << "bad.json" << QByteArray("{") << "%1 is not valid JSON: ";
    QTest::newRow("json, off the schema")
        << "schema.json" << QByteArray(R"({"header": {"width": "wide"}})")
        << "%1 does not fit the schema: header.width: expected an integer";
}

void TestLevelFormats::unreadableFilesAreRefused()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QString file = path(fileName);
    // Rows with no content never create their file, and no other row uses those names.
    if (!content.isEmpty())
        QVERIFY(writeFileBytes(file, content));
    // The format is chosen from the name, so each extension's reader is the one tested.
    const TLevelFormat* format = LevelFormatFor(fileName);
    QVERIFY(format);
    TLevelDocument doc;
    // A marker cell that shows whether a failed read touched the level.
    doc.SetCell(3, 3, 9);
    try {
        format->read(TFileName::fromText(file), context(), doc);
        QFAIL("read a file that holds no level");
    } catch (const TError& e) {
        QVERIFY2(e.message().startsWith(message.arg(file)), e.what());
        // Only rows without a file may throw EFOpenError, and they must.
        QCOMPARE(content.isEmpty(), dynamic_cast<const EFOpenError*>(&e) != nullptr);
    }
    // A file that cannot be opened leaves the level as it was.
    if (content.isEmpty())
        QCOMPARE(doc.Cell(3, 3), 9);
}

QTEST_GUILESS_MAIN(TestLevelFormats)
#include "tst_LevelFormats.moc"
