#include "CommandLine.h"

#include "FileNames.h"
#include "LevelFormat.h"
#include "Main.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

void describeCommandLine(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral("Level editor for tile-based 2D games."));
    parser.addHelpOption();
    parser.addVersionOption();
    QStringList formats;
    for (const TLevelFormat* format : LevelFormats())
        if (format->canRead())
            formats.append(format->fileFilter());
    parser.addPositionalArgument(QStringLiteral("FILE.lev"),
                                 QStringLiteral("The level to open after start-up; one of: %1.")
                                     .arg(formats.join(QStringLiteral(", "))),
                                 QStringLiteral("[FILE.lev]"));
}

namespace {

QList<QByteArray>& rawArguments()
{
    static QList<QByteArray> arguments;
    return arguments;
}

} // namespace

void keepArgumentBytes(int argc, char* argv[])
{
    rawArguments().clear();
    for (int i = 0; i < argc; ++i)
        rawArguments().append(QByteArray(argv[i]));
}

QStringList argumentsAsGiven(const QStringList& arguments)
{
    // The application object leaves the arguments in their order, Qt's own taken out: each one
    // is the next raw one that reads as it does.
    QStringList given;
    qsizetype next = 0;
    for (const QString& argument : arguments) {
        qsizetype at = next;
        while (at < rawArguments().size() &&
               QString::fromLocal8Bit(rawArguments().at(at)) != argument)
            ++at;
        if (at == rawArguments().size()) {
            given.append(argument);
            continue;
        }
        given.append(FileNameText(rawArguments().at(at)));
        next = at + 1;
    }
    return given;
}

void answerInformationOptions(int argc, char* argv[])
{
    keepArgumentBytes(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(ORDELIN_VERSION));
    QCoreApplication core(argc, argv);
    QCommandLineParser parser;
    describeCommandLine(parser);
    // Qt's own options (-platform, -reverse, ...) are still among the arguments here: read as
    // words they name nothing of ours, where read as letters "-reverse" would be -v. Errors wait
    // for the second reading, once the application object has taken Qt's options away.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.parse(core.arguments());
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
}

QString readCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    describeCommandLine(parser);
    parser.process(argumentsAsGiven(arguments));
    if (parser.positionalArguments().size() > 1) {
        std::fputs("ordelin: only one level can be opened at a time.\n", stderr);
        std::exit(EXIT_FAILURE);
    }
    return commandLineLevel(parser);
}

QString commandLineLevel(const QCommandLineParser& parser)
{
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return QString();
    return AbsoluteFileName(files.first());
}

void openAfterStartup(TMainForm& form, const QString& fileName)
{
    QMetaObject::invokeMethod(
        &form, [&form, fileName] { form.openLevelFile(fileName); }, Qt::QueuedConnection);
}
