#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

// Help requests. There is no WinHelp here: the help file a window names ("ordelin.hlp") stands
// for an HTML page with the same base name ("ordelin.html", found without regard to case),
// beside the executable or, for an installed copy, in its data folder (share/ordelin), opened
// at an anchor for the tab or the context.
enum class HelpTab { Contents, Index, Search };

// The help file a window names; the application's is used for a window that names none.
void setWindowHelpFile(QWidget* window, const QString& helpFile);
QString windowHelpFile(const QWidget* window);
// The help context of a control (0: none). A help button asks for the first non-zero context
// on itself or on the controls that contain it.
void setHelpContext(QWidget* control, int context);
int helpContext(const QWidget* control);

// The page and anchor for a help file name: "#contents", "#index", "#search", "#context-130".
// An empty URL when no such page exists.
QUrl helpPage(const QString& helpFile);
void helpTab(QWidget* activeWindow, HelpTab tab);
void helpContextRequest(QWidget* activeWindow, int context);
// Asks for the context of a help button (found as described above); does nothing without one.
void helpButtonClick(QWidget* button);

// How a page is shown; tests replace it. Returns false when it could not be shown.
using HelpOpener = std::function<bool(const QUrl&)>;
void setHelpOpener(HelpOpener opener); // empty restores the desktop's launcher
// The desktop's launcher, run with the page's URL: xdg-open, or for a test another program.
// When it cannot start or ends with a status other than 0, an error box names the page and
// gives the last line it wrote, or the system's reason. Empty restores xdg-open.
void setHelpLauncher(const QString& program);
