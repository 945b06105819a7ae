#pragma once

#include <QImage>
#include <QString>

// Reads a picture file (a Windows bitmap, or any format Qt reads) as QImage::Format_RGB32, the
// format every surface here draws in. Throws EFOpenError ("Cannot open file %s") when the file
// cannot be opened (with the reason when it is no regular file: a FIFO is never waited on) and
// EReadError ("Bitmap image is not valid") when it holds no readable image.
QImage LoadBitmapFile(const QString& fileName);
