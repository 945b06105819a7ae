#include "CommandLine.h"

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
    parser.addPositionalArgument(QStringLiteral("FILE.lev"),
                                 QStringLiteral("The level to open after start-up."),
                                 QStringLiteral("[FILE.lev]"));
}

void answerInformationOptions(int argc, char* argv[])
{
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
    parser.process(arguments);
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
    return QDir::cleanPath(QFileInfo(files.first()).absoluteFilePath());
}

void openAfterStartup(TMainForm& form, const QString& fileName)
{
    QMetaObject::invokeMethod(
        &form, [&form, fileName] { form.openLevelFile(fileName); }, Qt::QueuedConnection);
}
