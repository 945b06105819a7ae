/*
 * Builds a level document from the header fields that a format other than the level file gives
 * back, then brings the stored sizes into line with what a save writes. StartLevel resets the
 * document with the fields' tile metrics and sets a zeroed header filled from the fields, along
 * with the two names' texts. The caller then sets cells and objects, and FinishLevel must come
 * last. TLevelName::fromBytes keeps a name both as text and, when it fits, as the raw field the
 * level writer reuses.
 */
#include "HeaderFields.h"

#include <QFile>
#include <algorithm>
#include <cstring>

TLevelName TLevelName::fromBytes(const QByteArray& bytes)
{
    TLevelName name;
    // Only a name shorter than the field is copied, so at least one zero byte follows it in the
    // zero-initialised field; a longer name leaves the field all zero while its text still holds
    // the whole name.
    if (bytes.size() < LevelNameFieldSize)
        std::memcpy(name.field, bytes.constData(), std::size_t(bytes.size()));
    name.text = QFile::decodeName(bytes);
    return name;
}

void StartLevel(TLevelDocument& doc, const TLevelHeaderFields& fields)
{
    const TTileMetrics& metrics = fields.metrics;
    doc.Reset(metrics.TileWidth, metrics.TileHeight, metrics.TilesPerRow);
    TLevelHeader h;
    // Zeroing first means that padding and any header member not assigned below come out as zero
    // bytes.
    std::memset(&h, 0, sizeof h);
    std::memcpy(h.Prefix, fields.prefix, sizeof h.Prefix);
    h.FixedWidth = fields.fixedWidth;
    h.FixedHeight = fields.fixedHeight;
    std::memcpy(h.Spare, fields.spare, sizeof h.Spare);
    h.TileWidth = metrics.TileWidth;
    h.TileHeight = metrics.TileHeight;
    h.TilesPerRow = metrics.TilesPerRow;
    h.Width = fields.width;
    h.Height = fields.height;
    std::memcpy(h.TileBitmapFile, fields.tileBitmapFile.field, sizeof h.TileBitmapFile);
    std::memcpy(h.ObjectFile, fields.objectFile.field, sizeof h.ObjectFile);
    std::memcpy(h.Trailer, fields.trailer, sizeof h.Trailer);
    doc.setHeader(h);
    doc.setTileBitmapFileName(fields.tileBitmapFile.text);
    doc.setObjectFileName(fields.objectFile.text);
}

void FinishLevel(TLevelDocument& doc)
{
    // The sides are taken from the cells before the header is edited, so the header ends up with
    // the width and height a save would store.
    const TLevelExtent sides = StoredSides(doc);
    doc.editHeader([&](TLevelHeader& h) {
        h.Width = sides.Width;
        h.Height = sides.Height;
    });
    // This comes after the header edit, so the finished level reads as unmodified, like one just
    // read from its file.
    doc.setModified(false);
}

TLevelExtent HeaderSides(const TLevelDocument& doc)
{
    return {doc.Header().Width, doc.Header().Height};
}

QByteArray HexDigits(const void* bytes, int size)
{
    return QByteArray(static_cast<const char*>(bytes), size).toHex();
}
