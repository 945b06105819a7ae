#include "Help.h"

#include "Application.h"
#include "Dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QVariant>
#include <QWidget>

namespace {
const char* const helpFileProperty = "ordelinHelpFile";
const char* const helpContextProperty = "ordelinHelpContext";

HelpOpener& opener()
{
    static HelpOpener current;
    return current;
}

QString pageName(const QString& helpFile)
{
    return QFileInfo(helpFile).completeBaseName() + QStringLiteral(".html");
}

// A help file named with its folder is looked for there; one named alone, beside the
// executable, then in the data folder of an installed copy.
QStringList pageFolders(const QString& helpFile)
{
    const QFileInfo info(helpFile);
    if (info.isAbsolute())
        return {info.absolutePath()};
    const QString programFolder = QCoreApplication::applicationDirPath();
    return {programFolder,
            QDir::cleanPath(programFolder + QStringLiteral("/" ORDELIN_DATA_FROM_BIN))};
}

QUrl pageIn(const QDir& folder, const QString& wanted)
{
    if (QFileInfo(folder.filePath(wanted)).isFile())
        return QUrl::fromLocalFile(folder.filePath(wanted));
    const QStringList entries = folder.entryList(QDir::Files);
    for (const QString& entry : entries) {
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return QUrl::fromLocalFile(folder.filePath(entry));
    }
    return QUrl();
}

void showHelp(QWidget* activeWindow, const QString& fragment)
{
    QWidget* window = activeWindow ? activeWindow->window() : QApplication::activeWindow();
    QString file = window ? windowHelpFile(window) : QString();
    if (file.isEmpty() && Application::instance())
        file = Application::instance()->helpFile();

    QUrl page = helpPage(file);
    QString failure;
    if (page.isEmpty()) {
        failure = QStringLiteral("Cannot find the help file %1.")
                      .arg(QDir(pageFolders(file).constFirst()).filePath(pageName(file)));
    } else {
        page.setFragment(fragment);
        const bool shown = opener() ? opener()(page) : QDesktopServices::openUrl(page);
        if (!shown)
            failure = QStringLiteral("Cannot show the help file %1.").arg(page.toLocalFile());
    }
    if (failure.isEmpty())
        return;
    MessageRequest request;
    request.text = failure;
    request.caption = Application::instance() ? Application::instance()->title() : QString();
    request.icon = MsgIcon::Warning;
    dialogs().message(window, request);
}
} // namespace

void setWindowHelpFile(QWidget* window, const QString& helpFile)
{
    window->setProperty(helpFileProperty, helpFile);
}

QString windowHelpFile(const QWidget* window)
{
    return window->property(helpFileProperty).toString();
}

void setHelpContext(QWidget* control, int context)
{
    control->setProperty(helpContextProperty, context);
}

int helpContext(const QWidget* control)
{
    return control->property(helpContextProperty).toInt();
}

QUrl helpPage(const QString& helpFile)
{
    if (QFileInfo(helpFile).completeBaseName().isEmpty())
        return QUrl();
    for (const QString& folder : pageFolders(helpFile)) {
        if (const QUrl page = pageIn(QDir(folder), pageName(helpFile)); !page.isEmpty())
            return page;
    }
    return QUrl();
}

void helpTab(QWidget* activeWindow, HelpTab tab)
{
    switch (tab) {
    case HelpTab::Contents:
        showHelp(activeWindow, QStringLiteral("contents"));
        break;
    case HelpTab::Index:
        showHelp(activeWindow, QStringLiteral("index"));
        break;
    case HelpTab::Search:
        showHelp(activeWindow, QStringLiteral("search"));
        break;
    }
}

void helpContextRequest(QWidget* activeWindow, int context)
{
    showHelp(activeWindow, QStringLiteral("context-%1").arg(context));
}

void helpButtonClick(QWidget* button)
{
    for (const QWidget* w = button; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (const int context = helpContext(w)) {
            helpContextRequest(button->window(), context);
            return;
        }
    }
}

void setHelpOpener(HelpOpener newOpener)
{
    opener() = std::move(newOpener);
}
