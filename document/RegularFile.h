#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// Opens file (named by file.fileName(), or by nativeName as the file system's bytes) for
// reading when it is a regular file. A FIFO, a device or a folder is refused without waiting in
// open: EFOpenError "Cannot open file %s: it is not a regular file"; a file that cannot be
// opened at all throws EFOpenError "Cannot open file %s".
void OpenRegularFile(QFile& file);
void OpenRegularFile(QFile& file, const QByteArray& nativeName);

// The name to show in messages about a file opened here: the file is opened by descriptor, which
// leaves QFile::fileName() empty, so the name travels as the file's object name.
QString ShownFileName(const QFile& file);

// True when the name, followed through symbolic links, exists and is no regular file.
bool IsSpecialFile(const QByteArray& nativeName);
