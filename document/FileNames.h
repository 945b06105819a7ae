#pragma once

#include <QByteArray>
#include <QString>

// File names as text that keeps their bytes. A Linux file name is bytes, mostly UTF-8 but not
// always (a name made on another system, say); Qt's own conversion turns each byte that is no
// UTF-8 into U+FFFD, and the file can no longer be named. Here such a byte b becomes the lone
// surrogate U+DC00 + b, which no UTF-8 text decodes to, and turns back into b: names go from
// bytes to text and back unchanged, and UTF-8 names read as Qt reads them.
QString FileNameText(const QByteArray& bytes);
QByteArray FileNameBytes(const QString& text);

// The text to show for a name: bytes that are no UTF-8 as U+FFFD.
QString ShownName(const QString& text);

// The name made absolute against the current folder and cleaned (no "." or ".." parts), by the
// text alone: QFileInfo's answer goes through Qt's own conversion and loses such bytes.
QString AbsoluteFileName(const QString& text);

// Whether anything (a file, a folder, ...) has the name.
bool FileNameExists(const QString& text);
