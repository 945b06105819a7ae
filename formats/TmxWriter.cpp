/*
 * Turns a level document into the bytes of a Tiled TMX map: a map element whose custom properties
 * carry the header fields, one tileset, a CSV tile layer and an object group, written in that
 * order. LevelToTmx works out the usable ("shown") metrics once and passes them down, so every
 * size attribute in the map, tileset and objects uses them. The stored metrics appear only as
 * properties, and only where they differ. Header bytes that need not be text are written as hex,
 * so all of them are present in the map.
 */
#include "HeaderFields.h"
#include "ObjectCatalogue.h"
#include "TmxCommon.h"
#include "TmxFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>

#include <cstring>
#include <utility>

namespace {

using namespace Tmx;

// Type given to numeric properties; a property written without a type attribute is a string in
// TMX.
const QString IntType = QStringLiteral("int");

// Gives the Latin-1 text that HexDigits makes of the bytes, so fields whose bytes need not be text
// can still go into a property value.
QString hexText(const void* bytes, int size)
{
    return QString::fromLatin1(HexDigits(bytes, size));
}

// A field that held zeros before the name was written over its start.
QByteArray plainField(const QString& name)
{
    // Gives the field the plain name would leave: the name's file-name bytes, then zeros up to
    // LevelNameFieldSize. A name of LevelNameFieldSize bytes or more leaves no room for its ending
    // NUL, so an empty array comes back; it does not match the stored field, and the raw field is
    // written as well.
    const QByteArray bytes = QFile::encodeName(name);
    if (bytes.size() >= LevelNameFieldSize)
        return {};
    QByteArray field(LevelNameFieldSize, '\0');
    std::memcpy(field.data(), bytes.constData(), std::size_t(bytes.size()));
    return field;
}

// Writes one property element; an empty type leaves out the type attribute, which TMX reads as a
// string.
void writeProperty(QXmlStreamWriter& xml, const QString& name, const QString& value,
                   const QString& type = {})
{
    xml.writeStartElement(QStringLiteral("property"));
    xml.writeAttribute(QStringLiteral("name"), name);
    if (!type.isEmpty())
        xml.writeAttribute(QStringLiteral("type"), type);
    xml.writeAttribute(QStringLiteral("value"), value);
    xml.writeEndElement();
}

void writeNameProperties(QXmlStreamWriter& xml, const QString& property, const QString& name,
                         const char (&field)[LevelNameFieldSize])
{
    // The name is made XML-safe before it is written, and the check below compares the field with
    // what that written text would rebuild.
    const QString text = xmlSafe(name);
    writeProperty(xml, property, text);
    // When the stored field holds more than the written name rebuilds, such as bytes after its
    // NUL, the whole field also goes out as hex under the property name plus FieldSuffix, so no
    // byte of the field is lost.
    if (QByteArray(field, LevelNameFieldSize) != plainField(text))
        writeProperty(xml, property + FieldSuffix, hexText(field, LevelNameFieldSize));
}

void writeMapProperties(QXmlStreamWriter& xml, const TLevelDocument& doc,
                        const TTileMetrics& metrics, const TTileMetrics& shown)
{
    const TLevelHeader& h = doc.Header();
    xml.writeStartElement(QStringLiteral("properties"));
    // Header fields with no meaning here are kept byte for byte as hex; FixedWidth and FixedHeight
    // go out as int properties.
    writeProperty(xml, PrefixProperty, hexText(h.Prefix, sizeof h.Prefix));
    writeProperty(xml, FixedWidthProperty, QString::number(h.FixedWidth), IntType);
    writeProperty(xml, FixedHeightProperty, QString::number(h.FixedHeight), IntType);
    writeProperty(xml, SpareProperty, hexText(h.Spare, sizeof h.Spare));
    writeProperty(xml, TrailerProperty, hexText(h.Trailer, sizeof h.Trailer));
    writeNameProperties(xml, TileBitmapProperty, doc.TileBitmapFileName(), h.TileBitmapFile);
    writeNameProperties(xml, ObjectFileProperty, doc.ObjectFileName(), h.ObjectFile);
    // Pairs each metric's property name with a pointer to its TTileMetrics member, so one loop
    // compares and writes all three.
    const std::pair<const QString&, std::int32_t TTileMetrics::*> metricProperties[] = {
        {TileWidthProperty, &TTileMetrics::TileWidth},
        {TileHeightProperty, &TTileMetrics::TileHeight},
        {TilesPerRowProperty, &TTileMetrics::TilesPerRow}};
    // A stored metric is written only when it differs from the shown one, which the map already
    // carries in its size attributes; e.g. if UsableMetrics replaced a stored TileWidth, the
    // stored value survives as TileWidthProperty.
    for (const auto& [property, member] : metricProperties)
        if (metrics.*member != shown.*member)
            writeProperty(xml, property, QString::number(metrics.*member), IntType);
    xml.writeEndElement();
}

void writeTileset(QXmlStreamWriter& xml, const TLevelDocument& doc, const TTileMetrics& shown,
                  const QString& mapFolder, const QString& currentFolder)
{
    const QString bitmap = doc.TileBitmapFileName();
    const QString baseName = QFileInfo(bitmap).completeBaseName();
    xml.writeStartElement(QStringLiteral("tileset"));
    // Gids start at FirstGid, which csvCells also adds to each cell's index, so layer data and
    // tileset agree.
    xml.writeAttribute(QStringLiteral("firstgid"), QString::number(FirstGid));
    // A bitmap with no base name, including no bitmap at all, gives the tileset the name "tiles".
    xml.writeAttribute(QStringLiteral("name"),
                       baseName.isEmpty() ? QStringLiteral("tiles") : xmlSafe(baseName));
    xml.writeAttribute(QStringLiteral("tilewidth"), QString::number(shown.TileWidth));
    xml.writeAttribute(QStringLiteral("tileheight"), QString::number(shown.TileHeight));
    xml.writeAttribute(QStringLiteral("tilecount"), QString::number(TileCount));
    xml.writeAttribute(QStringLiteral("columns"), QString::number(shown.TilesPerRow));
    // Without a bitmap name the tileset gets no image element.
    if (!bitmap.isEmpty()) {
        xml.writeStartElement(QStringLiteral("image"));
        // The bitmap name goes through absoluteIn with currentFolder and is then written relative
        // to mapFolder, so the source points at the bitmap from the folder the map lives in.
        const QString source =
            QDir(mapFolder).relativeFilePath(absoluteIn(currentFolder, xmlSafe(bitmap)));
        xml.writeAttribute(QStringLiteral("source"), source);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

// One line per row, as Tiled writes CSV layer data.
QString csvCells(const TLevelDocument& doc, const TLevelExtent& sides)
{
    // Example for a 2 by 2 extent with cells 0,1 and 2,3 and FirstGid g: "\ng,g+1,\ng+2,g+3\n".
    // The leading newline puts the first row on its own line inside the data element.
    const int width = sides.Width;
    const int height = sides.Height;
    // The text of every gid is made once, so each cell is a lookup indexed by its byte rather than
    // a number conversion.
    QString gids[TileCount];
    for (int tile = 0; tile < TileCount; ++tile)
        gids[tile] = QString::number(tile + FirstGid);
    QString csv;
    // Room for about three digits and a comma per cell, a newline per row and the ends; reserving
    // avoids regrowing the string on large maps.
    csv.reserve(qsizetype(width) * height * 4 + height + 2);
    csv += QLatin1Char('\n');
    // A zero width writes no rows at all, leaving only the leading newline, rather than one empty
    // line per row.
    if (width > 0)
        for (int y = 0; y < height; ++y) {
            // Only the first width bytes of each row are written.
            const std::uint8_t* row = doc.Map().row(y);
            for (int x = 0; x < width; ++x) {
                csv += gids[row[x]];
                if (x + 1 < width)
                    csv += QLatin1Char(',');
            }
            // Every row but the last ends in a comma before its newline, since the CSV runs on
            // across rows.
            csv += y + 1 < height ? QLatin1String(",\n") : QLatin1String("\n");
        }
    return csv;
}

void writeObjects(QXmlStreamWriter& xml, const TLevelDocument& doc, const TTileMetrics& shown,
                  const TObjectCatalogue& catalogue)
{
    xml.writeStartElement(QStringLiteral("objectgroup"));
    // Id 2 follows the tile layer's id 1; LevelToTmx sets nextlayerid to 3 after them.
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("2"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("Objects"));
    for (int i = 0; i < doc.ObjectListCount(); ++i) {
        const TLevelObject& object = doc.ObjectAt(i);
        // The size the view draws: the description's, or the tile-sized number image's.
        const TObjectInfo* info = catalogue.FindByType(object.Type);
        xml.writeStartElement(QStringLiteral("object"));
        // Object ids are list positions plus one, so LevelToTmx's nextobjectid of count plus one
        // is the first free id.
        xml.writeAttribute(QStringLiteral("id"), QString::number(i + 1));
        // An object whose type the catalogue lacks gets no name attribute and takes the shown tile
        // size as its size.
        if (info)
            xml.writeAttribute(
                QStringLiteral("name"),
                xmlSafe(QFile::decodeName(FieldText(info->Name, sizeof info->Name))));
        xml.writeAttribute(QStringLiteral("x"), QString::number(object.X));
        xml.writeAttribute(QStringLiteral("y"), QString::number(object.Y));
        xml.writeAttribute(QStringLiteral("width"),
                           QString::number(info ? info->Width : shown.TileWidth));
        xml.writeAttribute(QStringLiteral("height"),
                           QString::number(info ? info->Height : shown.TileHeight));
        xml.writeStartElement(QStringLiteral("properties"));
        // Type and param go out as int properties, so the object keeps the level's own values,
        // which its name and size do not hold.
        writeProperty(xml, QStringLiteral("type"), QString::number(object.Type), IntType);
        writeProperty(xml, QStringLiteral("param"), QString::number(object.Param), IntType);
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

} // namespace

// Builds the whole map in memory; QXmlStreamWriter writing into a QByteArray produces UTF-8.
QByteArray LevelToTmx(const TLevelDocument& doc, const TTileMetrics& metrics,
                      const TLevelExtent& sides, const TObjectCatalogue& catalogue,
                      const QString& mapFolder, const QString& currentFolder)
{
    // TMX sizes are positive: the map shows the metrics the view uses.
    const TTileMetrics shown = UsableMetrics(metrics);
    QByteArray tmx;
    QXmlStreamWriter xml(&tmx);
    // Indents one space per level.
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("map"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.8"));
    xml.writeAttribute(QStringLiteral("orientation"), QStringLiteral("orthogonal"));
    xml.writeAttribute(QStringLiteral("renderorder"), QStringLiteral("right-down"));
    // Map and layer sizes both come from sides, which csvCells also uses, so the layer data
    // matches its declared size.
    xml.writeAttribute(QStringLiteral("width"), QString::number(sides.Width));
    xml.writeAttribute(QStringLiteral("height"), QString::number(sides.Height));
    xml.writeAttribute(QStringLiteral("tilewidth"), QString::number(shown.TileWidth));
    xml.writeAttribute(QStringLiteral("tileheight"), QString::number(shown.TileHeight));
    // A fixed-size map, so the layer data is one CSV block rather than chunks.
    xml.writeAttribute(QStringLiteral("infinite"), QStringLiteral("0"));
    // Layer ids 1 and 2 go to the tile layer and the object group.
    xml.writeAttribute(QStringLiteral("nextlayerid"), QStringLiteral("3"));
    xml.writeAttribute(QStringLiteral("nextobjectid"), QString::number(doc.ObjectListCount() + 1));
    // TMX puts a map's properties first, then its tilesets, then its layers; these calls follow
    // that order.
    writeMapProperties(xml, doc, metrics, shown);
    writeTileset(xml, doc, shown, mapFolder, currentFolder);

    xml.writeStartElement(QStringLiteral("layer"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("Tiles"));
    xml.writeAttribute(QStringLiteral("width"), QString::number(sides.Width));
    xml.writeAttribute(QStringLiteral("height"), QString::number(sides.Height));
    xml.writeStartElement(QStringLiteral("data"));
    xml.writeAttribute(QStringLiteral("encoding"), QStringLiteral("csv"));
    // writeCharacters escapes the text; the CSV holds only digits, commas and newlines.
    xml.writeCharacters(csvCells(doc, sides));
    xml.writeEndElement();
    xml.writeEndElement();

    writeObjects(xml, doc, shown, catalogue);
    // Closes the map element and ends the document before the buffer is returned.
    xml.writeEndDocument();
    return tmx;
}
