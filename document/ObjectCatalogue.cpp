/*
 * Keeps a list of object descriptions and moves it to and from a file: a 16-bit little-endian
 * count, then that many 76-byte records. Each entry is held on the heap and owned by the list.
 * Loading builds the whole list aside and swaps it in. The editing calls check the MaxEntries
 * limit before they change anything and mark the catalogue modified. Save writes through a
 * safe-save file and clears Modified only after the commit.
 */
#include "ObjectCatalogue.h"

#include "Error.h"
#include "RegularFile.h"
#include "SafeSaveFile.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

constexpr int CountSize = 2;
constexpr int RecordSize = sizeof(TObjectInfo);

using RecordBytes = std::uint8_t[RecordSize];

void encodeRecord(const TObjectInfo& info, RecordBytes& out)
{
    // The raw copy carries the text fields and the two size bytes; the two 32-bit fields are then
    // rewritten little-endian, so the file's byte order does not depend on the machine.
    std::memcpy(out, &info, sizeof info);
    qToLittleEndian(info.Type, out + offsetof(TObjectInfo, Type));
    qToLittleEndian(info.DefaultParam, out + offsetof(TObjectInfo, DefaultParam));
}

TObjectInfo decodeRecord(const RecordBytes& in)
{
    TObjectInfo info;
    std::memcpy(&info, in, sizeof info);
    info.Type = qFromLittleEndian<std::int32_t>(in + offsetof(TObjectInfo, Type));
    info.DefaultParam = qFromLittleEndian<std::int32_t>(in + offsetof(TObjectInfo, DefaultParam));
    return info;
}

EWriteError catalogueFull()
{
    return EWriteError(QStringLiteral("The object catalogue is full: a catalogue file holds at "
                                      "most %1 descriptions")
                           .arg(TObjectCatalogue::MaxEntries));
}

} // namespace

QByteArray FieldText(const char* field, std::size_t fieldSize)
{
    return QByteArray(field, qsizetype(qstrnlen(field, fieldSize)));
}

void SetFieldText(char* field, std::size_t fieldSize, const QByteArray& text)
{
    if (fieldSize == 0)
        return;
    // Leaves room for the closing NUL. With fieldSize 4 and text "ab\xc3\xa9" (4 bytes), length
    // starts at 3; byte 3 is a continuation byte, so length drops to 2 and only "ab" is copied.
    std::size_t length = std::min(std::size_t(text.size()), fieldSize - 1);
    // Back up over UTF-8 continuation bytes so that a cut never splits a character.
    if (length < std::size_t(text.size()))
        while (length > 0 && (std::uint8_t(text[qsizetype(length)]) & 0xc0) == 0x80)
            --length;
    std::memcpy(field, text.constData(), length);
    std::memset(field + length, 0, fieldSize - length);
}

void TObjectCatalogue::Load(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    // Cleared before the open, so that an open failure leaves the catalogue empty.
    Clear();
    QFile file(fileName);
    OpenRegularFile(file);
    LoadFrom(file);
}

void TObjectCatalogue::LoadFrom(QFile& file)
{
    Clear();
    auto refuse = [&](const QString& fault) {
        return EReadError(
            QStringLiteral("Cannot read object catalogue %1: %2").arg(ShownFileName(file), fault));
    };
    std::uint8_t countBytes[CountSize];
    if (file.read(reinterpret_cast<char*>(countBytes), CountSize) != CountSize)
        throw refuse(QStringLiteral("it is shorter than its count (2 bytes)"));
    const int count = qFromLittleEndian<std::uint16_t>(countBytes);
    auto shortFile = [&](qint64 complete) {
        return refuse(QStringLiteral("it ends after %1 of the %2 descriptions its count announces")
                          .arg(complete)
                          .arg(count));
    };
    // For a file with a known size the shortage is found up front, and the message counts the
    // whole records present.
    if (!file.isSequential() && file.size() - file.pos() < qint64(count) * RecordSize)
        throw shortFile((file.size() - file.pos()) / RecordSize);

    // Read whole before anything is appended, so a short file leaves no partial entry behind.
    std::vector<std::unique_ptr<TObjectInfo>> entries;
    entries.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        RecordBytes record;
        if (file.read(reinterpret_cast<char*>(record), RecordSize) != RecordSize)
            throw shortFile(i);
        entries.push_back(std::make_unique<TObjectInfo>(decodeRecord(record)));
    }
    // Bytes behind the last announced record are not part of the catalogue and are ignored.
    m_entries = std::move(entries);
}

void TObjectCatalogue::Save(const QString& fileName)
{
    // Checked before the safe-save file is made, so a full catalogue leaves the old file
    // untouched.
    if (Count() > MaxEntries)
        throw catalogueFull();
    TSafeSaveFile file(fileName);
    SaveTo(file);
    file.commit();
    // Reached only when writing and commit both succeed; a throw leaves Modified as it was.
    m_modified = false;
}

void TObjectCatalogue::SaveTo(TSafeSaveFile& file) const
{
    if (Count() > MaxEntries)
        throw catalogueFull();
    std::uint8_t countBytes[CountSize];
    // The cast keeps every count, since the check above bounds it by 65535.
    qToLittleEndian(std::uint16_t(Count()), countBytes);
    file.write(countBytes, CountSize);
    for (const auto& entry : m_entries) {
        RecordBytes record;
        encodeRecord(*entry, record);
        file.write(record, RecordSize);
    }
}

void TObjectCatalogue::Clear()
{
    m_entries.clear();
}

std::vector<TObjectInfo> TObjectCatalogue::entries() const
{
    std::vector<TObjectInfo> values;
    values.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        values.push_back(*entry);
    return values;
}

void TObjectCatalogue::replaceEntries(const std::vector<TObjectInfo>& entries)
{
    m_entries.clear();
    for (const TObjectInfo& entry : entries)
        m_entries.push_back(std::make_unique<TObjectInfo>(entry));
}

bool TObjectCatalogue::sameEntries(const std::vector<TObjectInfo>& entries) const
{
    if (entries.size() != m_entries.size())
        return false;
    // Compares all 76 bytes, including the bytes after a text's NUL, so entries equal in text but
    // not in those bytes differ.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (std::memcmp(&entries[i], m_entries[i].get(), sizeof(TObjectInfo)) != 0)
            return false;
    return true;
}

void TObjectCatalogue::AddOrReplace(const TObjectInfo& record, const QByteArray& nameText)
{
    auto named = [&](const std::unique_ptr<TObjectInfo>& entry) {
        return FieldText(entry->Name, sizeof entry->Name) == nameText;
    };
    // Counts before erasing so that a throw changes nothing. With 65535 entries, one of them of
    // that name, the new count is 65535 - 1 + 1 and the call goes ahead.
    const auto removed = std::count_if(m_entries.begin(), m_entries.end(), named);
    if (Count() - removed + 1 > MaxEntries)
        throw catalogueFull();
    std::erase_if(m_entries, named);
    m_entries.push_back(std::make_unique<TObjectInfo>(record));
    m_modified = true;
}

void TObjectCatalogue::appendEntry(const TObjectInfo& record)
{
    if (Count() >= MaxEntries)
        throw catalogueFull();
    m_entries.push_back(std::make_unique<TObjectInfo>(record));
    m_modified = true;
}

const TObjectInfo* TObjectCatalogue::FindByType(std::int32_t type) const
{
    // Searches from the back, so of several entries with one type the last added is found.
    const auto found = std::find_if(m_entries.rbegin(), m_entries.rend(),
                                    [type](const auto& entry) { return entry->Type == type; });
    return found == m_entries.rend() ? nullptr : found->get();
}
