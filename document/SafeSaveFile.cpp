#include "SafeSaveFile.h"

#include "FileNames.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Small writes gather here; the level writer's rows and records are far smaller.
constexpr qsizetype BufferSize = 64 * 1024;

QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A file without any write bit counts as read-only, also for a super-user who could write it
// anyway: the user marked it so, and a save would silently replace it.
bool isReadOnly(const QByteArray& name, const struct stat& info)
{
    return ::access(name.constData(), W_OK) != 0 || (info.st_mode & 0222) == 0;
}

// A symbolic link is kept: the save replaces the file it points at.
QByteArray resolvedTarget(const QByteArray& name)
{
    struct stat link;
    if (::lstat(name.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
        return name;
    char resolved[PATH_MAX];
    return ::realpath(name.constData(), resolved) ? QByteArray(resolved) : name;
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

ESaveError::ESaveError(const QString& fileName, const QString& reason)
    : EWriteError(QStringLiteral("Cannot write file %1: %2").arg(fileName, reason)),
      m_reason(reason)
{
}

TSafeSaveFile::TSafeSaveFile(const QString& fileName)
    : TSafeSaveFile(FileNameBytes(fileName), fileName)
{
}

TSafeSaveFile::TSafeSaveFile(const QByteArray& nativeName, const QString& shownName)
    : m_shownName(shownName)
{
    if (nativeName.isEmpty())
        throw EFCreateError::forFile(shownName);
    m_target = resolvedTarget(nativeName);
    struct stat existing;
    const bool exists = ::stat(m_target.constData(), &existing) == 0;
    if (exists && !S_ISDIR(existing.st_mode) && !S_ISREG(existing.st_mode))
        throw EFCreateError(
            QStringLiteral("Cannot create file %1: it is not a regular file").arg(shownName));
    if (exists && (S_ISDIR(existing.st_mode) || isReadOnly(m_target, existing)))
        throw EFCreateError::forFile(shownName);

    m_temporary = m_target + ".XXXXXX";
    m_fd = ::mkostemp(m_temporary.data(), O_CLOEXEC);
    if (m_fd < 0)
        throw EFCreateError::forFile(shownName);
    // The new file gets the old one's permissions, or those a newly created file would get.
    const mode_t mode = exists ? existing.st_mode & 07777 : 0666 & ~currentUmask();
    if (::fchmod(m_fd, mode) != 0) {
        discard();
        throw EFCreateError::forFile(shownName);
    }
    m_buffer.reserve(BufferSize);
}

TSafeSaveFile::~TSafeSaveFile()
{
    discard();
}

void TSafeSaveFile::write(const void* data, qint64 size)
{
    const char* bytes = static_cast<const char*>(data);
    if (m_buffer.size() + size <= BufferSize) {
        m_buffer.append(bytes, qsizetype(size));
        return;
    }
    writeOut(m_buffer.constData(), m_buffer.size());
    m_buffer.clear();
    // A large block goes to the file in a transfer of its own rather than through the buffer.
    if (size >= BufferSize)
        writeOut(bytes, size);
    else
        m_buffer.append(bytes, qsizetype(size));
}

void TSafeSaveFile::commit()
{
    writeOut(m_buffer.constData(), m_buffer.size());
    m_buffer.clear();
    if (::fsync(m_fd) != 0)
        fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    // Some file systems report a failed write only when the file is closed.
    if (::close(fd) != 0)
        fail(errno);
    if (::rename(m_temporary.constData(), m_target.constData()) != 0)
        fail(errno);
    m_temporary.clear();
}

void TSafeSaveFile::writeOut(const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, std::size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            fail(errno);
        // A file system that takes nothing without saying why is full.
        if (written == 0)
            fail(ENOSPC);
        data += written;
        size -= written;
    }
}

void TSafeSaveFile::fail(int error)
{
    discard();
    throw ESaveError(m_shownName, reasonOf(error));
}

void TSafeSaveFile::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
}
