#include "Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>

namespace {
// A bare program name is looked for on the search path, as the shell would.
QString locate(const QString& file)
{
    if (file.isEmpty() || QFileInfo::exists(file) || file.contains(QLatin1Char('/')))
        return file;
    const QString found = QStandardPaths::findExecutable(file);
    return found.isEmpty() ? file : found;
}
} // namespace

bool shellOpen(const QString& file, const QString& parameters, const QString& workingFolder)
{
    const QFileInfo target(locate(file));
    if (file.isEmpty() || !target.exists())
        return false;
    const QString folder = workingFolder.isEmpty() ? QDir::currentPath() : workingFolder;
    if (target.isFile() && target.isExecutable())
        return QProcess::startDetached(target.absoluteFilePath(), splitParameters(parameters),
                                       folder);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(target.absoluteFilePath()));
}

QStringList splitParameters(const QString& parameters)
{
    QStringList words;
    QString word;
    bool inWord = false;
    QChar quote; // the quote that is open, or null
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        const QChar c = parameters.at(i);
        if (quote == QLatin1Char('\'')) {
            if (c == quote)
                quote = QChar();
            else
                word += c;
        } else if (quote == QLatin1Char('"')) {
            if (c == quote) {
                quote = QChar();
            } else if (c == QLatin1Char('\\') && i + 1 < parameters.size() &&
                       (parameters.at(i + 1) == QLatin1Char('"') ||
                        parameters.at(i + 1) == QLatin1Char('\\'))) {
                word += parameters.at(++i);
            } else {
                word += c;
            }
        } else if (c.isSpace()) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            inWord = true;
            if (c == QLatin1Char('"') || c == QLatin1Char('\''))
                quote = c;
            else if (c == QLatin1Char('\\') && i + 1 < parameters.size())
                word += parameters.at(++i);
            else
                word += c;
        }
    }
    if (inWord)
        words.append(word);
    return words;
}

QString quoteParameter(const QString& argument)
{
    const bool plain =
        !argument.isEmpty() && std::none_of(argument.begin(), argument.end(), [](QChar c) {
            return c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\'') ||
                   c == QLatin1Char('\\');
        });
    if (plain)
        return argument;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}
