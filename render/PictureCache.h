#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <cstdint>
#include <exception>

// Decoded object pictures keyed by file name. A file is looked at (size and modification time)
// at most once per pass and decoded again only when it changed. A file that cannot be read is
// remembered as failing in the state it was found in: it fails again without being read until
// it changes.
class TPictureCache
{
public:
    // Starts a new pass: the next request of each file looks at the file again.
    void beginPass() { ++m_pass; }
    std::uint64_t pass() const { return m_pass; }

    // The picture in Format_RGB32; throws as LoadBitmapFile does. freshFailure, when given, is
    // set to whether a failure is news: the file's first failure in its present state.
    QImage picture(const QString& fileName, bool* freshFailure = nullptr);

    int decodeCount() const { return m_decodes; }
    void clear() { m_entries.clear(); }

private:
    // What one stat call tells of a file: enough to see that it changed, appeared or went.
    struct FileState
    {
        bool exists = false;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        bool operator==(const FileState&) const = default;
    };
    static FileState stateOf(const QString& fileName);

    struct Entry
    {
        QImage image;
        std::exception_ptr failure; // set when the file could not be read
        FileState file;
        std::uint64_t checkedPass = 0;
    };

    QHash<QString, Entry> m_entries;
    std::uint64_t m_pass = 1;
    int m_decodes = 0;
};
