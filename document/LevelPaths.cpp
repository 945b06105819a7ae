#include "LevelPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

// Whatever the name is (a file, a folder, a FIFO), it is there: the loaders tell the rest.
bool exists(const QString& name)
{
    struct stat st;
    return ::stat(QFile::encodeName(name).constData(), &st) == 0;
}

} // namespace

QString LevelFolder(const QString& levelFileName)
{
    if (levelFileName.isEmpty())
        return QString();
    return QFileInfo(levelFileName).absolutePath();
}

QString ResolveLevelPath(const QString& storedName, const QString& levelFileName)
{
    if (storedName.isEmpty() || QDir::isAbsolutePath(storedName) || levelFileName.isEmpty() ||
        exists(storedName))
        return storedName;
    const QString beside = QDir(LevelFolder(levelFileName)).filePath(storedName);
    return exists(beside) ? beside : storedName;
}
