#pragma once

#include "Error.h"

#include <QByteArray>
#include <QString>

// A save that either replaces its target whole or leaves it as it was: the bytes go to a
// temporary file in the target's folder, which takes the target's place on commit() once every
// byte has reached the disk. Names are taken as the file system's bytes, so a name that is not
// valid in the local encoding is written under that very name.
class TSafeSaveFile
{
public:
    // Throws EFCreateError ("Cannot create file %s") when the folder cannot take the file, the
    // target exists and is read-only, or it is no regular file (a FIFO, a device, a folder).
    explicit TSafeSaveFile(const QString& fileName);
    // The same for a name given as bytes; shownName names it in messages.
    TSafeSaveFile(const QByteArray& nativeName, const QString& shownName);
    // Without commit() the temporary file is removed and the target stays as it was.
    ~TSafeSaveFile();

    TSafeSaveFile(const TSafeSaveFile&) = delete;
    TSafeSaveFile& operator=(const TSafeSaveFile&) = delete;

    // Throws ESaveError when not every byte could be stored.
    void write(const void* data, qint64 size);
    // Writes out what is buffered, syncs it to the disk and replaces the target; throws
    // ESaveError, leaving the target as it was and no temporary file, when any step fails.
    void commit();

private:
    void writeOut(const char* data, qint64 size);
    [[noreturn]] void fail(int error);
    void discard();

    QString m_shownName;
    QByteArray m_target;
    QByteArray m_temporary;
    int m_fd = -1;
    QByteArray m_buffer;
};

// A save that failed after its file was created; reason() is the system's word for why
// ("No space left on device", "File too large").
class ESaveError : public EWriteError
{
public:
    ESaveError(const QString& fileName, const QString& reason);
    const QString& reason() const { return m_reason; }

private:
    QString m_reason;
};
