#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// Every message box, question and file dialog of the program goes through this service, so
// that tests can answer them. The Qt implementation shows real dialogs; ScriptedDialogs answers
// from a script and records what was asked.
enum class MsgButtons { Ok, YesNoCancel, YesNo, OkCancel };
enum class MsgIcon { None, Error, Warning, Question, Information };
enum class MsgResult { Ok, Cancel, Yes, No };

struct MessageRequest
{
    QString text;
    QString caption;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
};

enum class FileDialogKind { Open, Save, OpenPicture };

struct FileDialogRequest
{
    FileDialogKind kind = FileDialogKind::Open;
    QString title;       // empty: the platform's default title
    QString filter;      // in the original form "Level Files(*.lev)|*.lev|..."
    QString defaultExt;  // without the dot; appended to a chosen name that has no extension
    QString fileName;    // proposed name
    QString folder = {}; // where the dialog opens; empty: the proposed name's folder
};

class Dialogs
{
public:
    virtual ~Dialogs() = default;
    virtual MsgResult message(QWidget* owner, const MessageRequest& request) = 0;
    // The chosen full file name, or nothing when the user cancelled.
    virtual std::optional<QString> fileDialog(QWidget* owner, const FileDialogRequest& request) = 0;
};

// The service in use; a QtDialogs unless a test installed another one.
Dialogs& dialogs();
void setDialogs(Dialogs* service); // nullptr restores the Qt implementation

// Converts a filter of the original form ("Level Files(*.lev)|*.lev") to Qt's form
// ("Level Files(*.lev) (*.lev)"), one entry per pair.
QStringList qtFilters(const QString& filter);

// A file dialog's filter: the given one first, then for a dialog that picks a picture "All
// pictures" with every format the image readers read, then "All files (*)".
enum class FilterFallback { AllFiles, PicturesAndAllFiles };
QString withFallbackFilters(const QString& filter, FilterFallback fallback);

// The name of the file a file dialog's choice stands for. Qt's dialogs read each name's bytes as
// UTF-8, those that are none as U+FFFD, so such a name does not name its file: each part of it
// that is not there as given is taken for the one entry of its folder that reads so (see
// FileNameText). Any other name comes back as given.
QString NameOnDisk(const QString& chosen);

class QtDialogs : public Dialogs
{
public:
    MsgResult message(QWidget* owner, const MessageRequest& request) override;
    std::optional<QString> fileDialog(QWidget* owner, const FileDialogRequest& request) override;
};
