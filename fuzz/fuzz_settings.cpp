// The settings file on any bytes. The input's first three lines name a section, a key and a
// value, the rest is the file: reads never fail, and a write keeps every other line and reads
// back as written.
#include "Error.h"
#include "FuzzFiles.h"
#include "IniFile.h"

#include <QList>
#include <cstdio>

namespace {

// Names and values the profile format can carry: no line breaks, no blanks at either end, and
// for names none of the characters that mark sections, comments and values.
bool writable(const QByteArray& text, bool isName)
{
    if (text != text.trimmed() || text.contains('\n') || text.contains('\r') || text.contains('\0'))
        return false;
    if (!isName)
        return true;
    return !text.isEmpty() && !text.contains('=') && !text.contains('[') && !text.contains(']') &&
           !text.startsWith(';');
}

// The file's lines with their endings, so that a line ending changed is a line changed.
QList<QByteArray> linesOf(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        lines.append(bytes.mid(start, next - start));
        start = next;
    }
    return lines;
}

// A write replaces one line or inserts one, or appends a section of its own at the end: a blank
// line, the section's header and the entry. Every other byte stays.
bool isOneWrite(const QList<QByteArray>& old, const QList<QByteArray>& now)
{
    qsizetype same = 0;
    while (same < old.size() && same < now.size() && old[same] == now[same])
        ++same;
    qsizetype sameAtEnd = 0;
    while (sameAtEnd < old.size() - same && sameAtEnd < now.size() - same &&
           old[old.size() - 1 - sameAtEnd] == now[now.size() - 1 - sameAtEnd])
        ++sameAtEnd;
    const qsizetype removed = old.size() - same - sameAtEnd;
    const qsizetype added = now.size() - same - sameAtEnd;
    // A line written over with the same text leaves the file as it was.
    if ((removed <= 1 && added == 1) || (removed == 0 && added == 0))
        return true;
    return removed == 0 && sameAtEnd == 0 && added >= 2 && added <= 3;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<QByteArray> parts = input.split('\n');
    while (parts.size() < 4)
        parts.append(QByteArray());
    const QByteArray section = parts[0], key = parts[1], value = parts[2];
    const QByteArray content = input.mid(section.size() + key.size() + value.size() + 3);
    const QString path = fuzzPath("settings.INI");
    QFile::remove(path);
    putFile(path, reinterpret_cast<const std::uint8_t*>(content.constData()),
            std::size_t(content.size()));

    IniFile ini(path);
    const QString sectionText = QString::fromLocal8Bit(section);
    const QString keyText = QString::fromLocal8Bit(key);
    const QString valueText = QString::fromLocal8Bit(value);
    ini.readInteger(sectionText, keyText, 7);
    ini.readBool(sectionText, keyText, true);
    const QString before = ini.readString(QStringLiteral("Form"), QStringLiteral("Top"), {});
    ini.readString(sectionText, keyText, QStringLiteral("default"));
    // Only texts that survive the round through QString can be expected back.
    if (!writable(section, true) || !writable(key, true) || !writable(value, false) ||
        sectionText.toLocal8Bit() != section || keyText.toLocal8Bit() != key ||
        valueText.toLocal8Bit() != value || valueText.size() > 2047)
        return 0;

    ini.writeString(sectionText, keyText, valueText);
    FUZZ_CHECK(ini.readString(sectionText, keyText, QStringLiteral("<missing>")) == valueText);
    if (sectionText.compare(QStringLiteral("Form"), Qt::CaseInsensitive) != 0 ||
        keyText.compare(QStringLiteral("Top"), Qt::CaseInsensitive) != 0)
        FUZZ_CHECK(ini.readString(QStringLiteral("Form"), QStringLiteral("Top"), {}) == before);

    // A last line without an ending gets one when a line goes in behind it.
    const QList<QByteArray> now = linesOf(fileBytes(path));
    const QByteArray newline = content.contains("\r\n") ? "\r\n" : "\n";
    FUZZ_CHECK(isOneWrite(linesOf(content), now) || isOneWrite(linesOf(content + newline), now));
    return 0;
}
