/*
 * Turns a help request from a window into the URL of a local HTML page with an anchor, and shows
 * it. Help file names and help contexts are kept as dynamic properties on widgets. showHelp takes
 * the window's help file, or else the application's, and resolves it through helpPage. It then
 * adds the fragment and passes the URL to the opener a test installed, or else to an external
 * launcher process. Each failure goes to a warning box through the dialogs service. The opener and
 * the launcher are function-local statics that every request shares until they are replaced.
 */
#include "Help.h"

#include "Application.h"
#include "Dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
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
    // completeBaseName drops only the last extension, so "ordelin.hlp" gives "ordelin.html" and
    // "a.b.hlp" gives "a.b.html"; a name without an extension just gets ".html" appended.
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
    // The macro is a string literal joined to the leading slash at compile time; cleanPath
    // resolves any "." and ".." steps in the joined path.
    return {programFolder,
            QDir::cleanPath(programFolder + QStringLiteral("/" ORDELIN_DATA_FROM_BIN))};
}

QUrl pageIn(const QDir& folder, const QString& wanted)
{
    // An exact match is tried first; only without one is the folder listed and compared without
    // regard to case, so among entries that differ only in case the first one listed wins.
    if (QFileInfo(folder.filePath(wanted)).isFile())
        return QUrl::fromLocalFile(folder.filePath(wanted));
    const QStringList entries = folder.entryList(QDir::Files);
    for (const QString& entry : entries) {
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return QUrl::fromLocalFile(folder.filePath(entry));
    }
    return QUrl();
}

QString& launcher()
{
    // setHelpLauncher replaces this, and an empty program there resets it to this default.
    static QString program = QStringLiteral("xdg-open");
    return program;
}

void reportFailure(QWidget* window, const QString& text)
{
    MessageRequest request;
    request.text = text;
    // Without an Application instance the caption stays empty.
    request.caption = Application::instance() ? Application::instance()->title() : QString();
    request.icon = MsgIcon::Warning;
    dialogs().message(window, request);
}

QString cannotShow(const QUrl& page, const QString& reason)
{
    const QString text =
        QCoreApplication::translate("Help", "Cannot show the help file %1").arg(page.toLocalFile());
    // An empty reason ends the sentence with a period; otherwise the reason follows a colon.
    return reason.isEmpty() ? text + QLatin1Char('.') : text + QStringLiteral(": ") + reason;
}

// The last line the launcher wrote, without its own name in front ("xdg-open: no method
// available for opening ..."), or the system's reason why it did not start.
QString launcherReason(QProcess& process)
{
    static const QRegularExpression prefix(QStringLiteral("^[A-Za-z_.-]+: "));
    QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    // section with -1 keeps what follows the last newline: "a\nxdg-open: no method" becomes
    // "xdg-open: no method", and removing the prefix leaves "no method".
    said = said.section(QLatin1Char('\n'), -1).trimmed();
    if (said.isEmpty())
        said = process.error() == QProcess::FailedToStart
                   ? process.errorString()
                   : QCoreApplication::translate("Help", "%1 ended with status %2")
                         .arg(QFileInfo(process.program()).fileName())
                         .arg(process.exitCode());
    return said.remove(prefix);
}

// The desktop's launcher opens the page in the user's browser. Where the desktop has no
// service of its own it runs the browser itself and lasts as long as it, so it is not waited
// for: a launcher that fails says so when it ends, and its message goes to the error box. The
// process has no parent, so that quitting the editor leaves a browser it started running.
void openWithLauncher(QWidget* window, const QUrl& page)
{
    auto* process = new QProcess;
    process->setProgram(launcher());
    // The URL goes in encoded form, so characters such as spaces reach the launcher as percent
    // escapes.
    process->setArguments({QString::fromLatin1(page.toEncoded())});
    // Standard output is thrown away; only standard error is kept, for launcherReason.
    process->setStandardOutputFile(QProcess::nullDevice());
    // The QPointer turns null if the window is destroyed before the process reports, and the error
    // box then has no owner.
    const QPointer<QWidget> owner(window);
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, owner, page](QProcess::ProcessError error) {
                         // After a start failure Qt emits no finished signal, so this handler
                         // reports and deletes; the other errors are followed by finished, which
                         // does both.
                         if (error != QProcess::FailedToStart)
                             return;
                         reportFailure(owner, cannotShow(page, launcherReason(*process)));
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [process, owner, page](int code, QProcess::ExitStatus status) {
                         // A crash or a non-zero exit code is reported; either way the process is
                         // deleted only after the signal handler returns.
                         if (status != QProcess::NormalExit || code != 0)
                             reportFailure(owner, cannotShow(page, launcherReason(*process)));
                         process->deleteLater();
                     });
    process->start();
}

void showHelp(QWidget* activeWindow, const QString& fragment)
{
    // Any widget may be passed in, and its top-level window is used; with none, the application's
    // active window is used.
    QWidget* window = activeWindow ? activeWindow->window() : QApplication::activeWindow();
    QString file = window ? windowHelpFile(window) : QString();
    if (file.isEmpty() && Application::instance())
        file = Application::instance()->helpFile();

    QUrl page = helpPage(file);
    // All candidate folders were searched, but the message names only the path in the first one.
    if (page.isEmpty()) {
        reportFailure(window,
                      QCoreApplication::translate("Help", "Cannot find the help file %1.")
                          .arg(QDir(pageFolders(file).constFirst()).filePath(pageName(file))));
        return;
    }
    page.setFragment(fragment);
    // An empty std::function means no test opener is set; an opener that returns false gets a
    // message with no reason.
    if (!opener())
        openWithLauncher(window, page);
    else if (!opener()(page))
        reportFailure(window, cannotShow(page, QString()));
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
    // An unset property converts to 0, the value for no context.
    return control->property(helpContextProperty).toInt();
}

QUrl helpPage(const QString& helpFile)
{
    // A name whose base name is empty, such as "" or ".hlp", gives an empty URL without any
    // search.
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
    // The walk ends after the window itself, so contexts set on widgets outside the button's
    // window are never consulted.
    for (const QWidget* w = button; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (const int context = helpContext(w)) {
            helpContextRequest(button->window(), context);
            return;
        }
    }
}

void setHelpOpener(HelpOpener newOpener)
{
    // An empty opener makes showHelp fall back to the launcher process.
    opener() = std::move(newOpener);
}

void setHelpLauncher(const QString& program)
{
    launcher() = program.isEmpty() ? QStringLiteral("xdg-open") : program;
}
