#pragma once

#include "Dialogs.h"

#include <QList>
#include <deque>
#include <variant>

// Answers questions and file dialogs from a script, in order, and records every request.
// A request the script has no answer for is recorded and answered with Cancel (or no file),
// and `unexpected()` turns true, so a test can tell that more was asked than it expected.
class ScriptedDialogs : public Dialogs
{
public:
    ScriptedDialogs();  // installs itself as the service in use
    ~ScriptedDialogs(); // restores the Qt implementation

    void answer(MsgResult result);
    void chooseFile(const QString& fileName);
    void cancelFile();

    MsgResult message(QWidget* owner, const MessageRequest& request) override;
    std::optional<QString> fileDialog(QWidget* owner, const FileDialogRequest& request) override;

    QList<MessageRequest> messages;
    QList<FileDialogRequest> fileDialogs;
    bool unexpected() const { return m_unexpected; }
    bool scriptDone() const { return m_script.empty(); }

private:
    using Step = std::variant<MsgResult, std::optional<QString>>;
    std::deque<Step> m_script;
    bool m_unexpected = false;
};
