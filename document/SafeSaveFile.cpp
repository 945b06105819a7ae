#include "SafeSaveFile.h"

#include "Error.h"

#include <QFileInfo>

static bool refusesWriting(const QFileInfo& target)
{
    if (!target.exists())
        return false;
    // A file without any write bit counts as read-only, also for a super-user who could write
    // it anyway: the user marked it so, and QSaveFile would silently replace it.
    const auto writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return target.isDir() || !target.isWritable() || !(target.permissions() & writeBits);
}

TSafeSaveFile::TSafeSaveFile(const QString& fileName) : m_fileName(fileName), m_file(fileName)
{
    if (fileName.isEmpty() || refusesWriting(QFileInfo(fileName)) ||
        !m_file.open(QIODevice::WriteOnly))
        throw EFCreateError::forFile(fileName);
}

void TSafeSaveFile::write(const void* data, qint64 size)
{
    // A large block behind a small one would otherwise be copied into the file's buffer first;
    // with the buffer written out it goes to the file in one transfer of its own.
    constexpr qint64 LargeBlock = 16 * 1024;
    if (size >= LargeBlock && !m_file.flush())
        failWrite();
    if (m_file.write(static_cast<const char*>(data), size) != size)
        failWrite();
}

void TSafeSaveFile::commit()
{
    if (!m_file.commit())
        failWrite();
}

void TSafeSaveFile::failWrite()
{
    const QString reason = m_file.errorString();
    m_file.cancelWriting();
    throw EWriteError(QStringLiteral("Cannot write file %1: %2").arg(m_fileName, reason));
}
