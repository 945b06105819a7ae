#include "RegularFile.h"

#include "Error.h"
#include "FileNames.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void refuseSpecial(const QFile& file)
{
    throw EFOpenError(
        QStringLiteral("Cannot open file %1: it is not a regular file").arg(ShownFileName(file)));
}

} // namespace

void OpenRegularFile(QFile& file)
{
    OpenRegularFile(file, FileNameBytes(file.fileName()));
}

void OpenRegularFile(QFile& file, const QByteArray& nativeName)
{
    file.setObjectName(ShownFileName(file));
    if (nativeName.isEmpty())
        throw EFOpenError::forFile(file.objectName());
    // Checked before opening, so that a FIFO is never opened at all; the check after opening
    // catches one put in the file's place meanwhile, which O_NONBLOCK kept open from waiting.
    if (IsSpecialFile(nativeName))
        refuseSpecial(file);
    const int fd = ::open(nativeName.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw EFOpenError::forFile(file.objectName());
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        refuseSpecial(file);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw EFOpenError::forFile(file.objectName());
    }
}

QString ShownFileName(const QFile& file)
{
    // A name that keeps bytes that are no UTF-8 shows them as U+FFFD.
    return file.objectName().isEmpty() ? ShownName(file.fileName()) : file.objectName();
}

bool IsSpecialFile(const QByteArray& nativeName)
{
    struct stat info;
    return ::stat(nativeName.constData(), &info) == 0 && !S_ISREG(info.st_mode);
}
