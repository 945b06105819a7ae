/*
 * Starts programs and opens files. shellOpen looks up a bare name on the search path and checks
 * that the file exists, and that any working folder exists, through std::filesystem. It then runs
 * an executable file detached, passing splitParameters' words as arguments, or hands any other
 * file to the desktop's handler. quoteParameter escapes exactly the characters that
 * splitParameters treats specially inside double quotes, so one quoted argument splits back to
 * itself.
 */
#include "Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {
// A bare program name is looked for on the search path, as the shell would.
QString locate(const QString& file)
{
    // Empty names, names existing relative to the current folder and names with a slash are
    // returned as given; an unfound bare name is also returned unchanged and then fails in
    // reachError.
    if (file.isEmpty() || QFileInfo::exists(file) || file.contains(QLatin1Char('/')))
        return file;
    const QString found = QStandardPaths::findExecutable(file);
    return found.isEmpty() ? file : found;
}

std::filesystem::path nativePath(const QString& path)
{
    // QFile::encodeName gives the path in the system's file-name encoding before std::filesystem
    // sees it.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Why a file cannot be reached, as the system says it; no error when it can.
std::error_code reachError(const QString& path, bool folder)
{
    // An empty path is reported as missing without asking the system.
    if (path.isEmpty())
        return std::make_error_code(std::errc::no_such_file_or_directory);
    std::error_code error;
    // The error_code overload reports a missing or unreadable path through error instead of
    // throwing.
    const std::filesystem::file_status status = std::filesystem::status(nativePath(path), error);
    // A path that exists but is no folder gets not_a_directory; an error from status itself is
    // kept as it is.
    if (!error && folder && !std::filesystem::is_directory(status))
        error = std::make_error_code(std::errc::not_a_directory);
    return error;
}
} // namespace

ShellResult shellOpen(const QString& file, const QString& parameters, const QString& workingFolder)
{
    const QString located = locate(file);
    if (const std::error_code error = reachError(located, false))
        return {false, QString::fromLocal8Bit(error.message())};
    const QFileInfo target(located);
    // A folder or a file without execute permission falls through to the desktop handler.
    if (target.isFile() && target.isExecutable()) {
        if (!workingFolder.isEmpty()) {
            if (const std::error_code error = reachError(workingFolder, true)) {
                const QString reason = QString::fromLocal8Bit(error.message());
                return {false, QStringLiteral("working folder %1: %2").arg(workingFolder, reason)};
            }
        }
        QProcess process;
        process.setProgram(target.absoluteFilePath());
        process.setArguments(splitParameters(parameters));
        // An empty working folder means the current one, so the detached process always gets an
        // explicit folder.
        process.setWorkingDirectory(workingFolder.isEmpty() ? QDir::currentPath() : workingFolder);
        if (process.startDetached())
            return {true, {}};
        // Qt names the failed call first ("execv: Exec format error"); the user needs the reason.
        static const QRegularExpression call(QStringLiteral("^[a-z_]+: "));
        return {false, process.errorString().remove(call)};
    }
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(target.absoluteFilePath())))
        return {true, {}};
    return {false, QStringLiteral("not executable, and no program is set to open it")};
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
            // inWord, not the word's text, decides, so an empty quoted word still counts as an
            // argument.
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            // Set on an opening quote too, which is how '' or "" yields an empty argument.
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
    // An empty argument is never plain, so it comes back as "" and still splits to one word.
    const bool plain =
        !argument.isEmpty() && std::none_of(argument.begin(), argument.end(), [](QChar c) {
            return c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\'') ||
                   c == QLatin1Char('\\');
        });
    if (plain)
        return argument;
    // For example a"b becomes "a\"b", which splitParameters reads back as a"b.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}
