#include "Main.h"
#include "Application.h"
#include "CommandLine.h"
#include "FormFont.h"
#include "Startup.h"

#include <exception>

int main(int argc, char* argv[])
{
    answerInformationOptions(argc, argv);
    Application app(argc, argv);
    const QString level = readCommandLine(app.arguments());
    app.setHelpFile(QStringLiteral("ORDELIN.hlp"));
    app.setTitle(QStringLiteral("Ordelin"));
    app.setFont(formFont());
    try {
        createForms();
    } catch (const std::exception& error) {
        app.showException(error);
        return 0;
    }
    MainForm->show();
    if (!level.isEmpty())
        openAfterStartup(*MainForm, level);
    app.exec();
    destroyForms();
    return 0;
}
