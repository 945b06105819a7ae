#include "Main.h"
#include "Application.h"
#include "CommandLine.h"
#include "FormFont.h"
#include "Recovery.h"
#include "SafeSaveFile.h"
#include "Startup.h"

#include <csignal>
#include <exception>

int main(int argc, char* argv[])
{
    // Past a file-size limit a write fails with EFBIG, which a save reports as it reports a full
    // disk, instead of the signal ending the editor with the work unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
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
    TRecovery recovery(*MainForm, MainForm->iniPath());
    recovery.offer();
    if (!level.isEmpty()) {
        RemoveStaleSaveFiles(level);
        openAfterStartup(*MainForm, level);
    }
    app.exec();
    // A normal end: what was not saved was given up at the close question.
    recovery.remove();
    destroyForms();
    return 0;
}
