#pragma once

#include <QString>
#include <QStringList>

class QCommandLineParser;
class TMainForm;

// The editor's command line: ordelin [FILE.lev], with --help and --version. FILE may also be
// a level in any other format that Open reads.

// The options and the level argument.
void describeCommandLine(QCommandLineParser& parser);

// Prints the help or the version and ends the program when either is asked for. Runs before the
// application object exists, so that neither needs a display.
void answerInformationOptions(int argc, char* argv[]);

// The arguments' bytes, kept before the application object reads them as text (which turns
// bytes that are no UTF-8 into U+FFFD); answerInformationOptions keeps them.
void keepArgumentBytes(int argc, char* argv[]);
// The arguments the application object has left, each as its bytes give it (see FileNameText).
QStringList argumentsAsGiven(const QStringList& arguments);

// Reads the arguments that the application object has left (it takes Qt's own away). A wrong use
// is printed and ends the program with exit code 1. Returns the level to open, or nothing.
QString readCommandLine(const QStringList& arguments);

// The level the parsed arguments name, as an absolute path (as the Open dialog gives names);
// empty when none is named.
QString commandLineLevel(const QCommandLineParser& parser);

// Opens the level as File › Open would with that name chosen, once the event loop runs: after
// start-up, with the window up as the owner of any question or error box.
void openAfterStartup(TMainForm& form, const QString& fileName);
