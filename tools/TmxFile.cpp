/*
 * Converts a level document to a Tiled TMX map and back again. LevelToTmx writes one map holding
 * the header bytes as properties, one tileset, one CSV tile layer and one object layer. TTmxReader
 * parses such a map in a single pass, checking each element as it meets it and collecting the map
 * size, properties, tileset, raw gids and objects in its members. Only at the end does
 * fillDocument turn gids into tile bytes and fill the document. ExportTmx and ImportTmx wrap these
 * two directions with file reading and writing, and any mismatch ends the import with an
 * EReadError.
 */
#include "TmxFile.h"

#include "Error.h"
#include "LevelPaths.h"
#include "ObjectCatalogue.h"
#include "SafeSaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtEndian>
#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace {

// A level's tile n is written as gid n + 1, because gid 0 marks an empty cell in TMX; tile 0
// becomes gid 1 and tile 255 becomes gid 256.
constexpr int FirstGid = 1;
// Cells are single bytes, so a level can use tiles 0 to 255 only.
constexpr int TileCount = 256;
// The top four bits of a gid flip or rotate its tile.
constexpr std::uint32_t TransformBits = 0xf0000000u;

// Map properties for the header fields; the names are those of `ordelin-tool export`.
const QString PrefixProperty = QStringLiteral("prefix");
const QString FixedWidthProperty = QStringLiteral("fixedWidth");
const QString FixedHeightProperty = QStringLiteral("fixedHeight");
const QString SpareProperty = QStringLiteral("spare");
const QString TrailerProperty = QStringLiteral("trailer");
const QString TileBitmapProperty = QStringLiteral("tileBitmapFile");
const QString ObjectFileProperty = QStringLiteral("objectFile");
// The whole 128-byte name field, when its bytes do not follow from the name's text.
const QString FieldSuffix = QStringLiteral("Field");
// Stored tile metrics that the map cannot show, because TMX sizes are positive.
const QString TileWidthProperty = QStringLiteral("tileWidth");
const QString TileHeightProperty = QStringLiteral("tileHeight");
const QString TilesPerRowProperty = QStringLiteral("tilesPerRow");

// Typed properties let Tiled edit these values as integers; untyped ones stay strings.
const QString IntType = QStringLiteral("int");

// XML 1.0 has no place for most control characters nor for U+FFFE and U+FFFF; names are bytes of
// the local encoding and may hold anything, so such characters become U+FFFD.
QString xmlSafe(const QString& text)
{
    // Works on a copy, so the caller's text keeps its original characters.
    QString safe = text;
    // A valid surrogate pair is skipped as a unit, since its two halves together form one allowed
    // character. A lone surrogate falls to the check below and is replaced; U+0001, for example,
    // becomes U+FFFD.
    for (qsizetype i = 0; i < safe.size(); ++i) {
        const char16_t c = safe[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < safe.size() && safe[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        const bool allowed =
            c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c < 0xfffe && !QChar::isSurrogate(c));
        if (!allowed)
            safe[i] = QChar::ReplacementCharacter;
    }
    return safe;
}

// Two lowercase hex digits per byte: the bytes 0x0a and 0xff become "0aff".
QString hexText(const void* bytes, int size)
{
    return QString::fromLatin1(QByteArray(static_cast<const char*>(bytes), size).toHex());
}

// Takes the bytes up to the first zero, or all 128 bytes if there is none, and decodes them with
// the local file-name encoding.
QString fieldName(const char (&field)[LevelNameFieldSize])
{
    return QFile::decodeName(QByteArray(field, qstrnlen(field, LevelNameFieldSize)));
}

// A field that held zeros before the name was written over its start.
QByteArray plainField(const QString& name)
{
    // A name of 128 or more bytes would leave no zero after it, so no plain field exists for it.
    // The empty result then differs from any real field, which forces the Field property to be
    // written.
    const QByteArray bytes = QFile::encodeName(name);
    if (bytes.size() >= LevelNameFieldSize)
        return {};
    QByteArray field(LevelNameFieldSize, '\0');
    std::memcpy(field.data(), bytes.constData(), std::size_t(bytes.size()));
    return field;
}

// A relative name is resolved against folder and an absolute one is kept; cleanPath removes "."
// and ".." segments, so two paths to the same file compare equal as strings.
QString absoluteIn(const QString& folder, const QString& name)
{
    return QDir::cleanPath(QDir(folder).absoluteFilePath(name));
}

// ---------------------------------------------------------------------------------------------
// Writing

void writeProperty(QXmlStreamWriter& xml, const QString& name, const QString& value,
                   const QString& type = {})
{
    // A string property carries no type attribute, since string is Tiled's default.
    xml.writeStartElement(QStringLiteral("property"));
    xml.writeAttribute(QStringLiteral("name"), name);
    if (!type.isEmpty())
        xml.writeAttribute(QStringLiteral("type"), type);
    xml.writeAttribute(QStringLiteral("value"), value);
    xml.writeEndElement();
}

// The name is always written. The raw field is added as hex only when its bytes differ from the
// name followed by zeros, for example when stray bytes follow the terminator. The comparison uses
// the XML-safe text, so a name that xmlSafe altered also gets its Field property.
void writeNameProperties(QXmlStreamWriter& xml, const QString& property, const QString& name,
                         const char (&field)[LevelNameFieldSize])
{
    const QString text = xmlSafe(name);
    writeProperty(xml, property, text);
    if (QByteArray(field, LevelNameFieldSize) != plainField(text))
        writeProperty(xml, property + FieldSuffix, hexText(field, LevelNameFieldSize));
}

// Every header field that the map's own attributes do not show is stored here as a property, and
// fillDocument reads each one back.
void writeMapProperties(QXmlStreamWriter& xml, const TLevelDocument& doc,
                        const TTileMetrics& metrics, const TTileMetrics& shown)
{
    const TLevelHeader& h = doc.Header();
    xml.writeStartElement(QStringLiteral("properties"));
    writeProperty(xml, PrefixProperty, hexText(h.Prefix, sizeof h.Prefix));
    writeProperty(xml, FixedWidthProperty, QString::number(h.FixedWidth), IntType);
    writeProperty(xml, FixedHeightProperty, QString::number(h.FixedHeight), IntType);
    writeProperty(xml, SpareProperty, hexText(h.Spare, sizeof h.Spare));
    writeProperty(xml, TrailerProperty, hexText(h.Trailer, sizeof h.Trailer));
    writeNameProperties(xml, TileBitmapProperty, doc.TileBitmapFileName(), h.TileBitmapFile);
    writeNameProperties(xml, ObjectFileProperty, doc.ObjectFileName(), h.ObjectFile);
    // Pairs each metric with its property. A metric is written only where the shown value differs
    // from the stored one, and storedMetric restores it on import.
    const std::pair<const QString&, std::int32_t TTileMetrics::*> metricProperties[] = {
        {TileWidthProperty, &TTileMetrics::TileWidth},
        {TileHeightProperty, &TTileMetrics::TileHeight},
        {TilesPerRowProperty, &TTileMetrics::TilesPerRow}};
    for (const auto& [property, member] : metricProperties)
        if (metrics.*member != shown.*member)
            writeProperty(xml, property, QString::number(metrics.*member), IntType);
    xml.writeEndElement();
}

// The tileset is written inline with the shown metrics. Columns are the level's tiles per row, and
// the tileset name comes from the bitmap's base name, or "tiles" when the bitmap has no base name.
void writeTileset(QXmlStreamWriter& xml, const TLevelDocument& doc, const TTileMetrics& shown,
                  const QString& mapFolder, const QString& currentFolder)
{
    const QString bitmap = doc.TileBitmapFileName();
    const QString baseName = QFileInfo(bitmap).completeBaseName();
    xml.writeStartElement(QStringLiteral("tileset"));
    xml.writeAttribute(QStringLiteral("firstgid"), QString::number(FirstGid));
    xml.writeAttribute(QStringLiteral("name"),
                       baseName.isEmpty() ? QStringLiteral("tiles") : xmlSafe(baseName));
    xml.writeAttribute(QStringLiteral("tilewidth"), QString::number(shown.TileWidth));
    xml.writeAttribute(QStringLiteral("tileheight"), QString::number(shown.TileHeight));
    xml.writeAttribute(QStringLiteral("tilecount"), QString::number(TileCount));
    xml.writeAttribute(QStringLiteral("columns"), QString::number(shown.TilesPerRow));
    if (!bitmap.isEmpty()) {
        xml.writeStartElement(QStringLiteral("image"));
        // The level's bitmap name is relative to currentFolder, while TMX image sources are
        // relative to the map file, so the path is made absolute and then relative to mapFolder.
        const QString source =
            QDir(mapFolder).relativeFilePath(absoluteIn(currentFolder, xmlSafe(bitmap)));
        xml.writeAttribute(QStringLiteral("source"), source);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

// One line per row, as Tiled writes CSV layer data.
QString csvCells(const TLevelDocument& doc)
{
    // Produces text like "\n1,2,\n3,4\n" for a 2 × 2 level holding tiles 0 to 3: every row but the
    // last ends with a comma. A width of 0 gives a single "\n".
    const int width = doc.Header().Width;
    const int height = doc.Header().Height;
    // All 256 gid strings are built once, so each cell only appends a ready string instead of
    // formatting a number.
    QString gids[TileCount];
    for (int tile = 0; tile < TileCount; ++tile)
        gids[tile] = QString::number(tile + FirstGid);
    QString csv;
    // The reserve allows three digits and a comma per cell plus a line break per row; it only
    // avoids regrowth and does not bound the result.
    csv.reserve(qsizetype(width) * height * 4 + height + 2);
    csv += QLatin1Char('\n');
    if (width > 0)
        for (int y = 0; y < height; ++y) {
            // Each cell byte is a tile index, which indexes gids directly.
            const std::uint8_t* row = doc.Map().row(y);
            for (int x = 0; x < width; ++x) {
                csv += gids[row[x]];
                if (x + 1 < width)
                    csv += QLatin1Char(',');
            }
            csv += y + 1 < height ? QLatin1String(",\n") : QLatin1String("\n");
        }
    return csv;
}

// The object layer gets id 2 after the tile layer's id 1, matching nextlayerid 3. Object ids run
// from 1 in list order, matching nextobjectid in the map.
void writeObjects(QXmlStreamWriter& xml, const TLevelDocument& doc, const TTileMetrics& shown,
                  const TObjectCatalogue& catalogue)
{
    xml.writeStartElement(QStringLiteral("objectgroup"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("2"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("Objects"));
    for (int i = 0; i < doc.ObjectListCount(); ++i) {
        const TLevelObject& object = doc.ObjectAt(i);
        // The size the view draws: the description's, or the tile-sized number image's.
        const TObjectInfo* info = catalogue.FindByType(object.Type);
        xml.writeStartElement(QStringLiteral("object"));
        xml.writeAttribute(QStringLiteral("id"), QString::number(i + 1));
        if (info)
            xml.writeAttribute(
                QStringLiteral("name"),
                xmlSafe(QFile::decodeName(FieldText(info->Name, sizeof info->Name))));
        // Positions are written as stored. These objects carry no gid, so readObject subtracts no
        // height and y comes back unchanged.
        xml.writeAttribute(QStringLiteral("x"), QString::number(object.X));
        xml.writeAttribute(QStringLiteral("y"), QString::number(object.Y));
        xml.writeAttribute(QStringLiteral("width"),
                           QString::number(info ? info->Width : shown.TileWidth));
        xml.writeAttribute(QStringLiteral("height"),
                           QString::number(info ? info->Height : shown.TileHeight));
        // type and param are written as integer properties, which readObject reads back as the
        // object's fields.
        xml.writeStartElement(QStringLiteral("properties"));
        writeProperty(xml, QStringLiteral("type"), QString::number(object.Type), IntType);
        writeProperty(xml, QStringLiteral("param"), QString::number(object.Param), IntType);
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

// ---------------------------------------------------------------------------------------------
// Reading

struct TTileset
{
    // The defaults are those of a tileset that gives no firstgid or tilecount; columns stays 0
    // until the tileset states or implies them.
    std::int64_t firstGid = FirstGid;
    std::int64_t tileCount = TileCount;
    std::int64_t columns = 0;
    // The image is absolute so that tileBitmapName can compare it with stored names whatever
    // folder each path was relative to.
    QString image; // absolute, empty for none
};

// Built for one map, with read called once: each reader method fills members that later checks and
// fillDocument rely on. Every check throws through misfit, so a failed import never reaches
// fillDocument.
class TTmxReader
{
public:
    // m_mapFolder resolves external tileset and image sources; m_currentFolder is the folder the
    // level's bitmap name is made relative to.
    TTmxReader(const QString& mapName, const QString& currentFolder)
        : m_mapName(mapName), m_mapFolder(QFileInfo(mapName).absolutePath()),
          m_currentFolder(currentFolder)
    {
    }

    TTileMetrics read(const QByteArray& tmx, TLevelDocument& doc);

private:
    [[noreturn]] void misfit(const QString& fault) const
    {
        throw EReadError(QStringLiteral("Cannot import map %1: %2").arg(m_mapName, fault));
    }
    // The file name is prefixed only for faults in an external tileset file; faults in the map
    // itself show just the line and column.
    [[noreturn]] void xmlFault(const QXmlStreamReader& xml, const QString& fileName) const
    {
        const QString where = fileName == m_mapName ? QString() : fileName + QLatin1String(", ");
        misfit(QStringLiteral("%1line %2, column %3: %4")
                   .arg(where)
                   .arg(xml.lineNumber())
                   .arg(xml.columnNumber())
                   .arg(xml.errorString()));
    }

    // Returns nullopt when the attribute is absent. Text that is present but is not an integer
    // within ±2^40 aborts the import.
    std::optional<std::int64_t> integer(const QXmlStreamAttributes& attributes,
                                        const QString& name) const;
    std::int64_t integer(const QXmlStreamAttributes& attributes, const QString& name,
                         std::int64_t fallback) const
    {
        return integer(attributes, name).value_or(fallback);
    }

    void readMapAttributes(const QXmlStreamAttributes& attributes);
    QHash<QString, QString> readProperties(QXmlStreamReader& xml);
    void readTileset(QXmlStreamReader& xml);
    void readTilesetBody(QXmlStreamReader& xml, const QString& folder);
    void readLayer(QXmlStreamReader& xml);
    void readData(QXmlStreamReader& xml);
    void readCsv(const QString& text);
    void readBase64(const QString& text, const QString& compression);
    void readObjectGroup(QXmlStreamReader& xml);
    void readObject(QXmlStreamReader& xml);

    // For example "20 × 15 cells", used in the size messages.
    QString cellsText() const { return QStringLiteral("%1 × %2 cells").arg(m_width).arg(m_height); }
    // Both sizes are checked to lie between 0 and the level's maximum before this is called, so
    // the product cannot overflow.
    std::size_t cellCount() const { return std::size_t(m_width) * std::size_t(m_height); }

    void fillDocument(TLevelDocument& doc, const TTileMetrics& metrics) const;
    void hexProperty(const QString& name, std::uint8_t* bytes, int size) const;
    std::uint8_t flagProperty(const QString& name) const;
    std::int32_t storedMetric(const QString& name, std::int64_t shown) const;
    QString tileBitmapName() const;
    QString nameWithField(const QString& property, QString name,
                          char (&field)[LevelNameFieldSize]) const;

    QString m_mapName;
    QString m_mapFolder;
    QString m_currentFolder;

    // The map's size in cells and its tile size in pixels, set from the map element before any
    // child is read.
    std::int64_t m_width = 0;
    std::int64_t m_height = 0;
    std::int64_t m_tileWidth = 0;
    std::int64_t m_tileHeight = 0;
    // Map-level properties only; a later <properties> element replaces an earlier one.
    QHash<QString, QString> m_properties;
    std::optional<TTileset> m_tileset;
    bool m_tileLayer = false;
    bool m_layerData = false;
    bool m_objectLayer = false;
    // Raw gids in row-major order, flip bits included, as read from the layer data.
    std::vector<std::uint32_t> m_gids;
    // Objects in layer order, each already converted to level fields.
    std::vector<TLevelObject> m_objects;
};

std::optional<std::int64_t> TTmxReader::integer(const QXmlStreamAttributes& attributes,
                                                const QString& name) const
{
    if (!attributes.hasAttribute(name))
        return std::nullopt;
    const QStringView text = attributes.value(name);
    bool ok = false;
    // Leading and trailing spaces are allowed: " 12 " reads as 12, while "1.5" and "0x10" are
    // refused.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    // Far beyond any size or id a level can take, and safe to multiply.
    constexpr qlonglong Limit = qlonglong(1) << 40;
    if (!ok || value < -Limit || value > Limit)
        misfit(QStringLiteral("its attribute %1=\"%2\" is not an integer").arg(name, text));
    return value;
}

// The map attributes are read first, so the size and tile-size checks in the tileset and layer
// readers have something to compare with. Unknown children are skipped, and the object layer is
// optional.
TTileMetrics TTmxReader::read(const QByteArray& tmx, TLevelDocument& doc)
{
    QXmlStreamReader xml(tmx);
    // readNextStartElement also returns false on malformed XML, so the error is reported before
    // the plainer message.
    if (!xml.readNextStartElement()) {
        if (xml.hasError())
            xmlFault(xml, m_mapName);
        misfit(QStringLiteral("it holds no XML element"));
    }
    if (xml.name() != QLatin1String("map"))
        misfit(QStringLiteral("it is not a TMX map: its first element is <%1>").arg(xml.name()));
    readMapAttributes(xml.attributes());

    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (name == QLatin1String("properties"))
            m_properties = readProperties(xml);
        else if (name == QLatin1String("tileset"))
            readTileset(xml);
        else if (name == QLatin1String("layer"))
            readLayer(xml);
        else if (name == QLatin1String("objectgroup"))
            readObjectGroup(xml);
        else if (name == QLatin1String("imagelayer"))
            misfit(QStringLiteral("it has an image layer; a level has one tile layer and one "
                                  "object layer only"));
        else if (name == QLatin1String("group"))
            misfit(QStringLiteral("it has a group layer; a level has one tile layer and one "
                                  "object layer only"));
        else
            xml.skipCurrentElement();
    }
    // A parse error stops the loop just like the end of the map, so it must be checked here; child
    // readers that stop on an error leave it for this check.
    if (xml.hasError())
        xmlFault(xml, m_mapName);

    if (!m_tileset)
        misfit(QStringLiteral("it has no tileset; a level uses one"));
    if (!m_tileLayer)
        misfit(QStringLiteral("it has no tile layer; a level has one"));

    // TMX sizes are positive; a level may store others, which the properties keep.
    const TTileMetrics metrics{storedMetric(TileWidthProperty, m_tileWidth),
                               storedMetric(TileHeightProperty, m_tileHeight),
                               storedMetric(TilesPerRowProperty, m_tileset->columns)};
    fillDocument(doc, metrics);
    return metrics;
}

void TTmxReader::readMapAttributes(const QXmlStreamAttributes& attributes)
{
    // An absent orientation is accepted as orthogonal.
    const QStringView orientation = attributes.value(QLatin1String("orientation"));
    if (!orientation.isEmpty() && orientation != QLatin1String("orthogonal"))
        misfit(QStringLiteral("its orientation is %1; a level is orthogonal").arg(orientation));
    // Missing width or height default to -1 and so fail the check below; a 0 × 0 map is allowed.
    if (integer(attributes, QStringLiteral("infinite"), 0) != 0)
        misfit(QStringLiteral("it is an infinite map; a level has a fixed size"));
    m_width = integer(attributes, QStringLiteral("width"), -1);
    m_height = integer(attributes, QStringLiteral("height"), -1);
    if (m_width < 0 || m_height < 0)
        misfit(QStringLiteral("its size is not given as a width and height of 0 or more cells"));
    if (m_width > MapColumns || m_height > MapRows)
        misfit(QStringLiteral("it is %1; a level holds at most %2 × %3")
                   .arg(cellsText())
                   .arg(MapColumns)
                   .arg(MapRows));
    m_tileWidth = integer(attributes, QStringLiteral("tilewidth"), 0);
    m_tileHeight = integer(attributes, QStringLiteral("tileheight"), 0);
    // Tile sizes must lie between 1 and MaxTileMetric, which also keeps the column division in
    // readTilesetBody from dividing by zero.
    if (m_tileWidth <= 0 || m_tileHeight <= 0 || m_tileWidth > MaxTileMetric ||
        m_tileHeight > MaxTileMetric)
        misfit(QStringLiteral("its tiles are %1 × %2 pixels; a level's are 1 to %3 pixels wide "
                              "and high")
                   .arg(m_tileWidth)
                   .arg(m_tileHeight)
                   .arg(MaxTileMetric));
}

// Reads the children of one <properties> element. Non-property children are skipped, a repeated
// name keeps its last value, and a property without a name is stored under the empty key.
QHash<QString, QString> TTmxReader::readProperties(QXmlStreamReader& xml)
{
    QHash<QString, QString> properties;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("property")) {
            xml.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes attributes = xml.attributes();
        const QString name = attributes.value(QLatin1String("name")).toString();
        // Tiled writes a string with line breaks as the element's text.
        if (attributes.hasAttribute(QLatin1String("value"))) {
            properties.insert(name, attributes.value(QLatin1String("value")).toString());
            xml.skipCurrentElement();
        } else {
            // IncludeChildElements collects nested text instead of failing on an unexpected child
            // element.
            properties.insert(name, xml.readElementText(QXmlStreamReader::IncludeChildElements));
        }
    }
    return properties;
}

void TTmxReader::readTileset(QXmlStreamReader& xml)
{
    // Refused on the second tileset, whether it is inline or external.
    if (m_tileset)
        misfit(QStringLiteral("it has more than one tileset; a level uses one"));
    m_tileset.emplace();
    const QXmlStreamAttributes attributes = xml.attributes();
    m_tileset->firstGid = integer(attributes, QStringLiteral("firstgid"), FirstGid);
    // The firstgid must be a positive 32-bit number; with firstgid 1 the gids 1 to 256 map to
    // tiles 0 to 255.
    if (m_tileset->firstGid < 1 || m_tileset->firstGid > std::numeric_limits<std::int32_t>::max())
        misfit(QStringLiteral("its tileset's first gid %1 is not a positive 32-bit number")
                   .arg(m_tileset->firstGid));
    if (!attributes.hasAttribute(QLatin1String("source"))) {
        readTilesetBody(xml, m_mapFolder);
        return;
    }
    // The map's reader is moved past the <tileset> element first, so the main loop continues after
    // it while the tsx file is parsed by its own reader.
    xml.skipCurrentElement();

    // An external tileset: its image is named relative to its own folder.
    const QString tsxName =
        absoluteIn(m_mapFolder, attributes.value(QLatin1String("source")).toString());
    // The map names this file, not the user: only a plain file is read, and no more of it than
    // its size, so that a device or a pseudo-file cannot keep the import waiting.
    const QFileInfo info(tsxName);
    QFile file(tsxName);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        misfit(QStringLiteral("its tileset file %1 cannot be opened").arg(tsxName));
    // The read stops after the size the file reported, as the comment above requires.
    QXmlStreamReader tsx(file.read(info.size()));
    if (!tsx.readNextStartElement() || tsx.name() != QLatin1String("tileset")) {
        if (tsx.hasError())
            xmlFault(tsx, tsxName);
        misfit(QStringLiteral("its tileset file %1 holds no <tileset>").arg(tsxName));
    }
    // Images named in the tsx file are resolved against that file's folder, not the map's.
    readTilesetBody(tsx, QFileInfo(tsxName).absolutePath());
    // readTilesetBody stops quietly on an XML error, so faults in the tsx file are reported here.
    // Inline faults are left to read's check after its loop.
    if (tsx.hasError())
        xmlFault(tsx, tsxName);
}

// Checks the tileset against the map and the level's bitmap layout and fills m_tileset.
void TTmxReader::readTilesetBody(QXmlStreamReader& xml, const QString& folder)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    TTileset& tileset = *m_tileset;
    const std::int64_t tileWidth = integer(attributes, QStringLiteral("tilewidth"), 0);
    const std::int64_t tileHeight = integer(attributes, QStringLiteral("tileheight"), 0);
    // An absent tile size reads as 0 and therefore never matches the map's size, which is at least
    // 1.
    if (tileWidth != m_tileWidth || tileHeight != m_tileHeight)
        misfit(QStringLiteral("its tileset's tiles are %1 × %2 pixels, the map's %3 × %4; a level "
                              "has one tile size")
                   .arg(tileWidth)
                   .arg(tileHeight)
                   .arg(m_tileWidth)
                   .arg(m_tileHeight));
    const std::int64_t spacing = integer(attributes, QStringLiteral("spacing"), 0);
    const std::int64_t margin = integer(attributes, QStringLiteral("margin"), 0);
    if (spacing != 0 || margin != 0)
        misfit(QStringLiteral("its tileset image has a spacing of %1 and a margin of %2 pixels; "
                              "a tile bitmap has its tiles side by side")
                   .arg(spacing)
                   .arg(margin));
    // Tiled writes a tile count of 0 for a tileset whose image it could not load, without
    // changing the map's gids; such a tileset limits nothing.
    tileset.tileCount = integer(attributes, QStringLiteral("tilecount"), TileCount);
    if (tileset.tileCount == 0)
        tileset.tileCount = TileCount;
    // When more than one <image> is given, the last one sets the image and the width.
    tileset.columns = integer(attributes, QStringLiteral("columns"), 0);

    std::int64_t imageWidth = 0;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("image")) {
            xml.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes image = xml.attributes();
        if (!image.hasAttribute(QLatin1String("source")))
            misfit(QStringLiteral("its tileset image is embedded in the map; a level names a tile "
                                  "bitmap file"));
        tileset.image = absoluteIn(folder, image.value(QLatin1String("source")).toString());
        imageWidth = integer(image, QStringLiteral("width"), 0);
        xml.skipCurrentElement();
    }
    // Without a columns attribute, the count is derived from the image: a 64-pixel-wide image of
    // 16-pixel tiles gives 4 columns.
    if (tileset.columns <= 0 && imageWidth > 0)
        tileset.columns = imageWidth / m_tileWidth;
    if (tileset.columns <= 0 || tileset.columns > MaxTileMetric)
        misfit(QStringLiteral("its tileset has %1 columns; a tile bitmap has 1 to %2")
                   .arg(tileset.columns)
                   .arg(MaxTileMetric));
    // A bitmap of 256 tiles fills its last row when 256 is no multiple of its columns; Tiled
    // counts those tiles too, and cells that use them are refused one by one.
    const std::int64_t rows = (TileCount + tileset.columns - 1) / tileset.columns;
    if (tileset.tileCount < 0 ||
        tileset.tileCount > std::max<std::int64_t>(TileCount, rows * tileset.columns))
        misfit(QStringLiteral("its tileset has %1 tiles; a level uses at most %2")
                   .arg(tileset.tileCount)
                   .arg(TileCount));
}

void TTmxReader::readLayer(QXmlStreamReader& xml)
{
    // A second <layer> is refused even if the first had no data.
    if (m_tileLayer)
        misfit(QStringLiteral("it has more than one tile layer; a level has one"));
    m_tileLayer = true;
    const QXmlStreamAttributes attributes = xml.attributes();
    // An absent layer size defaults to the map's, which always matches.
    const std::int64_t width = integer(attributes, QStringLiteral("width"), m_width);
    const std::int64_t height = integer(attributes, QStringLiteral("height"), m_height);
    if (width != m_width || height != m_height)
        misfit(QStringLiteral("its tile layer is %1 × %2 cells, the map %3")
                   .arg(width)
                   .arg(height)
                   .arg(cellsText()));
    while (xml.readNextStartElement()) {
        // Only the first <data> element counts; later ones are skipped.
        if (xml.name() == QLatin1String("data") && !m_layerData)
            readData(xml);
        else
            xml.skipCurrentElement();
    }
    // On an XML error the data flag may be unset; read's check reports the parse error instead of
    // this message.
    if (!m_layerData && !xml.hasError())
        misfit(QStringLiteral("its tile layer has no data"));
}

void TTmxReader::readData(QXmlStreamReader& xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    const QString encoding = attributes.value(QLatin1String("encoding")).toString();
    const QString compression = attributes.value(QLatin1String("compression")).toString();
    // With no encoding attribute, Tiled stores cells as <tile> elements, which this reader does
    // not parse.
    if (encoding.isEmpty())
        misfit(QStringLiteral("its layer data is stored as XML <tile> elements; a level reads "
                              "CSV and Base64 layer data"));
    if (encoding != QLatin1String("csv") && encoding != QLatin1String("base64"))
        misfit(QStringLiteral("its layer data has the encoding \"%1\"; a level reads csv and "
                              "base64")
                   .arg(encoding));
    const QString text = xml.readElementText();
    // The data is not marked as read, so readLayer stays quiet and read reports the XML error.
    if (xml.hasError())
        return;
    m_layerData = true;
    if (encoding == QLatin1String("csv")) {
        if (!compression.isEmpty())
            misfit(QStringLiteral("its CSV layer data has the compression \"%1\"; CSV is read "
                                  "uncompressed")
                       .arg(compression));
        readCsv(text);
    } else {
        readBase64(text, compression);
    }
}

// Splits the layer text at commas into exactly width × height gids, trimming spaces and line
// breaks around each token.
void TTmxReader::readCsv(const QString& text)
{
    m_gids.clear();
    m_gids.reserve(cellCount());
    const QStringView all = QStringView(text).trimmed();
    // Each pass takes the token up to the next comma; the pass after the last comma takes the rest
    // and ends the loop. Empty text gives no gids, which is right only for a layer of 0 cells.
    for (qsizetype start = 0; !all.isEmpty();) {
        qsizetype end = all.indexOf(QLatin1Char(','), start);
        const bool last = end < 0;
        if (last)
            end = all.size();
        const QStringView token = all.sliced(start, end - start).trimmed();
        // A comma after the last gid is no cell.
        if (!(last && token.isEmpty() && !m_gids.empty())) {
            bool ok = false;
            const uint gid = token.toUInt(&ok);
            // Requiring a leading digit refuses empty, signed and padded tokens that toUInt might
            // otherwise accept; toUInt itself refuses values beyond 32 bits.
            if (!ok || !token.front().isDigit())
                misfit(QStringLiteral("its CSV layer data holds \"%1\" where a gid belongs")
                           .arg(token.left(20)));
            // Refusing at once keeps the vector from growing past the layer size on oversized
            // input.
            if (m_gids.size() == cellCount())
                misfit(QStringLiteral("its CSV layer data holds more gids than the %1 of the "
                                      "layer")
                           .arg(cellsText()));
            m_gids.push_back(gid);
        }
        if (last)
            break;
        start = end + 1;
    }
    if (m_gids.size() != cellCount())
        misfit(QStringLiteral("its CSV layer data holds %1 gids for the %2 of the layer")
                   .arg(m_gids.size())
                   .arg(cellsText()));
}

void TTmxReader::readBase64(const QString& text, const QString& compression)
{
    // Whitespace from Tiled's line breaks and indentation is removed before the strict decode,
    // which would otherwise reject it.
    QByteArray encoded = text.toLatin1();
    encoded.removeIf([](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
    const auto decoded =
        QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        misfit(QStringLiteral("its layer data is not valid base64"));
    const QByteArray& packed = *decoded;

    // One byte more than the cells take tells a stream that holds too many.
    const std::size_t expected = cellCount() * 4;
    std::vector<std::uint8_t> bytes;
    std::size_t size = 0;
    auto fault = [&](const QString& library, const QString& message) {
        misfit(
            QStringLiteral("its layer data cannot be decompressed (%1: %2)").arg(library, message));
    };
    if (compression.isEmpty()) {
        bytes.assign(packed.begin(), packed.end());
        size = bytes.size();
    } else if (compression == QLatin1String("zlib") || compression == QLatin1String("gzip")) {
        // avail_in is a uInt, so a longer input could not be passed to inflate in one call.
        if (packed.size() > qsizetype(std::numeric_limits<uInt>::max()))
            fault(QStringLiteral("zlib"), QStringLiteral("the stream is too long"));
        // The spare byte lets a stream that is too long fill the buffer past expected, which the
        // size check below then reports.
        bytes.resize(expected + 1);
        z_stream stream{};
        // 32 more window bits: a zlib or a gzip header, whichever the stream has.
        if (inflateInit2(&stream, MAX_WBITS + 32) != Z_OK)
            fault(QStringLiteral("zlib"), QStringLiteral("cannot start"));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
        stream.avail_in = uInt(packed.size());
        stream.next_out = bytes.data();
        stream.avail_out = uInt(bytes.size());
        // A single call with Z_FINISH either ends the stream or stops when the output buffer is
        // full. A full buffer leaves size at expected + 1, which is reported as too many bytes
        // rather than as a zlib error.
        const int result = inflate(&stream, Z_FINISH);
        size = stream.total_out;
        const QString message =
            stream.msg ? QString::fromUtf8(stream.msg) : QStringLiteral("the stream ends early");
        inflateEnd(&stream);
        if (result != Z_STREAM_END && size <= expected)
            fault(QStringLiteral("zlib"), message);
    } else if (compression == QLatin1String("zstd")) {
        bytes.resize(expected + 1);
        const std::size_t result =
            ZSTD_decompress(bytes.data(), bytes.size(), packed.constData(), packed.size());
        // dstSize_tooSmall means the stream produced more than expected + 1 bytes. Size is then
        // set to the buffer size, so the check below reports too many bytes.
        if (ZSTD_isError(result) && ZSTD_getErrorCode(result) != ZSTD_error_dstSize_tooSmall)
            fault(QStringLiteral("zstd"), QString::fromUtf8(ZSTD_getErrorName(result)));
        size = ZSTD_isError(result) ? bytes.size() : result;
    } else {
        misfit(QStringLiteral("its layer data has the compression \"%1\"; a level reads zlib, "
                              "gzip and zstd")
                   .arg(compression));
    }
    // The size must match exactly: fewer bytes would leave cells without gids, and more show that
    // the layer does not fit the map.
    if (size != expected)
        misfit(QStringLiteral("its layer data holds %1 bytes; the %2 of the layer take %3")
                   .arg(size > expected ? QStringLiteral("more than %1").arg(expected)
                                        : QString::number(size))
                   .arg(cellsText())
                   .arg(expected));
    m_gids.resize(cellCount());
    for (std::size_t i = 0; i < m_gids.size(); ++i)
        m_gids[i] = qFromLittleEndian<std::uint32_t>(bytes.data() + 4 * i);
}

void TTmxReader::readObjectGroup(QXmlStreamReader& xml)
{
    // Refused on the second object layer; child elements other than <object> are skipped.
    if (m_objectLayer)
        misfit(QStringLiteral("it has more than one object layer; a level has one"));
    m_objectLayer = true;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("object"))
            readObject(xml);
        else
            xml.skipCurrentElement();
    }
}

void TTmxReader::readObject(QXmlStreamReader& xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    // The label names the object in messages by its id, or by its position in the layer when it
    // has no id.
    const QString label =
        attributes.hasAttribute(QLatin1String("id"))
            ? QStringLiteral("object %1").arg(attributes.value(QLatin1String("id")))
            : QStringLiteral("object number %1 of its layer").arg(m_objects.size() + 1);
    QHash<QString, QString> properties;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("properties"))
            properties = readProperties(xml);
        else
            xml.skipCurrentElement();
    }
    // On an XML error no object is added; read reports the fault.
    if (xml.hasError())
        return;

    auto int32 = [](const QString& text) -> std::optional<std::int32_t> {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        return ok ? std::optional<std::int32_t>(value) : std::nullopt;
    };
    // Tiled's own object type stands in for a missing property.
    const QString typeText = properties.value(QStringLiteral("type"),
                                              attributes.value(QLatin1String("type")).toString());
    const std::optional<std::int32_t> type = int32(typeText);
    if (!type)
        misfit(QStringLiteral("%1 has no property type with a 32-bit integer value").arg(label));
    // An absent param reads as 0, but a param that is present must be an integer.
    std::optional<std::int32_t> param = 0;
    if (properties.contains(QStringLiteral("param")))
        param = int32(properties.value(QStringLiteral("param")));
    if (!param)
        misfit(QStringLiteral("%1 has the property param \"%2\", not a 32-bit integer")
                   .arg(label, properties.value(QStringLiteral("param"))));

    // Positions snap to whole pixels; a tile object stands on its bottom edge.
    auto number = [&](const char* name) {
        const QStringView text = attributes.value(QLatin1String(name));
        bool ok = true;
        // A missing or empty coordinate reads as 0.
        const double value = text.isEmpty() ? 0.0 : text.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            misfit(QStringLiteral("%1 has %2=\"%3\", not a number").arg(label, name, text));
        return value;
    };
    // Tiled places a tile object by its bottom-left corner, so its height is subtracted to get the
    // top.
    double y = number("y");
    if (attributes.hasAttribute(QLatin1String("gid")))
        y -= number("height");
    auto pixel = [&](double value, const char* name) {
        // std::round rounds halves away from zero: 10.5 becomes 11 and -2.5 becomes -3.
        const double rounded = std::round(value);
        if (rounded < std::numeric_limits<std::int32_t>::min() ||
            rounded > std::numeric_limits<std::int32_t>::max())
            misfit(QStringLiteral("%1 lies at %2 %3, outside a level's 32-bit positions")
                       .arg(label, name)
                       .arg(value));
        return std::int32_t(rounded);
    };
    // The fields are type, param, x, y, in that order.
    m_objects.push_back({*type, *param, pixel(number("x"), "x"), pixel(y, "y")});
}

// Suppose a level stored a tile width of 0 and the map shows 1. The property "0" clamps to 1,
// which equals shown, so 0 is restored. Once the map is edited to show 32 the clamp no longer
// matches and 32 is used. A property that is not an integer is ignored.
std::int32_t TTmxReader::storedMetric(const QString& name, std::int64_t shown) const
{
    // Kept only while the map still shows what the level stored.
    const auto found = m_properties.constFind(name);
    if (found != m_properties.cend()) {
        bool ok = false;
        const std::int32_t stored = found->toInt(&ok);
        if (ok && std::clamp(stored, std::int32_t(1), MaxTileMetric) == shown)
            return stored;
    }
    return std::int32_t(shown);
}

// An absent property leaves the bytes as they were, which is zeros in fillDocument.
void TTmxReader::hexProperty(const QString& name, std::uint8_t* bytes, int size) const
{
    const auto found = m_properties.constFind(name);
    if (found == m_properties.cend())
        return;
    const QByteArray text = found->toLatin1();
    // Exactly two hex digits per byte, in either case, are accepted.
    const bool hex = text.size() == 2 * size && std::all_of(text.begin(), text.end(), [](char c) {
                         return std::isxdigit(uchar(c));
                     });
    // The second test refuses text whose characters change when converted to Latin-1.
    if (!hex || *found != QString::fromLatin1(text))
        misfit(QStringLiteral("its map property %1 is \"%2\"; it must be %3 hexadecimal digits")
                   .arg(name, found->left(2 * size + 8))
                   .arg(2 * size));
    const QByteArray decoded = QByteArray::fromHex(text);
    std::memcpy(bytes, decoded.constData(), std::size_t(size));
}

// An absent flag reads as 0; a present one must lie between 0 and 255.
std::uint8_t TTmxReader::flagProperty(const QString& name) const
{
    const auto found = m_properties.constFind(name);
    if (found == m_properties.cend())
        return 0;
    bool ok = false;
    const int value = found->trimmed().toInt(&ok);
    if (!ok || value < 0 || value > 255)
        misfit(QStringLiteral("its map property %1 is \"%2\"; it must be an integer from 0 to 255")
                   .arg(name, found->left(20)));
    return std::uint8_t(value);
}

// With no tileset image the level names no tile bitmap.
QString TTmxReader::tileBitmapName() const
{
    const QString& image = m_tileset->image;
    if (image.isEmpty())
        return {};
    // The name the level stored, as long as it still names the tileset's image.
    const auto stored = m_properties.constFind(TileBitmapProperty);
    if (stored != m_properties.cend() && !stored->isEmpty() &&
        absoluteIn(m_currentFolder, *stored) == image)
        return *stored;
    // With current folder /a, the image /a/gfx/t.bmp becomes "gfx/t.bmp". The image /b/t.bmp would
    // give "../b/t.bmp", which climbs out of the folder, so its absolute path is kept instead.
    const QString relative = QDir(m_currentFolder).relativeFilePath(image);
    const bool below = !relative.startsWith(QLatin1String("../")) &&
                       relative != QLatin1String("..") && !QDir::isAbsolutePath(relative);
    return below ? relative : image;
}

QString TTmxReader::nameWithField(const QString& property, QString name,
                                  char (&field)[LevelNameFieldSize]) const
{
    // The field is zeroed first, so a name without a Field property gets a plain field.
    std::memset(field, 0, LevelNameFieldSize);
    if (!m_properties.contains(property + FieldSuffix))
        return name;
    hexProperty(property + FieldSuffix, reinterpret_cast<std::uint8_t*>(field), LevelNameFieldSize);
    // An unchanged name keeps the field's bytes, which its text may not tell exactly.
    return name == xmlSafe(fieldName(field)) ? fieldName(field) : name;
}

// Builds the level from everything read: tiles from gids, header bytes from properties, names,
// cells and objects.
void TTmxReader::fillDocument(TLevelDocument& doc, const TTileMetrics& metrics) const
{
    // Gids first, so that a map with a bad cell changes nothing.
    const TTileset& tileset = *m_tileset;
    std::vector<std::uint8_t> tiles(m_gids.size());
    for (std::size_t i = 0; i < m_gids.size(); ++i) {
        const std::uint32_t gid = m_gids[i];
        // Cells are row-major: with a width of 20, index 45 is cell (5, 2). A width of 0 means no
        // gids, so the loop never divides.
        const auto x = std::int64_t(i % std::size_t(m_width));
        const auto y = std::int64_t(i / std::size_t(m_width));
        // A gid with any of its top four bits set, such as 0x80000001, draws its tile transformed,
        // which a level cannot store.
        if (gid & TransformBits)
            misfit(QStringLiteral("its cell (%1, %2) is flipped or rotated; a level's tiles are "
                                  "drawn as they are")
                       .arg(x)
                       .arg(y));
        // An empty cell reads as tile 0, what a cleared level holds.
        if (gid == 0)
            continue;
        // Gids count from the tileset's first gid: with firstgid 1, gid 5 is tile 4.
        const std::int64_t tile = std::int64_t(gid) - tileset.firstGid;
        if (tile < 0 || tile >= tileset.tileCount)
            misfit(QStringLiteral("its cell (%1, %2) holds gid %3, outside its tileset (gids %4 "
                                  "to %5)")
                       .arg(x)
                       .arg(y)
                       .arg(gid)
                       .arg(tileset.firstGid)
                       .arg(tileset.firstGid + tileset.tileCount - 1));
        if (tile >= TileCount)
            misfit(QStringLiteral("its cell (%1, %2) holds tile %3 of its tileset; a level has "
                                  "tiles 0 to %4")
                       .arg(x)
                       .arg(y)
                       .arg(tile)
                       .arg(TileCount - 1));
        tiles[i] = std::uint8_t(tile);
    }

    // The document is reset to the new metrics before any of its content is set.
    doc.Reset(metrics.TileWidth, metrics.TileHeight, metrics.TilesPerRow);
    TLevelHeader h;
    // Header fields that no property supplies are left zero.
    std::memset(&h, 0, sizeof h);
    h.TileWidth = metrics.TileWidth;
    h.TileHeight = metrics.TileHeight;
    h.TilesPerRow = metrics.TilesPerRow;
    hexProperty(PrefixProperty, h.Prefix, sizeof h.Prefix);
    hexProperty(SpareProperty, h.Spare, sizeof h.Spare);
    hexProperty(TrailerProperty, h.Trailer, sizeof h.Trailer);
    h.FixedWidth = flagProperty(FixedWidthProperty);
    h.FixedHeight = flagProperty(FixedHeightProperty);
    // Both sizes were checked against MapColumns and MapRows, so the narrowing conversions keep
    // their values.
    h.Width = std::int32_t(m_width);
    h.Height = std::int32_t(m_height);
    // The bitmap name comes from the tileset image; the object file name has no map counterpart
    // and comes from its property alone.
    const QString tileBitmap =
        nameWithField(TileBitmapProperty, tileBitmapName(), h.TileBitmapFile);
    const QString objectFile =
        nameWithField(ObjectFileProperty, m_properties.value(ObjectFileProperty), h.ObjectFile);
    doc.setHeader(h);
    doc.setTileBitmapFileName(tileBitmap);
    doc.setObjectFileName(objectFile);
    {
        // Cells are set through an edit object scoped to this block, which ends before the objects
        // are appended.
        TCellEdit edit(doc);
        for (std::size_t i = 0; i < tiles.size(); ++i)
            edit.set(int(i % std::size_t(m_width)), int(i / std::size_t(m_width)), tiles[i]);
    }
    // Objects keep the order they had in the object layer.
    for (const TLevelObject& object : m_objects)
        doc.AppendObject(object);
}

} // namespace

QByteArray LevelToTmx(const TLevelDocument& doc, const TTileMetrics& metrics,
                      const TObjectCatalogue& catalogue, const QString& mapFolder,
                      const QString& currentFolder)
{
    // TMX sizes are positive: the map shows the metrics the view uses.
    const TTileMetrics shown = UsableMetrics(metrics);
    QByteArray tmx;
    QXmlStreamWriter xml(&tmx);
    xml.setAutoFormatting(true);
    // Indentation of one space per level.
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("map"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.8"));
    xml.writeAttribute(QStringLiteral("orientation"), QStringLiteral("orthogonal"));
    xml.writeAttribute(QStringLiteral("renderorder"), QStringLiteral("right-down"));
    xml.writeAttribute(QStringLiteral("width"), QString::number(doc.Header().Width));
    xml.writeAttribute(QStringLiteral("height"), QString::number(doc.Header().Height));
    xml.writeAttribute(QStringLiteral("tilewidth"), QString::number(shown.TileWidth));
    xml.writeAttribute(QStringLiteral("tileheight"), QString::number(shown.TileHeight));
    xml.writeAttribute(QStringLiteral("infinite"), QStringLiteral("0"));
    // Layer ids 1 and 2 are used, so Tiled would give the next new layer id 3; nextobjectid
    // likewise follows the objects' ids 1 to n.
    xml.writeAttribute(QStringLiteral("nextlayerid"), QStringLiteral("3"));
    xml.writeAttribute(QStringLiteral("nextobjectid"), QString::number(doc.ObjectListCount() + 1));
    writeMapProperties(xml, doc, metrics, shown);
    writeTileset(xml, doc, shown, mapFolder, currentFolder);

    xml.writeStartElement(QStringLiteral("layer"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("Tiles"));
    xml.writeAttribute(QStringLiteral("width"), QString::number(doc.Header().Width));
    xml.writeAttribute(QStringLiteral("height"), QString::number(doc.Header().Height));
    xml.writeStartElement(QStringLiteral("data"));
    xml.writeAttribute(QStringLiteral("encoding"), QStringLiteral("csv"));
    // The CSV text begins with a line break, so the first row of gids starts on its own line.
    xml.writeCharacters(csvCells(doc));
    xml.writeEndElement();
    xml.writeEndElement();

    writeObjects(xml, doc, shown, catalogue);
    xml.writeEndDocument();
    return tmx;
}

TTileMetrics LevelFromTmx(const QByteArray& tmx, const QString& mapName,
                          const QString& currentFolder, TLevelDocument& doc)
{
    // A fresh reader for each call, since its members hold one map's state.
    return TTmxReader(mapName, currentFolder).read(tmx, doc);
}

void ExportTmx(const QString& levelName, const QString& mapName)
{
    TLevelDocument doc;
    // The document is reset to these metrics before the level file is read into it.
    doc.Reset(16, 16, 4);
    QFile file(levelName);
    OpenForReading(file);
    const TTileMetrics metrics = ReadLevel(file, doc);
    // The level's names lead beside it where the current folder has no such file.
    TObjectCatalogue catalogue;
    // The object catalogue supplies the names and sizes written for each object.
    catalogue.Load(ResolveLevelPath(doc.ObjectFileName(), levelName));
    const QString bitmap = doc.TileBitmapFileName();
    // If the bitmap name resolves beside the level, it is relative to the level's folder.
    // Otherwise it is kept relative to the current folder, so the tileset image path points at the
    // same file either way.
    const QString namesFolder = ResolveLevelPath(bitmap, levelName) != bitmap
                                    ? LevelFolder(levelName)
                                    : QDir::currentPath();
    const QByteArray tmx =
        LevelToTmx(doc, metrics, catalogue, QFileInfo(mapName).absolutePath(), namesFolder);
    // The map is written through TSafeSaveFile and committed only after all of it has been
    // written.
    TSafeSaveFile out(mapName);
    out.write(tmx.constData(), tmx.size());
    out.commit();
}

void ImportTmx(const QString& mapName, const QString& levelName)
{
    QFile file(mapName);
    OpenForReading(file);
    const QByteArray tmx = file.readAll();
    // readAll reports no failure itself, so the file's error state is checked here to refuse a
    // partly read map.
    if (file.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("Cannot read map %1: %2").arg(mapName, file.errorString()));
    TLevelDocument doc;
    // The current folder is the one the stored bitmap name is made relative to.
    const TTileMetrics metrics = LevelFromTmx(tmx, mapName, QDir::currentPath(), doc);
    doc.setLevelFileName(levelName);
    // The level is written with the metrics the map supplied, including any that were restored
    // from properties.
    WriteLevel(doc, metrics);
}
