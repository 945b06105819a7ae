/*
 * Plays back a queue of scripted answers: answer, chooseFile and cancelFile append steps, and each
 * request first appends itself to its record list, then takes the front step only if that step is
 * of its own kind. A step of the other kind is left at the front for a later request, and the
 * mismatch marks the run unexpected.
 */
#include "ScriptedDialogs.h"

ScriptedDialogs::ScriptedDialogs()
{
    setDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    setDialogs(nullptr);
}

void ScriptedDialogs::answer(MsgResult result)
{
    m_script.emplace_back(result);
}

void ScriptedDialogs::chooseFile(const QString& fileName)
{
    m_script.emplace_back(std::optional<QString>(fileName));
}

void ScriptedDialogs::cancelFile()
{
    // An empty optional is the step for a cancelled file dialog, told apart from the filled one
    // chooseFile queues.
    m_script.emplace_back(std::optional<QString>());
}

MsgResult ScriptedDialogs::message(QWidget*, const MessageRequest& request)
{
    messages.append(request);
    if (m_script.empty() || !std::holds_alternative<MsgResult>(m_script.front())) {
        m_unexpected = true;
        return MsgResult::Cancel;
    }
    const MsgResult result = std::get<MsgResult>(m_script.front());
    m_script.pop_front();
    return result;
}

std::optional<QString> ScriptedDialogs::fileDialog(QWidget*, const FileDialogRequest& request)
{
    fileDialogs.append(request);
    if (m_script.empty() || !std::holds_alternative<std::optional<QString>>(m_script.front())) {
        m_unexpected = true;
        return std::nullopt;
    }
    const std::optional<QString> result = std::get<std::optional<QString>>(m_script.front());
    m_script.pop_front();
    return result;
}
