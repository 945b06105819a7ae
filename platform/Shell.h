#pragma once

#include <QString>
#include <QStringList>

// What a shellOpen came to: started, or the system's reason why not ("No such file or
// directory", "Permission denied", ...), in the user's language where the system has it.
struct ShellResult
{
    bool started = false;
    QString error;

    explicit operator bool() const { return started; }
};

// The shell's open: an executable file is started as a detached process with its arguments and
// working folder; any other existing file is opened with the desktop's default handler.
// Fails for a file that does not exist, cannot be run or has no handler.
ShellResult shellOpen(const QString& file, const QString& parameters, const QString& workingFolder);

// Splits a parameter text into arguments as a shell splits words, quotes grouping.
QStringList splitParameters(const QString& parameters);
// Quotes a single argument when it contains blanks or quotes, so that splitParameters keeps it
// one word.
QString quoteParameter(const QString& argument);
