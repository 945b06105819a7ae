#include "FileNames.h"

#include <QDir>

#include <cstdint>
#include <sys/stat.h>

namespace {

constexpr char16_t EscapeBase = 0xDC00;

// The length of the well-formed UTF-8 sequence at i (1 to 4), or 0 when there is none:
// overlong forms, encoded surrogates and code points past U+10FFFF are none.
int sequenceLength(const QByteArray& bytes, qsizetype i, char32_t& codePoint)
{
    const auto byte = [&](qsizetype at) { return std::uint8_t(bytes.at(at)); };
    const std::uint8_t lead = byte(i);
    int length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const std::uint8_t next = byte(i + k);
        if ((next & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

bool isEscape(char16_t unit)
{
    return unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF;
}

} // namespace

QString FileNameText(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t codePoint = 0;
        const int length = sequenceLength(bytes, i, codePoint);
        if (length == 0) {
            text += QChar(char16_t(EscapeBase + std::uint8_t(bytes.at(i))));
            ++i;
            continue;
        }
        if (codePoint >= 0x10000) {
            const char32_t c[] = {codePoint};
            text += QString::fromUcs4(c, 1);
        } else {
            text += QChar(char16_t(codePoint));
        }
        i += length;
    }
    return text;
}

QByteArray FileNameBytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype start = 0; // of the run of text without escapes
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        // A low surrogate after a high one is half of a pair, not an escape.
        if (!isEscape(unit) || (i > 0 && text.at(i - 1).isHighSurrogate()))
            continue;
        bytes += QStringView(text).mid(start, i - start).toUtf8();
        bytes += char(unit - EscapeBase);
        start = i + 1;
    }
    bytes += QStringView(text).mid(start).toUtf8();
    return bytes;
}

QString ShownName(const QString& text)
{
    return QString::fromUtf8(FileNameBytes(text));
}

QString AbsoluteFileName(const QString& text)
{
    if (text.isEmpty())
        return text;
    return QDir::cleanPath(
        QDir::isAbsolutePath(text) ? text : QDir::currentPath() + QLatin1Char('/') + text);
}

bool FileNameExists(const QString& text)
{
    struct stat st;
    return !text.isEmpty() && ::stat(FileNameBytes(text).constData(), &st) == 0;
}
