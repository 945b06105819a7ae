#pragma once

#include <QSaveFile>
#include <QString>

// A save that either replaces its target whole or leaves it as it was: the bytes go to a
// temporary file in the target's folder, which takes the target's place on commit().
class TSafeSaveFile
{
public:
    // Throws EFCreateError ("Cannot create file %s") when the folder cannot take the file or
    // the target exists and is read-only.
    explicit TSafeSaveFile(const QString& fileName);

    // Throws EWriteError when not every byte could be stored.
    void write(const void* data, qint64 size);
    // Throws EWriteError when the bytes could not be flushed or the target not replaced.
    void commit();

private:
    [[noreturn]] void failWrite();

    QString m_fileName;
    QSaveFile m_file;
};
