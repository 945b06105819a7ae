#include "IniFile.h"

#include "Error.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <optional>

namespace {

const qsizetype maxStringLength = 2047;

struct Lines
{
    QStringList lines;
    QString newline = QStringLiteral("\n");
};

// std::nullopt when the file exists but cannot be read.
std::optional<Lines> readLines(const QString& path)
{
    Lines result;
    QFile file(path);
    if (!file.exists())
        return result;
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromLocal8Bit(file.readAll());
    if (text.contains(QLatin1String("\r\n")))
        result.newline = QStringLiteral("\r\n");
    result.lines = text.split(QLatin1Char('\n'));
    for (QString& line : result.lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // The text's final line break leaves an empty entry behind it.
    if (!result.lines.isEmpty() && result.lines.back().isEmpty())
        result.lines.removeLast();
    return result;
}

std::optional<QString> sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

// The key of a "key=value" line, or nothing for any other line.
std::optional<QString> keyName(const QString& line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    return t.left(eq).trimmed();
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

std::optional<QString> readValue(const QString& path, const QString& section, const QString& key)
{
    const std::optional<Lines> file = readLines(path);
    if (!file)
        return std::nullopt;
    bool inSection = false;
    for (const QString& line : file->lines) {
        if (const auto name = sectionName(line)) {
            inSection = sameName(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto name = keyName(line); name && sameName(*name, key))
            return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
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

// Without any write permission the file is read-only even for a user whom permissions do not
// bind.
bool isReadOnly(const QString& path)
{
    const QFileInfo info(path);
    const auto writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return info.exists() && (!info.isWritable() || !(info.permissions() & writeBits));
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

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const QString fullPath = QFileInfo(m_path).absoluteFilePath();
    const TError failure(QStringLiteral("Unable to write to %1").arg(fullPath));
    std::optional<Lines> file = readLines(m_path);
    // A file we cannot read would be replaced by the one line we write, and a read-only one
    // is the user's way of keeping it as it is.
    if (!file || isReadOnly(m_path))
        throw failure;

    QStringList& lines = file->lines;
    const QString entry = key + QLatin1Char('=') + value;
    qsizetype sectionStart = -1; // the line after the section's header
    qsizetype lastEntry = -1;    // the section's last non-blank line
    bool written = false;
    for (qsizetype i = 0; i < lines.size() && !written; ++i) {
        if (const auto name = sectionName(lines.at(i))) {
            if (sectionStart >= 0)
                break;
            if (sameName(*name, section))
                sectionStart = lastEntry = i;
            continue;
        }
        if (sectionStart < 0)
            continue;
        if (!lines.at(i).trimmed().isEmpty())
            lastEntry = i;
        if (const auto name = keyName(lines.at(i)); name && sameName(*name, key)) {
            lines[i] = entry;
            written = true;
        }
    }
    if (!written && sectionStart >= 0) {
        lines.insert(lastEntry + 1, entry);
    } else if (!written) {
        if (!lines.isEmpty() && !lines.back().trimmed().isEmpty())
            lines.append(QString());
        lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines.append(entry);
    }

    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly))
        throw failure;
    const QByteArray bytes = (lines.join(file->newline) + file->newline).toLocal8Bit();
    if (out.write(bytes) != bytes.size() || !out.commit())
        throw failure;
}

QString IniFile::applicationIniPath()
{
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    QString name = exe.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return exe.absolutePath() + QLatin1Char('/') + name + QStringLiteral(".INI");
}
