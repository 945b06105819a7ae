/*
 * Turns a level and a catalogue into plain lines of text. The level's header is built field by
 * field into a string. Its rows and objects are then written by pointer into one buffer, sized
 * beforehand, and appended to that string. Numbers below 10,000 come from a table built once on
 * first use; larger and negative numbers go through std::to_chars.
 */
#include "LevelText.h"

#include "FileNames.h"
#include "LevelDiff.h"
#include "ObjectCatalogue.h"

#include <charconv>
#include <cstring>
#include <memory>

namespace {

void appendNumber(std::string& out, long long value)
{
    // 24 bytes hold any long long, whose longest text is 20 characters with its sign.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// Names and texts in double quotes; a quote, a backslash and control bytes escaped, other bytes
// (also those that are no UTF-8) as they stand.
void appendQuoted(std::string& out, const QByteArray& bytes)
{
    static const char digits[] = "0123456789abcdef";
    out += '"';
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            // Each control byte becomes \x and two lowercase hex digits, so a line feed comes out
            // as \x0a and the text stays on one line.
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

struct TSmallNumbers
{
    static constexpr int Count = 10000;
    char text[Count][4];
    std::uint8_t length[Count];

    TSmallNumbers()
    {
        for (int i = 0; i < Count; ++i) {
            // Zeroed so that the bytes after a number's digits in its 4-byte slot are 0; 4 digits
            // are enough for every value below Count.
            char digits[8] = {};
            length[i] = std::uint8_t(std::to_chars(digits, digits + 8, i).ptr - digits);
            std::memcpy(text[i], digits, 4);
        }
    }
};

} // namespace

std::string LevelText(const TLevelDocument& doc)
{
    std::string head = "ordelin level\n";
    for (int f = 0; f < HeaderFieldCount; ++f) {
        const auto field = THeaderField(f);
        head += HeaderFieldName(field);
        head += ' ';
        if (field == THeaderField::TileBitmapFile)
            appendQuoted(head, FileNameBytes(doc.TileBitmapFileName()));
        else if (field == THeaderField::ObjectFile)
            appendQuoted(head, FileNameBytes(doc.ObjectFileName()));
        else
            head += HeaderFieldValue(doc, field).toStdString();
        head += '\n';
    }
    // The rows and objects go into one buffer sized for the longest text they can make (a row of
    // 1024 runs of "255 " and an object of four numbers of 11 characters), written by pointer:
    // a full level of 100,000 objects is a few megabytes, formatted in a few milliseconds.
    constexpr std::size_t RowMost = 16 + 4 * MapColumns;
    constexpr std::size_t ObjectMost = 32 + 4 * 11;
    const std::size_t most = RowMost * MapRows + ObjectMost * std::size_t(doc.ObjectListCount());
    std::unique_ptr<char[]> buffer(new char[most]);
    char* out = buffer.get();
    auto put = [&out](const char* text, std::size_t size) {
        std::memcpy(out, text, size);
        out += size;
    };
    // Numbers below 10,000 (every tile, count and most coordinates) from a table.
    static const TSmallNumbers small;
    auto number = [&out](long long value) {
        if (value >= 0 && value < TSmallNumbers::Count) {
            // Always copies 4 bytes but advances only by the number's length, so the extra bytes
            // are overwritten by the next write.
            std::memcpy(out, small.text[value], 4);
            out += small.length[value];
        } else {
            out = std::to_chars(out, out + 24, value).ptr;
        }
    };
    for (int y = 0; y < MapRows; ++y) {
        const std::uint8_t* row = doc.Map().row(y);
        // The tiles after the last nonzero one are left out, and an all-zero row gives no line at
        // all.
        int last = MapColumns - 1;
        while (last >= 0 && row[last] == 0)
            --last;
        if (last < 0)
            continue;
        put("row ", 4);
        number(y);
        *out++ = ':';
        for (int x = 0; x <= last;) {
            // Extends the run over equal tiles: tiles 5 5 5 0 7 in row 3 give "row 3: 5*3 0 7".
            int end = x + 1;
            while (end <= last && row[end] == row[x])
                ++end;
            *out++ = ' ';
            number(row[x]);
            if (end - x > 1) {
                *out++ = '*';
                number(end - x);
            }
            x = end;
        }
        *out++ = '\n';
    }
    for (int i = 0; i < doc.ObjectListCount(); ++i) {
        const TLevelObject& o = doc.ObjectAt(i);
        // An object of type 12 with param 0 at (64, -8) gives "object type 12 param 0 at 64,-8";
        // the -8 takes the to_chars path.
        put("object type ", 12);
        number(o.Type);
        put(" param ", 7);
        number(o.Param);
        put(" at ", 4);
        number(o.X);
        *out++ = ',';
        number(o.Y);
        *out++ = '\n';
    }
    // Only the bytes written, up to out, are appended, not the whole buffer.
    head.append(buffer.get(), out);
    return head;
}

std::string CatalogueText(const TObjectCatalogue& catalogue)
{
    std::string out = "ordelin catalogue\n";
    for (int i = 0; i < catalogue.Count(); ++i) {
        const TObjectInfo& info = catalogue.ObjectAt(i);
        out += "type ";
        appendNumber(out, info.Type);
        out += " name ";
        appendQuoted(out, FieldText(info.Name, sizeof info.Name));
        out += " param ";
        appendNumber(out, info.DefaultParam);
        out += " size ";
        appendNumber(out, info.Width);
        out += 'x';
        appendNumber(out, info.Height);
        out += " picture ";
        appendQuoted(out, FieldText(info.BitmapFile, sizeof info.BitmapFile));
        out += '\n';
    }
    return out;
}
