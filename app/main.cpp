#include "Main.h"
#include "Application.h"
#include "FormFont.h"
#include "Startup.h"

#include <exception>

int main(int argc, char* argv[])
{
    Application app(argc, argv);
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
    app.exec();
    destroyForms();
    return 0;
}
