/*
 * Copies a level's cells and objects into a TLevelBlock, places a block's objects for a paste, and
 * converts blocks to and from the clipboard's bytes and tab-separated text. CopyCells and
 * CopyObjects move each object by minus the level pixel of the block's top-left cell, so block
 * objects hold positions relative to that corner. PastedObjects adds the paste origin back and
 * drops the objects that land outside the map. encode writes a fixed layout that decode reads in
 * the same order through Reader. Reader throws through damaged() as soon as the data runs short or
 * a value is out of range, so a decoded block's tiles, and its mask if it has one, are always
 * width * height long.
 */
#include "LevelBlock.h"

#include "CellChanges.h"
#include "Error.h"
#include "Viewport.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The whole map as a rectangle of cells, used to clip selections to it.
const QRect MapCells(0, 0, MapColumns, MapRows);

} // namespace

TLevelObject Offset(TLevelObject object, QPoint by)
{
    // Going through uint32 makes the sum wrap modulo 2^32 instead of overflowing a signed int: X =
    // 2147483647 moved by 1 gives -2147483648.
    object.X = std::int32_t(std::uint32_t(object.X) + std::uint32_t(by.x()));
    object.Y = std::int32_t(std::uint32_t(object.Y) + std::uint32_t(by.y()));
    return object;
}

TPastedObjects PastedObjects(const TLevelDocument& document, const TLevelBlock& block,
                             QPoint origin, const TViewport& viewport)
{
    // In 64 bits: a block's offsets may be anything a 32-bit number holds, and must not wrap
    // around into the map.
    const qint64 width = qint64(MapColumns) * viewport.tileWidth();
    // The map's extent in level pixels; an object at x == width lies just past the last column and
    // counts as outside.
    const qint64 height = qint64(MapRows) * viewport.tileHeight();
    TPastedObjects pasted;
    for (const TLevelObject& object : block.objects) {
        const qint64 x = qint64(object.X) + origin.x();
        const qint64 y = qint64(object.Y) + origin.y();
        if (x < 0 || x >= width || y < 0 || y >= height)
            ++pasted.outside;
        else
            pasted.objects.push_back({object.Type, object.Param, std::int32_t(x), std::int32_t(y)});
    }
    // Only the objects that will be kept are counted, and the check comes before anything is
    // pasted, so the throw leaves the level as it was.
    const qint64 count = qint64(document.ObjectListCount()) + qint64(pasted.objects.size());
    if (count > MaxLevelObjects)
        throw TError(QCoreApplication::translate("TLevelBlock",
                                                 "Pasting the block's %1 objects would give the "
                                                 "level %2, more than the %3 a level file holds. "
                                                 "Nothing is pasted.")
                         .arg(pasted.objects.size())
                         .arg(count)
                         .arg(MaxLevelObjects));
    return pasted;
}

QString LeftOutText(qsizetype outside, const TViewport& viewport)
{
    return QCoreApplication::translate("TLevelBlock",
                                       "%1 of the block's objects would lie outside the map, %2 x "
                                       "%3 pixels from (0, 0), and are left out.")
        .arg(outside)
        .arg(qint64(MapColumns) * viewport.tileWidth())
        .arg(qint64(MapRows) * viewport.tileHeight());
}

std::vector<int> ObjectsInCells(const TLevelDocument& document, const QRegion& cells,
                                const TViewport& viewport)
{
    std::vector<int> inside;
    for (int i = 0; i < document.ObjectListCount(); ++i) {
        const TLevelObject& object = document.ObjectAt(i);
        // An object belongs to the cell that holds its top-left pixel; the loop walks the list in
        // order, so the indices come out ascending.
        if (cells.contains(viewport.levelCellAt(QPoint(object.X, object.Y))))
            inside.push_back(i);
    }
    return inside;
}

TLevelBlock CopyCells(const TLevelDocument& document, const QRegion& cells,
                      const TViewport& viewport)
{
    TLevelBlock block;
    // Cells outside the map drop out; a selection that is empty, or lies wholly outside the map,
    // gives an empty block.
    const QRegion inside = cells & MapCells;
    const QRect bounds = inside.boundingRect();
    if (bounds.isEmpty())
        return block;
    block.width = bounds.width();
    block.height = bounds.height();
    block.tiles = TCellChanges::tilesIn(document.Map(), bounds);
    // A single rectangle fills its bounds exactly, so present stays empty, which means every cell
    // is held. Only a region of several rectangles needs a mask: 2x1 rectangles at rows 0 and 2
    // give 2x3 bounds whose middle row stays 0.
    if (inside.rectCount() > 1) {
        block.present.assign(block.tiles.size(), 0);
        for (const QRect& rect : inside)
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                std::memset(block.present.data() + std::size_t(y - bounds.top()) * block.width +
                                (rect.left() - bounds.left()),
                            1, std::size_t(rect.width()));
    }
    // The level pixel of the bounds' top-left cell; each object is moved by its negative, so
    // object positions are relative to the block's corner.
    const QPoint origin = viewport.levelPixelOfCell(bounds.topLeft());
    for (int i : ObjectsInCells(document, inside, viewport))
        block.objects.push_back(Offset(document.ObjectAt(i), -origin));
    return block;
}

TLevelBlock CopyObjects(const TLevelDocument& document, const std::vector<int>& objects,
                        const TViewport& viewport)
{
    TLevelBlock block;
    if (objects.empty())
        return block;
    // Starting at int's maximum lets the first object replace both coordinates. X and Y are taken
    // as separate minima, so the corner need not be any one object's position.
    QPoint corner(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    for (int i : objects) {
        const TLevelObject& object = document.ObjectAt(i);
        corner = QPoint(std::min(corner.x(), object.X), std::min(corner.y(), object.Y));
    }
    // Snapping the corner to its cell's top-left pixel keeps each object's offset within its cell.
    const QPoint origin = viewport.levelPixelOfCell(viewport.levelCellAt(corner));
    for (int i : objects)
        block.objects.push_back(Offset(document.ObjectAt(i), -origin));
    return block;
}

namespace BlockFormat {

const char* const MimeType = "application/x-ordelin-block";

namespace {

// "ORDLBLK" and the format's version.
constexpr char Magic[8] = {'O', 'R', 'D', 'L', 'B', 'L', 'K', '1'};

// Little-endian: the lowest byte goes first, matching Reader::int32.
void put(QByteArray& data, std::int32_t value)
{
    const auto u = std::uint32_t(value);
    const char bytes[4] = {char(u & 0xff), char((u >> 8) & 0xff), char((u >> 16) & 0xff),
                           char(u >> 24)};
    data.append(bytes, 4);
}

[[noreturn]] void damaged()
{
    throw TError(
        QCoreApplication::translate("TLevelBlock", "The level block on the clipboard is damaged."));
}

// Reads from the front of the data, refusing to read beyond its end.
class Reader
{
public:
    explicit Reader(const QByteArray& data) : m_data(data) {}
    const char* take(qsizetype count)
    {
        // Comparing the count with what is left, rather than adding it to m_at, cannot overflow.
        if (count < 0 || m_data.size() - m_at < count)
            damaged();
        const char* at = m_data.constData() + m_at;
        m_at += count;
        return at;
    }
    std::int32_t int32()
    {
        const auto* b = reinterpret_cast<const unsigned char*>(take(4));
        return std::int32_t(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                            std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
    }
    qsizetype left() const { return m_data.size() - m_at; }

private:
    const QByteArray& m_data;
    qsizetype m_at = 0;
};

} // namespace

// The layout is 8 magic bytes, then width and height as int32, then a flag byte that is 1 when a
// mask follows, then width * height tile bytes, the mask bytes if flagged, the object count, and
// four int32 per object. A 2x1 block with no mask and no objects takes 8+4+4+1+2+4 = 23 bytes.
QByteArray encode(const TLevelBlock& block)
{
    QByteArray data(Magic, sizeof Magic);
    put(data, block.width);
    put(data, block.height);
    data.append(char(block.present.empty() ? 0 : 1));
    data.append(reinterpret_cast<const char*>(block.tiles.data()), qsizetype(block.tiles.size()));
    data.append(reinterpret_cast<const char*>(block.present.data()),
                qsizetype(block.present.size()));
    put(data, std::int32_t(block.objects.size()));
    for (const TLevelObject& object : block.objects)
        for (std::int32_t value : {object.Type, object.Param, object.X, object.Y})
            put(data, value);
    return data;
}

TLevelBlock decode(const QByteArray& data)
{
    Reader in(data);
    if (std::memcmp(in.take(sizeof Magic), Magic, sizeof Magic) != 0)
        damaged();
    TLevelBlock block;
    block.width = in.int32();
    block.height = in.int32();
    // Bounding the size by the map before computing the area keeps the area small, and take still
    // refuses an area larger than the data holds.
    if (block.width < 0 || block.width > MapColumns || block.height < 0 || block.height > MapRows)
        damaged();
    const qsizetype area = qsizetype(block.width) * block.height;
    const char masked = *in.take(1);
    if (masked != 0 && masked != 1)
        damaged();
    const auto* tiles = reinterpret_cast<const std::uint8_t*>(in.take(area));
    block.tiles.assign(tiles, tiles + area);
    if (masked) {
        const auto* present = reinterpret_cast<const std::uint8_t*>(in.take(area));
        block.present.assign(present, present + area);
        if (std::any_of(block.present.begin(), block.present.end(),
                        [](std::uint8_t p) { return p > 1; }))
            damaged();
    }
    const std::int32_t count = in.int32();
    // Each object takes 16 bytes, so a larger count cannot be met; checking it before reserve
    // stops a bogus count from reserving a huge vector.
    if (count < 0 || count > in.left() / 16)
        damaged();
    block.objects.reserve(std::size_t(count));
    for (std::int32_t i = 0; i < count; ++i) {
        TLevelObject object;
        object.Type = in.int32();
        object.Param = in.int32();
        object.X = in.int32();
        object.Y = in.int32();
        block.objects.push_back(object);
    }
    // Bytes left over after the last object mean the data is no block of this format.
    if (in.left() != 0)
        damaged();
    return block;
}

QString text(const TLevelBlock& block)
{
    QString text;
    // Every row ends with a newline, the last included; an absent cell leaves an empty field
    // between tabs, so each row keeps width - 1 tabs.
    for (int y = 0; y < block.height; ++y) {
        for (int x = 0; x < block.width; ++x) {
            if (x > 0)
                text += QLatin1Char('\t');
            if (block.holds(x, y))
                text += QString::number(block.tile(x, y));
        }
        text += QLatin1Char('\n');
    }
    return text;
}

std::optional<TLevelBlock> fromText(const QString& text)
{
    QString lines = text;
    // CRLF is turned to LF before lone CRs are, so "\r\n" does not become two line breaks.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList rows = lines.split(QLatin1Char('\n'));
    // Trailing blank rows go, including the empty last piece that text()'s final newline leaves
    // after the split.
    while (!rows.isEmpty() && rows.back().trimmed().isEmpty())
        rows.removeLast();
    if (rows.isEmpty() || rows.size() > MapRows)
        return std::nullopt;
    std::vector<QStringList> fields;
    int width = 0;
    for (const QString& row : rows) {
        fields.push_back(row.split(QLatin1Char('\t')));
        // The width is that of the longest row; the cells that shorter rows lack stay absent.
        width = std::max(width, int(fields.back().size()));
    }
    if (width > MapColumns)
        return std::nullopt;
    TLevelBlock block;
    block.width = width;
    block.height = int(rows.size());
    block.tiles.assign(std::size_t(width) * block.height, 0);
    block.present.assign(block.tiles.size(), 0);
    bool any = false;
    for (int y = 0; y < block.height; ++y)
        for (int x = 0; x < int(fields[y].size()); ++x) {
            const QString field = fields[y][x].trimmed();
            if (field.isEmpty())
                continue;
            bool ok = false;
            const int tile = field.toInt(&ok);
            // A field that is no number, such as "a", or any number outside 0..255 rejects the
            // whole text.
            if (!ok || tile < 0 || tile > 255)
                return std::nullopt;
            block.tiles[std::size_t(y) * width + x] = std::uint8_t(tile);
            block.present[std::size_t(y) * width + x] = 1;
            any = true;
        }
    if (!any)
        return std::nullopt;
    // When every cell is filled, the mask is cleared, matching the form a rectangular copy has, so
    // the two compare equal.
    if (std::all_of(block.present.begin(), block.present.end(), [](std::uint8_t p) { return p; }))
        block.present.clear();
    return block;
}

} // namespace BlockFormat
