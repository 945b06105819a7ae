#pragma once

#include "Error.h"

#include <QByteArray>
#include <QString>

// A save that either replaces its target whole or leaves it as it was: the bytes go to a
// temporary file in the target's folder, which takes the target's place on commit() once every
// byte has reached the disk, and the folder is synced after. Names are taken as the file
// system's bytes, so a name that is not valid in the local encoding is written under that very
// name.
//
// The temporary file is named .ordelin-save.<process id>.<six letters or digits>, short
// whatever the target's name, and no name a user gives a file; each save removes those that a
// process which no longer runs left in the folder. The target is replaced by a new file, so a
// hard link to the old one keeps the old content.
class TSafeSaveFile
{
public:
    // What a symbolic link at the name stands for. Follow: the save goes through it to the file
    // it leads to, which is replaced, and the link stays; a link that leads to nothing is
    // refused. Replace: the link itself is replaced, never its target (files in the program's
    // own folders, where nobody but the program puts a link).
    enum class Links { Follow, Replace };

    // Throws EFCreateError ("Cannot create file %s") when the folder cannot take the file, the
    // target exists and is read-only, it is no regular file (a FIFO, a device, a folder), or it
    // is a link to nothing.
    explicit TSafeSaveFile(const QString& fileName, Links links = Links::Follow);
    // The same for a name given as bytes; shownName names it in messages.
    TSafeSaveFile(const QByteArray& nativeName, const QString& shownName,
                  Links links = Links::Follow);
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
    QByteArray m_folder; // the target's folder with its final '/', or empty for the current one
    QByteArray m_temporary;
    int m_fd = -1;
    QByteArray m_buffer;
};

// Removes the temporary files that saves into the folder of the named file (followed through
// symbolic links as a save follows them) left behind when their process ended before the save
// was done; other files stay, also those of saves still running. Never throws.
void RemoveStaleSaveFiles(const QByteArray& nativeName);
void RemoveStaleSaveFiles(const QString& fileName);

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
