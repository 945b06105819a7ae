#include "LevelText.h"

#include "FileNames.h"
#include "LevelDiff.h"
#include "ObjectCatalogue.h"

#include <charconv>

namespace {

void appendNumber(std::string& out, long long value)
{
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
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

} // namespace

std::string LevelText(const TLevelDocument& doc)
{
    std::string out;
    out.reserve(1 << 20);
    out += "ordelin level\n";
    for (int f = 0; f < HeaderFieldCount; ++f) {
        const auto field = THeaderField(f);
        out += HeaderFieldName(field);
        out += ' ';
        if (field == THeaderField::TileBitmapFile)
            appendQuoted(out, FileNameBytes(doc.TileBitmapFileName()));
        else if (field == THeaderField::ObjectFile)
            appendQuoted(out, FileNameBytes(doc.ObjectFileName()));
        else
            out += HeaderFieldValue(doc, field).toStdString();
        out += '\n';
    }
    for (int y = 0; y < MapRows; ++y) {
        const std::uint8_t* row = doc.Map().row(y);
        int last = MapColumns - 1;
        while (last >= 0 && row[last] == 0)
            --last;
        if (last < 0)
            continue;
        out += "row ";
        appendNumber(out, y);
        out += ':';
        for (int x = 0; x <= last;) {
            int end = x + 1;
            while (end <= last && row[end] == row[x])
                ++end;
            out += ' ';
            appendNumber(out, row[x]);
            if (end - x > 1) {
                out += '*';
                appendNumber(out, end - x);
            }
            x = end;
        }
        out += '\n';
    }
    for (int i = 0; i < doc.ObjectListCount(); ++i) {
        const TLevelObject& o = doc.ObjectAt(i);
        out += "object type ";
        appendNumber(out, o.Type);
        out += " param ";
        appendNumber(out, o.Param);
        out += " at ";
        appendNumber(out, o.X);
        out += ',';
        appendNumber(out, o.Y);
        out += '\n';
    }
    return out;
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
