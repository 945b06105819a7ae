/*
 * Helpers shared by the TMX reader and writer. They make text fit XML 1.0 by replacing characters
 * it cannot hold, read a fixed name field up to its first NUL, and resolve a name against a folder
 * into a cleaned absolute path.
 */
#include "TmxCommon.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

namespace Tmx {

QString xmlSafe(const QString& text)
{
    QString safe = text;
    for (qsizetype i = 0; i < safe.size(); ++i) {
        const char16_t c = safe[i].unicode();
        // A valid surrogate pair is kept and its low half skipped; a lone surrogate fails the
        // check below and is replaced.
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

QString fieldName(const char (&field)[LevelNameFieldSize])
{
    // qstrnlen stops at the field size, so a field with no NUL gives all of its bytes.
    return QFile::decodeName(QByteArray(field, qstrnlen(field, LevelNameFieldSize)));
}

QString absoluteIn(const QString& folder, const QString& name)
{
    // An absolute name stays as it is; cleanPath removes "." and "..": folder "/a/b" with name
    // "../t.bmp" gives "/a/t.bmp".
    return QDir::cleanPath(QDir(folder).absoluteFilePath(name));
}

} // namespace Tmx
