#include "SafeSaveFile.h"

#include "FileNames.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Small writes gather here; the level writer's rows and records are far smaller.
constexpr qsizetype BufferSize = 64 * 1024;

// The temporary file's name before its process id; a dot first keeps it out of file dialogs.
constexpr char TemporaryPrefix[] = ".ordelin-save.";
// mkostemp's random part.
constexpr int RandomLength = 6;
// As the kernel's own limit on links followed in one name.
constexpr int MaxLinkHops = 40;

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

// The folder part of a name, with its final '/'; empty for a name in the current folder.
QByteArray folderOf(const QByteArray& name)
{
    return name.left(name.lastIndexOf('/') + 1);
}

enum class LinkEnd { File, Missing, Loop };

// Follows the symbolic links that start at name, one at a time, to the name of the file they
// lead to (which need not exist when name is no link). Missing: the last link leads to nothing,
// whose name is left in name.
LinkEnd followLinks(QByteArray& name)
{
    for (int hops = 0; hops <= MaxLinkHops; ++hops) {
        struct stat info;
        if (::lstat(name.constData(), &info) != 0)
            return hops > 0 && (errno == ENOENT || errno == ENOTDIR) ? LinkEnd::Missing
                                                                     : LinkEnd::File;
        if (!S_ISLNK(info.st_mode))
            return LinkEnd::File;
        QByteArray link(PATH_MAX, '\0');
        const ssize_t size = ::readlink(name.constData(), link.data(), std::size_t(link.size()));
        if (size <= 0 || size >= link.size())
            return LinkEnd::File;
        link.truncate(size);
        name = link.startsWith('/') ? link : folderOf(name) + link;
    }
    return LinkEnd::Loop;
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The process id in a name of exactly the temporary files' form, or 0 for any other name.
pid_t temporaryFileProcess(const char* name)
{
    const std::size_t prefix = sizeof TemporaryPrefix - 1;
    if (std::strncmp(name, TemporaryPrefix, prefix) != 0)
        return 0;
    const char* at = name + prefix;
    long long pid = 0;
    const char* digits = at;
    for (; *at >= '0' && *at <= '9'; ++at) {
        pid = pid * 10 + (*at - '0');
        if (pid > INT_MAX)
            return 0;
    }
    if (at == digits || *digits == '0' || *at != '.')
        return 0;
    ++at;
    for (int i = 0; i < RandomLength; ++i, ++at)
        if (!((*at >= 'a' && *at <= 'z') || (*at >= 'A' && *at <= 'Z') ||
              (*at >= '0' && *at <= '9')))
            return 0;
    return *at == '\0' ? pid_t(pid) : 0;
}

// A process that can no longer finish the save: none of that id runs. One that runs under
// another user's id answers EPERM and counts as running.
bool processEnded(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

void removeStaleIn(const QByteArray& folder)
{
    const int dirFd =
        ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t pid = temporaryFileProcess(entry->d_name);
        if (pid == 0 || !processEnded(pid))
            continue;
        // Only a plain file of this user's: never a link, a folder or another user's file.
        struct stat info;
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// A rename is durable once the folder that holds it is on the disk. A file system that cannot
// sync a folder (EINVAL) has nothing more to do.
int syncFolder(const QByteArray& folder)
{
    const int fd =
        ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const int result = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
    ::close(fd);
    return result;
}

} // namespace

ESaveError::ESaveError(const QString& fileName, const QString& reason)
    : EWriteError(QStringLiteral("Cannot write file %1: %2").arg(fileName, reason)),
      m_reason(reason)
{
}

TSafeSaveFile::TSafeSaveFile(const QString& fileName, Links links)
    : TSafeSaveFile(FileNameBytes(fileName), fileName, links)
{
}

TSafeSaveFile::TSafeSaveFile(const QByteArray& nativeName, const QString& shownName, Links links)
    : m_shownName(shownName)
{
    if (nativeName.isEmpty())
        throw EFCreateError::forFile(shownName);
    m_target = nativeName;
    if (links == Links::Follow) {
        switch (followLinks(m_target)) {
        case LinkEnd::File:
            break;
        case LinkEnd::Missing:
            // A file put in the link's place would leave the file the user means untouched.
            throw EFCreateError(
                QStringLiteral("Cannot create file %1: it is a symbolic link to %2, which does "
                               "not exist")
                    .arg(shownName, QFile::decodeName(m_target)));
        case LinkEnd::Loop:
            throw EFCreateError(
                QStringLiteral("Cannot create file %1: %2").arg(shownName, reasonOf(ELOOP)));
        }
    }
    m_folder = folderOf(m_target);
    struct stat existing;
    bool exists = ::lstat(m_target.constData(), &existing) == 0;
    // Only a link not to be followed is left here; the rename replaces it, not its target.
    if (exists && S_ISLNK(existing.st_mode))
        exists = false;
    if (exists && !S_ISDIR(existing.st_mode) && !S_ISREG(existing.st_mode))
        throw EFCreateError(
            QStringLiteral("Cannot create file %1: it is not a regular file").arg(shownName));
    if (exists && (S_ISDIR(existing.st_mode) || isReadOnly(m_target, existing)))
        throw EFCreateError::forFile(shownName);

    removeStaleIn(m_folder);
    m_temporary = m_folder + TemporaryPrefix + QByteArray::number(::getpid()) + '.' +
                  QByteArray(RandomLength, 'X');
    m_fd = ::mkostemp(m_temporary.data(), O_CLOEXEC);
    if (m_fd < 0) {
        m_temporary.clear();
        throw EFCreateError::forFile(shownName);
    }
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
    if (const int error = syncFolder(m_folder))
        fail(error);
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

void RemoveStaleSaveFiles(const QByteArray& nativeName)
{
    QByteArray target = nativeName;
    followLinks(target);
    removeStaleIn(folderOf(target));
}

void RemoveStaleSaveFiles(const QString& fileName)
{
    RemoveStaleSaveFiles(QFile::encodeName(fileName));
}
