#include "BitmapFile.h"

#include "Error.h"
#include "RegularFile.h"

#include <QFile>
#include <QImageReader>

QImage LoadBitmapFile(const QString& fileName)
{
    QFile file(fileName);
    OpenRegularFile(file);
    QImageReader reader(&file);
    // Windows bitmaps are stored bottom-up or top-down; Qt's reader handles both, and the
    // suffix is no guide, since the original accepted any name.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        throw EReadError(QStringLiteral("Bitmap image is not valid"));
    return image.convertToFormat(QImage::Format_RGB32);
}
