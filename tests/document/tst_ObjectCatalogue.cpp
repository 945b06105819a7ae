/*
 * Exercises the object catalogue's file format and editing rules with Qt Test. Each slot builds a
 * TObjectCatalogue, changes it with AddOrReplace, appendEntry or setModified, then checks Load and
 * Save against fixture files or files in a temporary folder. Entries are built with SetFieldText
 * and names read back with FieldText, so the field-text rules tested last underlie the name
 * checks. Failure cases check the exact message of the thrown error. They also check that a
 * refused Load still empties the catalogue, while a refused Save leaves the modified flag and the
 * file on disk as they were.
 */
#include "../FullDisk.h"
#include "Error.h"
#include "ObjectCatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <sys/stat.h>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// equal to an empty one.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Joins the folder from the ORDELIN_TEST_DATA build definition with a fixture name; the macro must
// expand to a string literal for this concatenation to compile.
QString fixture(const char* name)
{
    return QStringLiteral(ORDELIN_TEST_DATA "/") + QLatin1String(name);
}

// Sets only Type and Name. Name goes through SetFieldText, so a text longer than the field is cut
// the way the setFieldText rows show.
TObjectInfo entry(const QByteArray& name, std::int32_t type = 0)
{
    TObjectInfo info;
    info.Type = type;
    SetFieldText(info.Name, sizeof info.Name, name);
    return info;
}

// Lists the stored names in catalogue order, each read by FieldText up to its first zero byte or
// the field's end.
QList<QByteArray> names(const TObjectCatalogue& catalogue)
{
    QList<QByteArray> result;
    for (int i = 0; i < catalogue.Count(); ++i)
        result.append(FieldText(catalogue.ObjectAt(i).Name, sizeof catalogue.ObjectAt(i).Name));
    return result;
}

} // namespace

// Tests one catalogue or field-text rule per slot; each _data slot supplies the rows for the slot
// of the same name.
class TestObjectCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void emptyCatalogueIsTwoZeroBytes();
    void loadWithoutNameChangesNothing();
    void loadReadsEntriesInFileOrder_data();
    void loadReadsEntriesInFileOrder();
    void saveIsByteForByte();
    void addOrReplace_data();
    void addOrReplace();
    void findByTypeTakesTheLastEntry();
    void saveClearsModifiedAndLoadKeepsIt();
    void shortFileIsRefused_data();
    void shortFileIsRefused();
    void missingFileLeavesTheCatalogueEmpty();
    void unwritableTargetRefusesTheSave();
    void catalogueStopsAtItsLimit();
    void fullDiskKeepsThePreviousFile_data();
    void fullDiskKeepsThePreviousFile();
    void specialFilesAreRefused();
    void setFieldText_data();
    void setFieldText();
    void fieldTextStopsAtTheField();

private:
    // Created once for the test object and shared by every slot, so each slot writes under a file
    // name of its own.
    QTemporaryDir m_dir;
};

void TestObjectCatalogue::emptyCatalogueIsTwoZeroBytes()
{
    TObjectCatalogue catalogue;
    const QString fileName = m_dir.filePath("empty.lbj");
    // Saving an empty catalogue writes only the count, as two zero bytes.
    catalogue.Save(fileName);
    QCOMPARE(fileBytes(fileName), QByteArray(2, '\0'));
    // The entry added first shows that loading the empty file replaces the contents rather than
    // adding to them.
    catalogue.AddOrReplace(entry("x"), "x");
    catalogue.Load(fileName);
    QCOMPARE(catalogue.Count(), 0);
}

void TestObjectCatalogue::loadWithoutNameChangesNothing()
{
    TObjectCatalogue catalogue;
    catalogue.AddOrReplace(entry("a"), "a");
    // An empty name is ignored: the entry and the modified flag set by AddOrReplace both stay.
    catalogue.Load(QString());
    QCOMPARE(catalogue.Count(), 1);
    QVERIFY(catalogue.Modified());
}

void TestObjectCatalogue::loadReadsEntriesInFileOrder_data()
{
    QTest::addColumn<bool>("modified");
    QTest::newRow("modified before") << true;
    QTest::newRow("unmodified before") << false;
}

void TestObjectCatalogue::loadReadsEntriesInFileOrder()
{
    QFETCH(bool, modified);
    TObjectCatalogue catalogue;
    // The entry added here must be gone after the load, while the flag set next must come through
    // unchanged for either row value.
    catalogue.AddOrReplace(entry("gone"), "gone");
    catalogue.setModified(modified);
    catalogue.Load(fixture("catalogue_two.lbj"));
    QCOMPARE(catalogue.Modified(), modified);
    QCOMPARE(catalogue.Count(), 2);
    // The fixture's entries come back in file order, including a negative Type and a DefaultParam
    // above 16 bits; an unused BitmapFile starts with a zero byte.
    const TObjectInfo& door = catalogue.ObjectAt(0);
    QCOMPARE(door.Type, 5);
    QCOMPARE(door.DefaultParam, -7);
    QCOMPARE(FieldText(door.Name, sizeof door.Name), QByteArray("door"));
    QCOMPARE(int(door.Width), 16);
    QCOMPARE(int(door.Height), 32);
    QCOMPARE(FieldText(door.BitmapFile, sizeof door.BitmapFile), QByteArray("door.bmp"));
    const TObjectInfo& key = catalogue.ObjectAt(1);
    QCOMPARE(key.Type, -2);
    QCOMPARE(key.DefaultParam, 65536);
    QCOMPARE(FieldText(key.Name, sizeof key.Name), QByteArray("key"));
    QCOMPARE(int(key.Width), 255);
    QCOMPARE(key.BitmapFile[0], '\0');
}

void TestObjectCatalogue::saveIsByteForByte()
{
    TObjectCatalogue catalogue;
    catalogue.Load(fixture("catalogue_two.lbj"));
    const QString fileName = m_dir.filePath("two.lbj");
    catalogue.Save(fileName);
    // Loading then saving reproduces the fixture byte for byte, so no field is lost or altered
    // between the two.
    QCOMPARE(fileBytes(fileName), fileBytes(fixture("catalogue_two.lbj")));
}

void TestObjectCatalogue::addOrReplace_data()
{
    QTest::addColumn<QList<QByteArray>>("before");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QList<QByteArray>>("after");
    const QByteArray n32(32, 'n');
    const QByteArray n31(31, 'n');
    QTest::newRow("new name") << QList<QByteArray>{"a"} << QByteArray("b")
                              << QList<QByteArray>{"a", "b"};
    // Replacing removes the old entry and appends the new one, so a replaced name moves to the
    // end.
    QTest::newRow("replaced moves to the end")
        << QList<QByteArray>{"a", "b", "c"} << QByteArray("a") << QList<QByteArray>{"b", "c", "a"};
    // Every entry with the name is removed before the single append, so three entries become two.
    QTest::newRow("every entry of the name goes")
        << QList<QByteArray>{"a", "b", "b"} << QByteArray("b") << QList<QByteArray>{"a", "b"};
    // Names compare byte for byte, so a difference of case makes a new entry.
    QTest::newRow("case counts") << QList<QByteArray>{"Door"} << QByteArray("door")
                                 << QList<QByteArray>{"Door", "door"};
    // A text of 32 characters never equals a stored name of at most 31.
    QTest::newRow("long text appends")
        << QList<QByteArray>{n31} << n32 << QList<QByteArray>{n31, n31};
}

void TestObjectCatalogue::addOrReplace()
{
    QFETCH(QList<QByteArray>, before);
    QFETCH(QByteArray, name);
    QFETCH(QList<QByteArray>, after);
    TObjectCatalogue catalogue;
    // appendEntry adds without checking the name, which is how the rows set up duplicate names.
    for (const QByteArray& n : before)
        catalogue.appendEntry(entry(n));
    // Clearing the flag lets the last check prove that AddOrReplace itself sets it.
    catalogue.setModified(false);
    catalogue.AddOrReplace(entry(name, 99), name);
    QCOMPARE(names(catalogue), after);
    // The new entry, type 99, is always last, whether it replaced one or not.
    QCOMPARE(catalogue.ObjectAt(catalogue.Count() - 1).Type, 99);
    QVERIFY(catalogue.Modified());
}

void TestObjectCatalogue::findByTypeTakesTheLastEntry()
{
    TObjectCatalogue catalogue;
    catalogue.AddOrReplace(entry("first", 5), "first");
    catalogue.AddOrReplace(entry("other", 6), "other");
    catalogue.AddOrReplace(entry("second", 5), "second");
    // Two entries share type 5; the lookup gives the later one at index 2, and an unknown type
    // gives nullptr.
    QCOMPARE(catalogue.FindByType(5), &catalogue.ObjectAt(2));
    QCOMPARE(catalogue.FindByType(6), &catalogue.ObjectAt(1));
    QCOMPARE(catalogue.FindByType(7), nullptr);
}

void TestObjectCatalogue::saveClearsModifiedAndLoadKeepsIt()
{
    TObjectCatalogue catalogue;
    catalogue.AddOrReplace(entry("a", 1), "a");
    const QString fileName = m_dir.filePath("saved.lbj");
    // Save clears the flag set by AddOrReplace, and loading that file leaves it clear with the one
    // entry back.
    catalogue.Save(fileName);
    QVERIFY(!catalogue.Modified());
    catalogue.Load(fileName);
    QVERIFY(!catalogue.Modified());
    QCOMPARE(names(catalogue), QList<QByteArray>{"a"});
}

void TestObjectCatalogue::shortFileIsRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("fault");
    // Each row pairs a truncated fixture with the text that follows the file name in the expected
    // message.
    QTest::newRow("half a record") << "catalogue_short.lbj"
                                   << "it ends after 1 of the 2 descriptions its count announces";
    QTest::newRow("half a count") << "catalogue_count_only.lbj"
                                  << "it is shorter than its count (2 bytes)";
}

void TestObjectCatalogue::shortFileIsRefused()
{
    QFETCH(QString, file);
    QFETCH(QString, fault);
    TObjectCatalogue catalogue;
    catalogue.AddOrReplace(entry("a"), "a");
    // fixture takes a C string, so the row's name is converted to Latin-1 first.
    const QString fileName = fixture(file.toLatin1().constData());
    try {
        catalogue.Load(fileName);
        QFAIL("the file was accepted");
    } catch (const EReadError& e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Cannot read object catalogue %1: %2").arg(fileName, fault));
    }
    // Even a refused file empties the catalogue, while the modified flag from AddOrReplace stays
    // set.
    QCOMPARE(catalogue.Count(), 0);
    QVERIFY(catalogue.Modified());
}

void TestObjectCatalogue::missingFileLeavesTheCatalogueEmpty()
{
    TObjectCatalogue catalogue;
    catalogue.AddOrReplace(entry("a"), "a");
    const QString fileName = m_dir.filePath("missing.lbj");
    try {
        catalogue.Load(fileName);
        QFAIL("a missing file was loaded");
    } catch (const EFOpenError& e) {
        QCOMPARE(e.message(), "Cannot open file " + fileName);
    }
    // The failed open still empties the catalogue.
    QCOMPARE(catalogue.Count(), 0);
}

void TestObjectCatalogue::unwritableTargetRefusesTheSave()
{
    const QString fileName = m_dir.filePath("locked.lbj");
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    // Only the owner may read the file, so the save cannot open it for writing.
    QVERIFY(QFile::setPermissions(fileName, QFile::ReadOwner));
    TObjectCatalogue catalogue;
    catalogue.AddOrReplace(entry("a"), "a");
    try {
        catalogue.Save(fileName);
        QFAIL("the save went through");
    } catch (const EFCreateError& e) {
        QCOMPARE(e.message(), "Cannot create file " + fileName);
    }
    // The refused save keeps the flag set and leaves the old three bytes in place.
    QVERIFY(catalogue.Modified());
    QCOMPARE(fileBytes(fileName), QByteArray("old"));
}

void TestObjectCatalogue::catalogueStopsAtItsLimit()
{
    TObjectCatalogue catalogue;
    for (int i = 0; i < TObjectCatalogue::MaxEntries; ++i)
        catalogue.appendEntry(entry(QByteArray::number(i)));
    catalogue.setModified(false);
    // At the limit a new name cannot be added by either call, and nothing changes, not even the
    // modified flag.
    QVERIFY_THROWS_EXCEPTION(EWriteError, catalogue.AddOrReplace(entry("new"), "new"));
    QVERIFY_THROWS_EXCEPTION(EWriteError, catalogue.appendEntry(entry("new")));
    QCOMPARE(catalogue.Count(), TObjectCatalogue::MaxEntries);
    QVERIFY(!catalogue.Modified());

    // Replacing an existing name still works at the limit, because the old "0" is removed before
    // the new entry is appended last.
    catalogue.AddOrReplace(entry("0", 42), "0");
    QCOMPARE(catalogue.Count(), TObjectCatalogue::MaxEntries);
    const QString fileName = m_dir.filePath("full.lbj");
    catalogue.Save(fileName);
    const QByteArray bytes = fileBytes(fileName);
    // Each entry takes 76 bytes after the two count bytes, and the count of a full catalogue is
    // written as two 0xff bytes.
    QCOMPARE(bytes.size(), 2 + 76 * TObjectCatalogue::MaxEntries);
    QCOMPARE(bytes.left(2), QByteArray("\xff\xff"));
    TObjectCatalogue back;
    back.Load(fileName);
    QCOMPARE(back.Count(), TObjectCatalogue::MaxEntries);
    // Loading the full file gives back every entry, with the replaced one last.
    QCOMPARE(back.ObjectAt(TObjectCatalogue::MaxEntries - 1).Type, 42);
}

void TestObjectCatalogue::fullDiskKeepsThePreviousFile_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("limit");
    // Each row gives the entries added on top of "old" and the file size limit in bytes passed to
    // runWithFileSizeLimit.
    QTest::newRow("nothing fits") << 3 << 0;
    QTest::newRow("a part of a small one") << 100 << 4096;
    QTest::newRow("a part of a full one") << TObjectCatalogue::MaxEntries - 1 << 1024 * 1024;
}

void TestObjectCatalogue::fullDiskKeepsThePreviousFile()
{
    QFETCH(int, entries);
    QFETCH(int, limit);
    // A folder of its own, so the listing at the end sees only this test's files.
    QTemporaryDir full;
    const QString fileName = full.filePath("objects.lbj");
    TObjectCatalogue catalogue;
    catalogue.AddOrReplace(entry("old"), "old");
    // A first save without a limit makes the previous file that the failed save must leave intact.
    catalogue.Save(fileName);
    const QByteArray previous = fileBytes(fileName);
    for (int i = 0; i < entries; ++i)
        catalogue.appendEntry(entry(QByteArray::number(i)));

    // The callback turns the outcome into text, either "saved" or the error text followed by the
    // modified state, and the result is compared after it returns.
    const QByteArray report = runWithFileSizeLimit(rlim_t(limit), [&]() -> QByteArray {
        try {
            catalogue.Save(fileName);
            return "saved";
        } catch (const TError& e) {
            return e.what() + QByteArray(catalogue.Modified() ? " (modified)" : " (not modified)");
        }
    });

    QCOMPARE(report, "Cannot write file " + fileName.toUtf8() + ": File too large (modified)");
    QCOMPARE(fileBytes(fileName), previous);
    // Only objects.lbj remains, hidden files included, so nothing the failed save wrote is left
    // beside it.
    QCOMPARE(QDir(full.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"objects.lbj"});
}

void TestObjectCatalogue::specialFilesAreRefused()
{
    const QString fifo = m_dir.filePath("fifo.lbj");
    // mkfifo makes a named pipe at the path and returns 0 on success.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    TObjectCatalogue catalogue;
    catalogue.AddOrReplace(entry("a"), "a");
    // Without the check, opening a FIFO that nobody writes to never returns.
    try {
        catalogue.Load(fifo);
        QFAIL("a FIFO was loaded");
    } catch (const EFOpenError& e) {
        QCOMPARE(e.message(), "Cannot open file " + fifo + ": it is not a regular file");
    }
    // A refused load still empties the catalogue, so the entry is added again before the save.
    QCOMPARE(catalogue.Count(), 0);
    catalogue.AddOrReplace(entry("a"), "a");
    try {
        catalogue.Save(fifo);
        QFAIL("saved into a FIFO");
    } catch (const EFCreateError& e) {
        QCOMPARE(e.message(), "Cannot create file " + fifo + ": it is not a regular file");
    }
    // The refused save keeps the flag set and leaves the pipe in place instead of a regular file.
    QVERIFY(catalogue.Modified());
    QVERIFY(!QFileInfo(fifo).isFile());
}

void TestObjectCatalogue::setFieldText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("field"); // the whole 8-byte field
    // Each row gives the text and all 8 bytes expected after writing it: at most 7 text bytes,
    // then zeros to the end.
    QTest::newRow("short") << QByteArray("ab") << QByteArray("ab\0\0\0\0\0\0", 8);
    QTest::newRow("empty") << QByteArray() << QByteArray(8, '\0');
    // Seven bytes fill the field with the last byte left for the zero, and ten bytes are cut to
    // seven.
    QTest::newRow("seven") << QByteArray("abcdefg") << QByteArray("abcdefg\0", 8);
    QTest::newRow("cut") << QByteArray("abcdefghij") << QByteArray("abcdefg\0", 8);
    // "abcde" then U+00E9 (two bytes) ends at byte 7: it fits.
    QTest::newRow("two-byte fits")
        << QByteArray("abcde\xc3\xa9") << QByteArray("abcde\xc3\xa9\0", 8);
    // "abcdef" then U+00E9 would need byte 8: the character goes whole.
    QTest::newRow("two-byte cut") << QByteArray("abcdef\xc3\xa9") << QByteArray("abcdef\0\0", 8);
    // A three-byte character after "abcde" would need bytes 6 to 8, so it goes whole and zeros
    // follow "abcde".
    QTest::newRow("three-byte cut")
        << QByteArray("abcde\xe2\x82\xac") << QByteArray("abcde\0\0\0", 8);
}

void TestObjectCatalogue::setFieldText()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, field);
    char bytes[8];
    // Filling the buffer with 'x' first proves that every byte past the text is overwritten with
    // zero.
    std::memset(bytes, 'x', sizeof bytes);
    SetFieldText(bytes, sizeof bytes, text);
    QCOMPARE(QByteArray(bytes, sizeof bytes), field);
}

void TestObjectCatalogue::fieldTextStopsAtTheField()
{
    // With no zero byte, reading stops at the field's size.
    const char full[4] = {'a', 'b', 'c', 'd'};
    QCOMPARE(FieldText(full, sizeof full), QByteArray("abcd"));
    const char leftover[4] = {'a', '\0', 'c', 'd'};
    // Bytes after the first zero are ignored.
    QCOMPARE(FieldText(leftover, sizeof leftover), QByteArray("a"));
}

QTEST_GUILESS_MAIN(TestObjectCatalogue)
#include "tst_ObjectCatalogue.moc"
