/*
 * Works out the level file's folder and, for a name the level stores, whether to read it as given
 * or from that folder.
 */
#include "LevelPaths.h"

#include "FileNames.h"

#include <QDir>

QString LevelFolder(const QString& levelFileName)
{
    if (levelFileName.isEmpty())
        return QString();
    const QString absolute = AbsoluteFileName(levelFileName);
    const qsizetype slash = absolute.lastIndexOf(QLatin1Char('/'));
    // A slash at index 0, as in "/a.lvl", means the root folder.
    return slash <= 0 ? QStringLiteral("/") : absolute.left(slash);
}

QString ResolveLevelPath(const QString& storedName, const QString& levelFileName)
{
    if (storedName.isEmpty() || QDir::isAbsolutePath(storedName) || levelFileName.isEmpty() ||
        FileNameExists(storedName))
        return storedName;
    const QString beside = QDir(LevelFolder(levelFileName)).filePath(storedName);
    return FileNameExists(beside) ? beside : storedName;
}
