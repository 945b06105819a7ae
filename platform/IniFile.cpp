#include "IniFile.h"

#include "Error.h"
#include "FileNames.h"
#include "RegularFile.h"
#include "SafeSaveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>
#include <algorithm>
#include <optional>

namespace {

const qsizetype maxStringLength = 2047;

// The file is handled as bytes, line by line: only the line written is encoded, so text in
// another encoding (a Windows-1251 path, say) stays exactly as it was. Each line keeps its own
// ending ("\r\n", "\n", or none for a last line without one); a line written anew gets the
// file's usual one.
struct Lines
{
    QList<QByteArray> lines;
    QList<QByteArray> endings;
    QByteArray newline = "\n";

    void insert(qsizetype at, const QByteArray& line)
    {
        // The line before an insertion at the end needs an ending of its own first.
        if (at == lines.size() && at > 0 && endings.back().isEmpty())
            endings.back() = newline;
        lines.insert(at, line);
        endings.insert(at, newline);
    }
    QByteArray bytes() const
    {
        QByteArray result;
        for (qsizetype i = 0; i < lines.size(); ++i)
            result += lines[i] + endings[i];
        return result;
    }
};

// A settings file holds a few lines; anything larger is not one, and is never read whole.
constexpr qint64 MaxFileSize = 1024 * 1024;

enum class Refusal { None, Unreadable, NotRegular, TooLarge };

// A file that is missing gives no lines; one that exists and cannot be read, is no regular
// file (a FIFO would block the start, /dev/zero never end) or is over the bound is refused.
Refusal readLines(const QString& path, Lines& result)
{
    const QByteArray native = QFile::encodeName(path);
    QFile file(path);
    if (!file.exists())
        return Refusal::None;
    try {
        OpenRegularFile(file, native);
    } catch (const EFOpenError&) {
        return IsSpecialFile(native) ? Refusal::NotRegular : Refusal::Unreadable;
    }
    if (file.size() > MaxFileSize)
        return Refusal::TooLarge;
    const QByteArray bytes = file.read(MaxFileSize + 1);
    if (bytes.size() > MaxFileSize)
        return Refusal::TooLarge;
    if (bytes.contains("\r\n"))
        result.newline = "\r\n";
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) {
            result.lines.append(bytes.mid(start));
            result.endings.append(QByteArray());
            break;
        }
        const bool crlf = end > start && bytes[end - 1] == '\r';
        result.lines.append(bytes.mid(start, end - start - (crlf ? 1 : 0)));
        result.endings.append(crlf ? "\r\n" : "\n");
        start = end + 1;
    }
    return Refusal::None;
}

std::optional<QByteArray> sectionName(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    if (!t.startsWith('['))
        return std::nullopt;
    const qsizetype close = t.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

// The key of a "key=value" line, or nothing for any other line.
std::optional<QByteArray> keyName(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    if (t.startsWith(';') || t.startsWith('['))
        return std::nullopt;
    const qsizetype eq = t.indexOf('=');
    if (eq < 0)
        return std::nullopt;
    return t.left(eq).trimmed();
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The profile format folds the case of ASCII letters only; every other byte must be equal.
bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiLower(x) == asciiLower(y);
           });
}

std::optional<QString> readValue(const QString& path, const QString& section, const QString& key)
{
    Lines file;
    if (readLines(path, file) != Refusal::None)
        return std::nullopt;
    const QByteArray sectionBytes = section.toLocal8Bit();
    const QByteArray keyBytes = key.toLocal8Bit();
    bool inSection = false;
    for (const QByteArray& line : file.lines) {
        if (const auto name = sectionName(line)) {
            inSection = sameName(*name, sectionBytes);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto name = keyName(line); name && sameName(*name, keyBytes))
            return FileNameText(line.mid(line.indexOf('=') + 1).trimmed());
    }
    return std::nullopt;
}

// Decimal with an optional sign, or hexadecimal after "$" (which "0x" and "0X" stand for),
// the whole text; hexadecimal takes all 32 bits, so "$FFFFFFFF" is -1.
std::optional<int> parseInteger(QString text)
{
    if (text.size() > 2 && text.at(0) == QLatin1Char('0') &&
        (text.at(1) == QLatin1Char('x') || text.at(1) == QLatin1Char('X')))
        text = QLatin1Char('$') + text.mid(2);
    bool negative = false;
    QStringView digits(text);
    if (!digits.isEmpty() &&
        (digits.front() == QLatin1Char('-') || digits.front() == QLatin1Char('+'))) {
        negative = digits.front() == QLatin1Char('-');
        digits = digits.mid(1);
    }
    bool ok = false;
    if (digits.startsWith(QLatin1Char('$'))) {
        digits = digits.mid(1);
        if (digits.isEmpty() || digits.front() == QLatin1Char('-') ||
            digits.front() == QLatin1Char('+'))
            return std::nullopt;
        const qulonglong value = digits.toULongLong(&ok, 16);
        if (!ok || value > 0xFFFFFFFFull)
            return std::nullopt;
        const auto bits = static_cast<quint32>(value);
        return static_cast<int>(negative ? 0u - bits : bits);
    }
    if (digits.isEmpty() || !digits.front().isDigit())
        return std::nullopt;
    const qlonglong value = digits.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    const qlonglong signedValue = negative ? -value : value;
    if (signedValue < INT_MIN || signedValue > INT_MAX)
        return std::nullopt;
    return static_cast<int>(signedValue);
}

} // namespace

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const std::optional<QString> value = readValue(m_path, section, key);
    if (!value)
        return defaultValue;
    return parseInteger(value->left(maxStringLength)).value_or(defaultValue);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const
{
    return readValue(m_path, section, key).value_or(defaultValue).left(maxStringLength);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

namespace {

QString writeFailure(const QString& path)
{
    return QStringLiteral("Unable to write to %1").arg(QFileInfo(path).absoluteFilePath());
}

// The lines of a file about to be written; a file we cannot read would be replaced by the
// lines we write.
Lines linesToWrite(const QString& path)
{
    const QString failure = writeFailure(path);
    Lines file;
    switch (readLines(path, file)) {
    case Refusal::None:
        break;
    case Refusal::Unreadable:
        throw TError(failure);
    case Refusal::NotRegular:
        throw TError(failure + QStringLiteral(": it is not a regular file"));
    case Refusal::TooLarge:
        throw TError(failure + QStringLiteral(": it is larger than 1 MiB"));
    }
    return file;
}

void writeLines(const QString& path, const Lines& file)
{
    const QString failure = writeFailure(path);
    const QByteArray bytes = file.bytes();
    // A read-only file is the user's way of keeping it as it is: the safe save refuses it.
    try {
        TSafeSaveFile out(path);
        out.write(bytes.constData(), bytes.size());
        out.commit();
    } catch (const ESaveError& error) {
        throw TError(failure + QStringLiteral(": ") + error.reason());
    } catch (const TError&) {
        throw TError(failure);
    }
}

} // namespace

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    Lines file = linesToWrite(m_path);
    QList<QByteArray>& lines = file.lines;
    const QByteArray sectionBytes = section.toLocal8Bit();
    const QByteArray keyBytes = key.toLocal8Bit();
    // A value's bytes come back as they were read, also those that are no UTF-8 (a file name
    // made elsewhere, say).
    const QByteArray entry = keyBytes + '=' + FileNameBytes(value);
    qsizetype sectionStart = -1; // the line after the section's header
    qsizetype lastEntry = -1;    // the section's last non-blank line
    bool written = false;
    for (qsizetype i = 0; i < lines.size() && !written; ++i) {
        if (const auto name = sectionName(lines.at(i))) {
            if (sectionStart >= 0)
                break;
            if (sameName(*name, sectionBytes))
                sectionStart = lastEntry = i;
            continue;
        }
        if (sectionStart < 0)
            continue;
        if (!lines.at(i).trimmed().isEmpty())
            lastEntry = i;
        if (const auto name = keyName(lines.at(i)); name && sameName(*name, keyBytes)) {
            lines[i] = entry;
            written = true;
        }
    }
    if (!written && sectionStart >= 0) {
        file.insert(lastEntry + 1, entry);
    } else if (!written) {
        if (!lines.isEmpty() && !lines.back().trimmed().isEmpty())
            file.insert(lines.size(), QByteArray());
        file.insert(lines.size(), '[' + sectionBytes + ']');
        file.insert(lines.size(), entry);
    }
    writeLines(m_path, file);
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    // A missing file has nothing to delete, and is not made.
    if (!QFileInfo::exists(m_path))
        return;
    Lines file = linesToWrite(m_path);
    const QByteArray sectionBytes = section.toLocal8Bit();
    const QByteArray keyBytes = key.toLocal8Bit();
    bool inSection = false;
    bool deleted = false;
    for (qsizetype i = 0; i < file.lines.size();) {
        if (const auto name = sectionName(file.lines.at(i))) {
            inSection = sameName(*name, sectionBytes);
        } else if (const auto name = keyName(file.lines.at(i));
                   inSection && name && sameName(*name, keyBytes)) {
            file.lines.removeAt(i);
            file.endings.removeAt(i);
            deleted = true;
            continue;
        }
        ++i;
    }
    if (deleted)
        writeLines(m_path, file);
}

QString IniFile::applicationIniPath()
{
    return applicationIniPath(QCoreApplication::applicationFilePath());
}

QString IniFile::applicationIniPath(const QString& executablePath)
{
    const QFileInfo exe(executablePath);
    const QFileInfo folder(exe.absolutePath());
    // A folder without write bits counts as read-only also for a user whom they do not bind,
    // as the settings file itself does.
    const auto writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (folder.isWritable() && (folder.permissions() & writeBits)) {
        QString name = exe.fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            name.truncate(dot);
        return exe.absolutePath() + QLatin1Char('/') + name + QStringLiteral(".INI");
    }
    const QDir config(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      QStringLiteral("/ordelin"));
    // The writes go through a file saved beside the target, which needs the folder; a folder
    // that cannot be made shows when the first write names the file.
    config.mkpath(QStringLiteral("."));
    return config.filePath(QStringLiteral("ordelin.INI"));
}
