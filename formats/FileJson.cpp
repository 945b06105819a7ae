/*
 * Converts a level document and an object catalogue to and from JSON, reads a JSON file, and
 * formats a top-level object for writing. Export writes header bytes as hex and names as strings,
 * or as {"hex": ...} where a name's bytes are not UTF-8, so import can restore every byte. Import
 * goes through the anonymous-namespace helpers: objectAt refuses unknown keys; integerField,
 * hexField and nameField give defaults for missing fields and check present ones. Each fault is
 * thrown as TSchemaError naming its path, such as "rows[3][7]: expected an integer".
 */
#include "FileJson.h"

#include "Error.h"
#include "HeaderFields.h"
#include "RegularFile.h"

#include <QByteArray>
#include <QFile>
#include <cstring>
#include <limits>

namespace {

using std::int32_t;
using std::int64_t;

std::string hexOf(const std::uint8_t* bytes, int size)
{
    return HexDigits(bytes, size).toStdString();
}

// Name bytes that are valid UTF-8 are a JSON string; any others (the original program's
// Windows-1251 names) an object holding them in hex, so that every byte comes back on import.
Json nameJson(const QByteArray& bytes)
{
    // Decoding and re-encoding gives back the same bytes only for valid UTF-8, since invalid
    // sequences become U+FFFD. So "abc" stays a string, while a lone 0xC0 becomes {"hex": "c0"}.
    // toHex writes lowercase, which is what hexBytes demands on import.
    if (QString::fromUtf8(bytes).toUtf8() == bytes)
        return bytes.toStdString();
    return {{"hex", bytes.toHex().toStdString()}};
}

// The bytes a level name field stands for: those read from the file while the name is
// unchanged, as the level writer keeps them.
QByteArray levelNameBytes(const QString& name, const char (&field)[LevelNameFieldSize])
{
    // The field is read up to its first NUL or its full size, whichever comes first.
    const QByteArray stored(field, qstrnlen(field, LevelNameFieldSize));
    // The stored bytes are kept while they still decode to the name, because encodeName need not
    // give back bytes that are not valid in the local encoding.
    return name == QFile::decodeName(stored) ? stored : QFile::encodeName(name);
}

[[noreturn]] void fail(const std::string& where, const std::string& fault)
{
    throw TSchemaError(where + ": " + fault);
}

const Json& objectAt(const Json& json, const std::string& where,
                     std::initializer_list<const char*> keys)
{
    if (!json.is_object())
        fail(where, "expected an object");
    // Keys are only checked to be known; none is required, and a missing one takes its default
    // where it is read.
    for (const auto& item : json.items()) {
        bool known = false;
        for (const char* key : keys)
            known = known || item.key() == key;
        if (!known)
            fail(where, "unknown field \"" + item.key() + "\"");
    }
    return json;
}

std::string joined(const std::string& where, const std::string& key)
{
    // For example, joined("", "rows") is "rows" and joined("header", "width") is "header.width".
    return where.empty() ? key : where + "." + key;
}

int64_t integerIn(const Json& value, const std::string& where, int64_t low, int64_t high)
{
    if (!value.is_number_integer())
        fail(where, "expected an integer");
    // An unsigned value above the int64_t range would turn negative when read as int64_t;
    // 18446744073709551615 would read as -1 and pass an int32 range. So such a value is measured
    // as unsigned first.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(high))
        fail(where, "out of range " + std::to_string(low) + ".." + std::to_string(high));
    const int64_t number = value.get<int64_t>();
    if (number < low || number > high)
        fail(where, "out of range " + std::to_string(low) + ".." + std::to_string(high));
    return number;
}

// A missing field takes its default; a present one must fit.
int64_t integerField(const Json& object, const std::string& where, const char* key,
                     int64_t fallback, int64_t low = std::numeric_limits<int32_t>::min(),
                     int64_t high = std::numeric_limits<int32_t>::max())
{
    const auto found = object.find(key);
    // Fields are 32-bit signed unless the caller narrows the range; the fallback itself is not
    // checked.
    return found == object.end() ? fallback : integerIn(*found, joined(where, key), low, high);
}

QByteArray hexBytes(const Json& value, const std::string& place, std::size_t size)
{
    // Size 0 accepts any even count of digits, as names use; a nonzero size needs exactly twice
    // that many digits, as the header byte fields do.
    const std::string fault =
        size ? "expected " + std::to_string(2 * size) + " lowercase hexadecimal digits"
             : "expected lowercase hexadecimal digits in pairs";
    if (!value.is_string())
        fail(place, fault);
    const std::string text = value.get<std::string>();
    // Uppercase digits are refused, so only lowercase hex, as toHex writes it, reads back.
    if ((size ? text.size() != 2 * size : text.size() % 2 != 0) ||
        text.find_first_not_of("0123456789abcdef") != std::string::npos)
        fail(place, fault);
    return QByteArray::fromHex(QByteArray::fromStdString(text));
}

QByteArray nameField(const Json& object, const std::string& where, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end())
        return {};
    const std::string place = joined(where, key);
    QByteArray bytes;
    if (found->is_string()) {
        // A JSON string is taken as its UTF-8 bytes.
        bytes = QByteArray::fromStdString(found->get<std::string>());
    } else if (found->is_object()) {
        // The object may hold only "hex", and it must hold it.
        const Json& hex = objectAt(*found, place, {"hex"});
        if (!hex.contains("hex"))
            fail(place, "expected a string or {\"hex\": ...}");
        bytes = hexBytes(hex["hex"], joined(place, "hex"), 0);
    } else {
        fail(place, "expected a string or {\"hex\": ...}");
    }
    // A NUL would end the name early when read back, since levelNameBytes reads a field only up to
    // its first NUL.
    if (bytes.contains('\0'))
        fail(place, "contains a NUL character");
    return bytes;
}

void hexField(const Json& object, const std::string& where, const char* key, std::uint8_t* bytes,
              int size)
{
    const auto found = object.find(key);
    // A missing field leaves the bytes as they were, which in LevelFromJson is the zero header of
    // a fresh TLevelHeaderFields.
    if (found == object.end())
        return;
    const QByteArray decoded = hexBytes(*found, joined(where, key), std::size_t(size));
    // hexBytes has already checked the digit count, so decoded holds exactly size bytes.
    std::memcpy(bytes, decoded.constData(), std::size_t(size));
}

const Json* arrayField(const Json& object, const std::string& where, const char* key)
{
    const auto found = object.find(key);
    // A missing field gives nullptr so callers can skip it; any present value that is not an array
    // is refused.
    if (found == object.end())
        return nullptr;
    if (!found->is_array())
        fail(joined(where, key), "expected an array");
    return &*found;
}

std::string indexed(const std::string& where, std::size_t index)
{
    return where + "[" + std::to_string(index) + "]";
}

} // namespace

Json LevelToJson(const TLevelDocument& doc, const TTileMetrics& metrics, const TLevelExtent& sides,
                 bool withRows)
{
    const TLevelHeader& h = doc.Header();
    Json json;
    // Width and height come from sides and the tile sizes come from metrics, not from the
    // document's header; the two names keep the bytes that were read unless they were changed.
    json["header"] = {
        {"prefix", hexOf(h.Prefix, sizeof h.Prefix)},
        {"fixedWidth", h.FixedWidth},
        {"fixedHeight", h.FixedHeight},
        {"spare", hexOf(h.Spare, sizeof h.Spare)},
        {"tileWidth", metrics.TileWidth},
        {"tileHeight", metrics.TileHeight},
        {"tilesPerRow", metrics.TilesPerRow},
        {"width", sides.Width},
        {"height", sides.Height},
        {"objectCount", h.ObjectCount},
        {"tileBitmapFile", nameJson(levelNameBytes(doc.TileBitmapFileName(), h.TileBitmapFile))},
        {"objectFile", nameJson(levelNameBytes(doc.ObjectFileName(), h.ObjectFile))},
        {"trailer", hexOf(h.Trailer, sizeof h.Trailer)},
    };
    // Without withRows, rows is left out, and LevelFromJson then sets no cell.
    if (withRows) {
        Json rows = Json::array();
        for (int y = 0; y < sides.Height; ++y) {
            Json row = Json::array();
            for (int x = 0; x < sides.Width; ++x)
                row.push_back(doc.Cell(x, y));
            rows.push_back(std::move(row));
        }
        json["rows"] = std::move(rows);
    }
    Json objects = Json::array();
    for (int i = 0; i < doc.ObjectListCount(); ++i) {
        const TLevelObject& o = doc.ObjectAt(i);
        objects.push_back({{"type", o.Type}, {"param", o.Param}, {"x", o.X}, {"y", o.Y}});
    }
    json["objects"] = std::move(objects);
    return json;
}

TTileMetrics LevelFromJson(const Json& json, TLevelDocument& doc)
{
    objectAt(json, "level", {"header", "rows", "objects"});
    // A missing header reads as an empty object, so every header field takes its default.
    static const Json noHeader = Json::object();
    const auto headerFound = json.find("header");
    const Json& header = objectAt(headerFound == json.end() ? noHeader : *headerFound, "header",
                                  {"prefix", "fixedWidth", "fixedHeight", "spare", "tileWidth",
                                   "tileHeight", "tilesPerRow", "width", "height", "objectCount",
                                   "tileBitmapFile", "objectFile", "trailer"});
    const std::string h = "header";

    // What a freshly started editor has: a zero header, tile metrics 16, 16 and 4.
    TLevelHeaderFields fields;
    fields.metrics = {int32_t(integerField(header, h, "tileWidth", 16)),
                      int32_t(integerField(header, h, "tileHeight", 16)),
                      int32_t(integerField(header, h, "tilesPerRow", 4))};
    hexField(header, h, "prefix", fields.prefix, sizeof fields.prefix);
    hexField(header, h, "spare", fields.spare, sizeof fields.spare);
    hexField(header, h, "trailer", fields.trailer, sizeof fields.trailer);
    fields.fixedWidth = std::uint8_t(integerField(header, h, "fixedWidth", 0, 0, 255));
    fields.fixedHeight = std::uint8_t(integerField(header, h, "fixedHeight", 0, 0, 255));
    fields.width = int32_t(integerField(header, h, "width", 0));
    fields.height = int32_t(integerField(header, h, "height", 0));
    // The count is checked for its range only: a level's count is always that of its list.
    integerField(header, h, "objectCount", 0);
    fields.tileBitmapFile = TLevelName::fromBytes(nameField(header, h, "tileBitmapFile"));
    fields.objectFile = TLevelName::fromBytes(nameField(header, h, "objectFile"));
    // Every header field is checked above, so a faulty header throws before StartLevel touches the
    // document; faults in rows or objects are found only after it has started.
    StartLevel(doc, fields);

    if (const Json* rows = arrayField(json, "", "rows")) {
        // Fewer rows than the map has, and rows shorter than the map, are allowed; only the cells
        // given are set.
        if (rows->size() > std::size_t(MapRows))
            fail("rows", "more than 1024 rows");
        for (std::size_t y = 0; y < rows->size(); ++y) {
            const Json& row = (*rows)[y];
            const std::string where = indexed("rows", y);
            if (!row.is_array())
                fail(where, "expected an array");
            if (row.size() > std::size_t(MapColumns))
                fail(where, "more than 1024 cells");
            // Each cell must be in 0..255, and a fault names its place, such as "rows[3][7]".
            for (std::size_t x = 0; x < row.size(); ++x)
                doc.SetCell(int(x), int(y),
                            std::uint8_t(integerIn(row[x], indexed(where, x), 0, 255)));
        }
    }
    if (const Json* objects = arrayField(json, "", "objects")) {
        if (objects->size() > std::size_t(MaxLevelObjects))
            fail("objects",
                 "more than the " + std::to_string(MaxLevelObjects) + " objects a level may hold");
        for (std::size_t i = 0; i < objects->size(); ++i) {
            const std::string where = indexed("objects", i);
            const Json& o = objectAt((*objects)[i], where, {"type", "param", "x", "y"});
            // Each object field is 32-bit signed and defaults to 0.
            doc.AppendObject({int32_t(integerField(o, where, "type", 0)),
                              int32_t(integerField(o, where, "param", 0)),
                              int32_t(integerField(o, where, "x", 0)),
                              int32_t(integerField(o, where, "y", 0))});
        }
    }
    // FinishLevel runs only after every row and object has been read.
    FinishLevel(doc);
    return fields.metrics;
}

Json CatalogueToJson(const TObjectCatalogue& catalogue)
{
    Json entries = Json::array();
    for (int i = 0; i < catalogue.Count(); ++i) {
        const TObjectInfo& e = catalogue.ObjectAt(i);
        entries.push_back({{"type", e.Type},
                           {"defaultParam", e.DefaultParam},
                           {"name", nameJson(FieldText(e.Name, sizeof e.Name))},
                           {"width", e.Width},
                           {"height", e.Height},
                           {"bitmapFile", nameJson(FieldText(e.BitmapFile, sizeof e.BitmapFile))}});
    }
    return {{"entries", std::move(entries)}};
}

void CatalogueFromJson(const Json& json, TObjectCatalogue& catalogue)
{
    objectAt(json, "catalogue", {"entries"});
    const Json* entries = arrayField(json, "", "entries");
    // When entries is absent, the catalogue is left as it is.
    if (!entries)
        return;
    if (entries->size() > std::size_t(TObjectCatalogue::MaxEntries))
        fail("entries", "more than " + std::to_string(TObjectCatalogue::MaxEntries) + " entries");
    for (std::size_t i = 0; i < entries->size(); ++i) {
        const std::string where = indexed("entries", i);
        const Json& e = objectAt((*entries)[i], where,
                                 {"type", "defaultParam", "name", "width", "height", "bitmapFile"});
        TObjectInfo info;
        info.Type = int32_t(integerField(e, where, "type", 0));
        info.DefaultParam = int32_t(integerField(e, where, "defaultParam", 0));
        info.Width = std::uint8_t(integerField(e, where, "width", 0, 0, 255));
        info.Height = std::uint8_t(integerField(e, where, "height", 0, 0, 255));
        // A name that does not fit its field is refused rather than cut short.
        const QByteArray name = nameField(e, where, "name");
        // A name must be at least one byte shorter than its field; one as long as the field is
        // refused.
        if (name.size() >= qsizetype(sizeof info.Name))
            fail(where + ".name", "longer than 31 bytes");
        const QByteArray bitmap = nameField(e, where, "bitmapFile");
        if (bitmap.size() >= qsizetype(sizeof info.BitmapFile))
            fail(where + ".bitmapFile", "longer than 33 bytes");
        SetFieldText(info.Name, sizeof info.Name, name);
        SetFieldText(info.BitmapFile, sizeof info.BitmapFile, bitmap);
        // Entries are appended one at a time, so the entries before a faulty one are already in
        // the catalogue when it throws.
        catalogue.appendEntry(info);
    }
}

Json ReadJsonFile(const QByteArray& fileName)
{
    // The decoded name is set on the QFile and used in the parse error message; OpenRegularFile
    // also receives the native bytes.
    const QString shown = QFile::decodeName(fileName);
    QFile file;
    file.setFileName(shown);
    OpenRegularFile(file, fileName);
    const QByteArray text = file.readAll();
    try {
        return Json::parse(text.constData(), text.constData() + text.size());
    } catch (const Json::parse_error& e) {
        // Parse errors become an EReadError that carries the file name and the parser's message.
        throw EReadError(
            QStringLiteral("%1 is not valid JSON: %2").arg(shown, QString::fromUtf8(e.what())));
    }
}

std::string FormatJson(const Json& json)
{
    // Top-level keys go one per line at indent 2. A non-empty array puts each element, dumped
    // compactly, on its own line at indent 4, so rows [1,2] and [3] print as "    [1,2]," and "
    // [3]". Other values are dumped at indent 2 and shifted two more spaces to the right.
    std::string text = "{";
    bool firstKey = true;
    for (const auto& item : json.items()) {
        text += firstKey ? "\n  " : ",\n  ";
        firstKey = false;
        // The key is dumped as a JSON string, so quotes and control characters in it are escaped.
        text += Json(item.key()).dump() + ": ";
        const Json& value = item.value();
        if (value.is_array() && !value.empty()) {
            text += "[";
            for (std::size_t i = 0; i < value.size(); ++i)
                text += (i ? ",\n    " : "\n    ") + value[i].dump();
            text += "\n  ]";
        } else {
            std::string nested = value.dump(2);
            // Inserting two spaces after each newline puts the value's inner lines under its key;
            // the search resumes at the inserted spaces and so finds the next original newline.
            for (std::size_t at = nested.find('\n'); at != std::string::npos;
                 at = nested.find('\n', at + 1))
                nested.insert(at + 1, "  ");
            text += nested;
        }
    }
    // An object with no keys gives "{}\n".
    return text + (firstKey ? "}\n" : "\n}\n");
}
