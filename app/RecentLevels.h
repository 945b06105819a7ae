#pragma once

#include <QString>
#include <QStringList>

// The last levels opened or saved, newest first, as absolute paths. They are kept in the
// settings file's section "Recent" as File1 ... File8, written whenever the list changes.
class TRecentLevels
{
public:
    static constexpr int Limit = 8;

    // Reads the list from the settings file at iniPath; empty and repeated entries are skipped.
    explicit TRecentLevels(const QString& iniPath);

    const QStringList& files() const { return m_files; }

    // Puts the file at the top (moving it there when it is already listed) and stores the list.
    void add(const QString& fileName);
    // Takes the file off the list and stores it.
    void remove(const QString& fileName);

private:
    // Writes File1 ... FileN, and empties the keys past the list's end that still hold a name.
    // Throws the settings file's write error; the list in memory stays as changed.
    void store();

    QString m_iniPath;
    QStringList m_files;
};
