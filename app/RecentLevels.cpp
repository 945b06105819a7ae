/*
 * Keeps the recent-levels list in memory and mirrors it into the settings file. The constructor
 * reads File1 to File8 once. add and remove change the list and then call store, which writes back
 * only the keys whose value differs.
 */
#include "RecentLevels.h"

#include "FileNames.h"
#include "IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString Section = QStringLiteral("Recent");

QString keyFor(int index)
{
    // Keys count from 1: index 0 is File1 and index 7 is File8.
    return QStringLiteral("File%1").arg(index + 1);
}

QString absoluteName(const QString& fileName)
{
    return AbsoluteFileName(fileName);
}

} // namespace

TRecentLevels::TRecentLevels(const QString& iniPath) : m_iniPath(iniPath)
{
    const IniFile ini(m_iniPath);
    for (int i = 0; i < Limit; ++i) {
        const QString name = ini.readString(Section, keyFor(i), QString());
        // Names are compared as read, so a repeated name keeps only its first, newer position.
        if (!name.isEmpty() && !m_files.contains(name))
            m_files.append(name);
    }
}

void TRecentLevels::add(const QString& fileName)
{
    const QString name = absoluteName(fileName);
    // Removing every copy before prepending keeps each name once: adding the name at index 3 moves
    // it to index 0.
    m_files.removeAll(name);
    m_files.prepend(name);
    while (m_files.size() > Limit)
        m_files.removeLast();
    store();
}

void TRecentLevels::remove(const QString& fileName)
{
    if (m_files.removeAll(absoluteName(fileName)) > 0)
        store();
}

void TRecentLevels::store()
{
    IniFile ini(m_iniPath);
    // Each write rewrites the file: only the keys that change are written.
    for (int i = 0; i < Limit; ++i) {
        const QString wanted = i < m_files.size() ? m_files.at(i) : QString();
        if (ini.readString(Section, keyFor(i), QString()) != wanted)
            ini.writeString(Section, keyFor(i), wanted);
    }
}
