#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class QFile;
class TSafeSaveFile;

// One object description, laid out exactly as a record of a catalogue file.
// Name and BitmapFile are 8-bit text, NUL-terminated within their fields.
struct TObjectInfo
{
    std::int32_t Type = 0;
    std::int32_t DefaultParam = 0;
    char Name[32] = {};
    std::uint8_t Width = 0;
    std::uint8_t Height = 0;
    char BitmapFile[34] = {};
};

static_assert(sizeof(TObjectInfo) == 76);
static_assert(offsetof(TObjectInfo, Type) == 0);
static_assert(offsetof(TObjectInfo, DefaultParam) == 4);
static_assert(offsetof(TObjectInfo, Name) == 8);
static_assert(offsetof(TObjectInfo, Width) == 40);
static_assert(offsetof(TObjectInfo, Height) == 41);
static_assert(offsetof(TObjectInfo, BitmapFile) == 42);

// Text of a fixed field up to its first NUL, never beyond the field.
QByteArray FieldText(const char* field, std::size_t fieldSize);
// Copies at most fieldSize - 1 bytes of text (never cutting a UTF-8 character in two),
// then a NUL, and zeroes the rest of the field.
void SetFieldText(char* field, std::size_t fieldSize, const QByteArray& text);

class TObjectCatalogue
{
public:
    // The count in a catalogue file has 16 bits.
    static constexpr int MaxEntries = 65535;

    // Set by the editing operations, cleared by Save; the file commands set it either way.
    bool Modified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    // Replaces the entries with those of the file; an empty name does nothing.
    // Throws EFOpenError when the file cannot be opened and EReadError when it is shorter than
    // its count announces; in both cases the catalogue is left empty.
    void Load(const QString& fileName);
    // Load's reading, from a file opened for reading; Modified is left alone.
    void LoadFrom(QFile& file);
    // Throws EFCreateError, or EWriteError for a short write or more than MaxEntries entries;
    // the previous file is then left intact and Modified keeps its value.
    void Save(const QString& fileName);
    // Save's writing into a safe-save file that the caller commits; Modified is left alone.
    void SaveTo(TSafeSaveFile& file) const;
    void Clear();
    // Removes every entry whose Name equals nameText byte for byte, appends record, sets Modified.
    // Throws EWriteError, changing nothing, when the catalogue would grow past MaxEntries.
    void AddOrReplace(const TObjectInfo& record, const QByteArray& nameText);
    // Appends record as it stands, keeping any entry of the same name (a catalogue rebuilt from
    // another source), and sets Modified. Throws EWriteError, changing nothing, when the catalogue
    // is full.
    void appendEntry(const TObjectInfo& record);
    const TObjectInfo* FindByType(std::int32_t type) const;
    int Count() const { return int(m_entries.size()); }
    const TObjectInfo& ObjectAt(int index) const { return *m_entries.at(std::size_t(index)); }

    // The entries as values, and the reverse: the catalogue as an edit step recorded it.
    std::vector<TObjectInfo> entries() const;
    void replaceEntries(const std::vector<TObjectInfo>& entries);

    bool sameEntries(const std::vector<TObjectInfo>& entries) const;

private:
    std::vector<std::unique_ptr<TObjectInfo>> m_entries;
    bool m_modified = false;
};
