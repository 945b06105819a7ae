#include "LevelFile.h"

#include "Error.h"
#include "RegularFile.h"
#include "SafeSaveFile.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

constexpr std::int32_t MaxLevelSide = 1024;

using HeaderBytes = std::uint8_t[LevelHeaderSize];
using ObjectBytes = std::uint8_t[LevelObjectSize];

// The 32-bit header fields; every other byte of the record is carried as it stands.
constexpr std::size_t headerIntOffsets[] = {
    offsetof(TLevelHeader, TileWidth),   offsetof(TLevelHeader, TileHeight),
    offsetof(TLevelHeader, TilesPerRow), offsetof(TLevelHeader, Width),
    offsetof(TLevelHeader, Height),      offsetof(TLevelHeader, ObjectCount)};

void encodeHeader(const TLevelHeader& header, HeaderBytes& out)
{
    std::memcpy(out, &header, sizeof header);
    for (std::size_t offset : headerIntOffsets) {
        std::int32_t value;
        std::memcpy(&value, reinterpret_cast<const char*>(&header) + offset, sizeof value);
        qToLittleEndian(value, out + offset);
    }
}

TLevelHeader decodeHeader(const HeaderBytes& in)
{
    TLevelHeader header;
    std::memcpy(&header, in, sizeof header);
    for (std::size_t offset : headerIntOffsets) {
        const auto value = qFromLittleEndian<std::int32_t>(in + offset);
        std::memcpy(reinterpret_cast<char*>(&header) + offset, &value, sizeof value);
    }
    return header;
}

void encodeObject(const TLevelObject& object, ObjectBytes& out)
{
    qToLittleEndian(object.Type, out + 0);
    qToLittleEndian(object.Param, out + 4);
    qToLittleEndian(object.X, out + 8);
    qToLittleEndian(object.Y, out + 12);
}

TLevelObject decodeObject(const ObjectBytes& in)
{
    return {qFromLittleEndian<std::int32_t>(in + 0), qFromLittleEndian<std::int32_t>(in + 4),
            qFromLittleEndian<std::int32_t>(in + 8), qFromLittleEndian<std::int32_t>(in + 12)};
}

// The name and its NUL go over the start of the field; the bytes behind stay as they were.
// encodedName has made sure that both fit.
void putName(char (&field)[LevelNameFieldSize], const QByteArray& name)
{
    std::memcpy(field, name.constData(), std::size_t(name.size()));
    field[name.size()] = '\0';
}

QByteArray fieldBytes(const char (&field)[LevelNameFieldSize])
{
    return QByteArray(field, qstrnlen(field, LevelNameFieldSize));
}

QString nameText(const char (&field)[LevelNameFieldSize])
{
    return QFile::decodeName(fieldBytes(field));
}

// A name that still reads as the field does keeps the field's bytes: decoding is lossy for
// bytes that are not valid in the local encoding (Windows-1251 names of the original
// program's files), and encoding the decoded text again would change them. A name that leaves
// no room for its NUL is refused, also one read from a field it fills: cut, it would name
// another file.
QByteArray encodedName(const QString& name, const char (&field)[LevelNameFieldSize],
                       const char* role)
{
    QByteArray bytes = name == nameText(field) ? fieldBytes(field) : QFile::encodeName(name);
    if (bytes.size() >= LevelNameFieldSize)
        throw EWriteError(QStringLiteral("The %1 file name is %2 bytes long; a level file holds at "
                                         "most %3 bytes: %4")
                              .arg(QLatin1String(role))
                              .arg(bytes.size())
                              .arg(LevelNameFieldSize - 1)
                              .arg(name));
    return bytes;
}

std::int32_t clampSide(std::int32_t side)
{
    return std::clamp(side, std::int32_t(0), MaxLevelSide);
}

[[noreturn]] void refuse(const QFile& file, const QString& fault)
{
    throw EReadError(
        QStringLiteral("Cannot read level file %1: %2").arg(ShownFileName(file), fault));
}

} // namespace

// The reader fills the map and the header in place, and the writer records what it wrote,
// without either counting as an edit; nothing else outside the document may.
class TLevelFileAccess
{
public:
    static TTileMap& map(TLevelDocument& doc) { return doc.m_map; }
    static void readHeader(TLevelDocument& doc, const TLevelHeader& header,
                           std::vector<TLevelObject> objects)
    {
        doc.m_header = header;
        doc.m_objects = std::move(objects);
        doc.m_header.ObjectCount = doc.ObjectListCount();
        doc.m_tileBitmapFileName = nameText(header.TileBitmapFile);
        doc.m_objectFileName = nameText(header.ObjectFile);
        doc.m_tileMetrics = {header.TileWidth, header.TileHeight, header.TilesPerRow};
        doc.report(TDocumentChange::Kind::Reset);
    }
    static void written(TLevelDocument& doc, const TLevelHeader& header)
    {
        doc.setHeader(header);
        doc.setModified(false);
    }
};

TTileMetrics UsableMetrics(const TTileMetrics& metrics)
{
    auto usable = [](std::int32_t v) { return std::clamp(v, std::int32_t(1), MaxTileMetric); };
    return {usable(metrics.TileWidth), usable(metrics.TileHeight), usable(metrics.TilesPerRow)};
}

TLevelExtent TrimmedExtent(const TTileMap& map)
{
    // Each row is ORed into one accumulator per column: the last non-zero byte of the
    // accumulator gives the width, the last row with any bits the height.
    constexpr int Words = MapColumns / 8;
    std::uint64_t columns[Words] = {};
    int lastRow = -1;
    for (int y = 0; y < MapRows; ++y) {
        const std::uint8_t* row = map.row(y);
        std::uint64_t any = 0;
        for (int i = 0; i < Words; ++i) {
            std::uint64_t word;
            std::memcpy(&word, row + 8 * i, sizeof word);
            columns[i] |= word;
            any |= word;
        }
        if (any != 0)
            lastRow = y;
    }
    std::uint8_t columnBytes[MapColumns];
    std::memcpy(columnBytes, columns, sizeof columnBytes);
    int lastColumn = MapColumns - 1;
    while (lastColumn >= 0 && columnBytes[lastColumn] == 0)
        --lastColumn;
    return {std::max(2, lastColumn + 1), std::max(2, lastRow + 1)};
}

TLevelExtent StoredSides(const TLevelDocument& doc)
{
    const TLevelHeader& h = doc.Header();
    TLevelExtent sides{h.Width, h.Height};
    if (!h.FixedWidth || !h.FixedHeight) {
        const TLevelExtent extent = TrimmedExtent(doc.Map());
        if (!h.FixedWidth)
            sides.Width = extent.Width;
        if (!h.FixedHeight)
            sides.Height = extent.Height;
    }
    return {clampSide(sides.Width), clampSide(sides.Height)};
}

// What the reader would refuse is never written.
void checkObjectCount(const TLevelDocument& doc)
{
    if (doc.ObjectListCount() > MaxLevelObjects)
        throw EWriteError(
            QStringLiteral("The level holds %1 objects; a level file holds at most %2")
                .arg(doc.ObjectListCount())
                .arg(MaxLevelObjects));
}

TLevelHeader WriteLevelData(const TLevelDocument& doc, const TTileMetrics& metrics,
                            TSafeSaveFile& file)
{
    checkObjectCount(doc);
    TLevelHeader header = doc.Header();
    putName(header.TileBitmapFile,
            encodedName(doc.TileBitmapFileName(), doc.Header().TileBitmapFile, "tile bitmap"));
    putName(header.ObjectFile,
            encodedName(doc.ObjectFileName(), doc.Header().ObjectFile, "object catalogue"));
    header.ObjectCount = doc.ObjectListCount();
    header.TileWidth = metrics.TileWidth;
    header.TileHeight = metrics.TileHeight;
    header.TilesPerRow = metrics.TilesPerRow;
    const TLevelExtent sides = StoredSides(doc);
    header.Width = sides.Width;
    header.Height = sides.Height;

    HeaderBytes headerBytes;
    encodeHeader(header, headerBytes);
    file.write(headerBytes, sizeof headerBytes);
    // Rows of the full width lie back to back in the map as in the file: one transfer for all.
    if (header.Width == MapColumns)
        file.write(doc.Map().data(), qint64(header.Width) * header.Height);
    else if (header.Width > 0)
        for (int y = 0; y < header.Height; ++y)
            file.write(doc.Map().row(y), header.Width);
    for (int i = 0; i < header.ObjectCount; ++i) {
        ObjectBytes record;
        encodeObject(doc.ObjectAt(i), record);
        file.write(record, sizeof record);
    }
    return header;
}

void WriteLevel(TLevelDocument& doc, const TTileMetrics& metrics)
{
    // Names that do not fit and too many objects are refused before the target is touched, and
    // the document's header only changes once the file is safely in place.
    encodedName(doc.TileBitmapFileName(), doc.Header().TileBitmapFile, "tile bitmap");
    encodedName(doc.ObjectFileName(), doc.Header().ObjectFile, "object catalogue");
    checkObjectCount(doc);
    TSafeSaveFile file(doc.LevelFileName());
    const TLevelHeader header = WriteLevelData(doc, metrics, file);
    file.commit();

    TLevelFileAccess::written(doc, header);
}

void WriteLevel(TLevelDocument& doc)
{
    WriteLevel(doc, doc.tileMetrics());
}

TTileMetrics ReadLevel(QFile& file, TLevelDocument& doc)
{
    HeaderBytes headerBytes;
    if (file.read(reinterpret_cast<char*>(headerBytes), sizeof headerBytes) != sizeof headerBytes)
        refuse(file,
               QStringLiteral("it is shorter than a level header (%1 bytes)").arg(LevelHeaderSize));
    const TLevelHeader header = decodeHeader(headerBytes);

    if (header.Width < 0 || header.Width > MaxLevelSide)
        refuse(file, QStringLiteral("its width %1 lies outside 0..1024").arg(header.Width));
    if (header.Height < 0 || header.Height > MaxLevelSide)
        refuse(file, QStringLiteral("its height %1 lies outside 0..1024").arg(header.Height));
    if (header.ObjectCount < 0)
        refuse(file, QStringLiteral("its object count %1 is negative").arg(header.ObjectCount));
    if (header.ObjectCount > MaxLevelObjects)
        refuse(file, QStringLiteral("its object count %1 is more than the %2 a level may hold")
                         .arg(header.ObjectCount)
                         .arg(MaxLevelObjects));

    const qint64 rowBytes = qint64(header.Width) * header.Height;
    const qint64 objectBytes = qint64(header.ObjectCount) * LevelObjectSize;
    const QString shortRows = QStringLiteral("it ends before its %1 rows of %2 cells")
                                  .arg(header.Height)
                                  .arg(header.Width);
    const QString shortObjects = QStringLiteral("it ends before the %1 object records its header "
                                                "announces")
                                     .arg(header.ObjectCount);
    if (!file.isSequential()) {
        // Checked up front so that an absurd object count never turns into a huge allocation.
        const qint64 rest = file.size() - file.pos();
        if (rest < rowBytes)
            refuse(file, shortRows);
        if (rest - rowBytes < objectBytes)
            refuse(file, shortObjects);
    }

    // The rows go straight into the map, which Reset left zero; a failed read zeroes them again.
    TTileMap& map = TLevelFileAccess::map(doc);
    auto clearRows = [&] {
        for (int y = 0; y < header.Height; ++y)
            std::fill_n(map.row(y), header.Width, std::uint8_t(0));
    };
    if (header.Width == MapColumns) {
        if (file.read(reinterpret_cast<char*>(map.data()), rowBytes) != rowBytes) {
            clearRows();
            refuse(file, shortRows);
        }
    } else if (header.Width > 0) {
        for (int y = 0; y < header.Height; ++y)
            if (file.read(reinterpret_cast<char*>(map.row(y)), header.Width) != header.Width) {
                clearRows();
                refuse(file, shortRows);
            }
    }

    std::vector<TLevelObject> objects;
    objects.reserve(file.isSequential() ? 0 : std::size_t(header.ObjectCount));
    // In blocks of records: a read per record costs more than decoding it.
    constexpr std::int32_t BlockRecords = 4096;
    std::vector<std::uint8_t> block;
    for (std::int32_t done = 0; done < header.ObjectCount;) {
        const std::int32_t count = std::min(BlockRecords, header.ObjectCount - done);
        const qint64 bytes = qint64(count) * LevelObjectSize;
        block.resize(std::size_t(bytes));
        if (file.read(reinterpret_cast<char*>(block.data()), bytes) != bytes) {
            clearRows();
            refuse(file, shortObjects);
        }
        for (std::int32_t i = 0; i < count; ++i)
            objects.push_back(decodeObject(
                *reinterpret_cast<const ObjectBytes*>(block.data() + i * LevelObjectSize)));
        done += count;
    }

    // Bytes behind the last announced record are not part of the level and are ignored.
    TLevelFileAccess::readHeader(doc, header, std::move(objects));
    return {header.TileWidth, header.TileHeight, header.TilesPerRow};
}

void OpenForReading(QFile& file)
{
    OpenRegularFile(file);
}
