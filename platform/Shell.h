#pragma once

#include <QString>
#include <QStringList>

// The shell's open: an executable file is started as a detached process with its arguments and
// working folder; any other existing file is opened with the desktop's default handler.
// Returns false for a file that does not exist, cannot be run or has no handler.
bool shellOpen(const QString& file, const QString& parameters, const QString& workingFolder);

// Splits a parameter text into arguments as a shell splits words, quotes grouping.
QStringList splitParameters(const QString& parameters);
// Quotes a single argument when it contains blanks or quotes, so that splitParameters keeps it
// one word.
QString quoteParameter(const QString& argument);
