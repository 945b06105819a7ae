/*
 * Keeps the level's edit history on one QUndoStack. push runs beforeChange, drops a command that
 * changes nothing, lets wrapEdit replace any command that is not a stroke piece, and pushes; undo,
 * redo and goTo run the stack between beforeChange and afterChange. The stack's index signal keeps
 * the document's modified flag equal to not clean, and the bound Undo and Redo actions follow the
 * stack's texts.
 */
#include "EditHistory.h"

#include "EditCommands.h"
#include "LevelDocument.h"

#include <QAction>

TEditHistory::TEditHistory(TLevelDocument& document, QObject* parent)
    : QObject(parent), m_document(document)
{
    // Every move of the stack's index, from a push, undo, redo or goTo, works out the modified
    // flag again.
    connect(&m_stack, &QUndoStack::indexChanged, this, &TEditHistory::followStack);
}

void TEditHistory::followStack()
{
    m_document.setModified(!m_stack.isClean());
}

void TEditHistory::markTried()
{
    // No stack change comes with this, so the flag holds only until the next index change works it
    // out from the clean state.
    m_document.setModified(true);
}

void TEditHistory::push(QUndoCommand* command)
{
    // beforeChange may push a command of its own, which comes back here; m_changing makes that
    // inner push skip the hook.
    if (beforeChange && !m_changing) {
        // An edit in progress ends with a push of its own, which must not recurse here.
        m_changing = true;
        try {
            beforeChange();
        } catch (...) {
            m_changing = false;
            delete command;
            throw;
        }
        m_changing = false;
    }
    // An edit that leaves the level as it was is no step to take back.
    if (const auto* edit = dynamic_cast<const TEditCommand*>(command);
        edit && edit->changesNothing()) {
        delete command;
        return;
    }
    // An id of -1 means no open stroke piece: each piece is pushed unwrapped so that it can still
    // merge.
    if (wrapEdit && command->id() == -1)
        command = wrapEdit(command);
    m_stack.push(command);
}

QUndoCommand* TEditHistory::lastStep()
{
    // The stack hands its commands out read-only; this history owns it, and them.
    return m_stack.index() > 0 ? const_cast<QUndoCommand*>(m_stack.command(m_stack.index() - 1))
                               : nullptr;
}

void TEditHistory::undo()
{
    if (beforeChange)
        beforeChange();
    m_stack.undo();
    if (afterChange)
        afterChange();
}

void TEditHistory::redo()
{
    if (beforeChange)
        beforeChange();
    m_stack.redo();
    if (afterChange)
        afterChange();
}

void TEditHistory::goTo(int index)
{
    // index may equal count(), the state after the last step; an index out of range, or the
    // current one, changes nothing.
    if (index < 0 || index > m_stack.count() || index == m_stack.index())
        return;
    if (beforeChange)
        beforeChange();
    m_stack.setIndex(index);
    if (afterChange)
        afterChange();
}

void TEditHistory::clear()
{
    m_stack.clear();
    // Called directly, so the flag matches the empty stack however clear() signals.
    followStack();
}

void TEditHistory::clearUnsaved()
{
    m_stack.clear();
    // resetClean leaves the stack with no clean state, so the level counts as modified until
    // markSaved.
    m_stack.resetClean();
    followStack();
}

void TEditHistory::markSaved()
{
    m_stack.setClean();
    followStack();
}

namespace {

// "&Undo" alone, or followed by the step's name.
QString caption(const QString& verb, const QString& step)
{
    // An empty step text, when there is nothing to undo or redo, gives the verb alone.
    return step.isEmpty() ? verb : verb + QLatin1Char(' ') + step;
}

} // namespace

void TEditHistory::bindUndoAction(QAction* action)
{
    // The caption and enabled state are set now, again whenever the stack's text or availability
    // changes, and again on retranslate(), where tr gives the new language's verb.
    const auto follow = [this, action] {
        action->setText(caption(tr("&Undo"), m_stack.undoText()));
        action->setEnabled(m_stack.canUndo());
    };
    follow();
    m_captionFollowers.push_back(follow);
    connect(&m_stack, &QUndoStack::undoTextChanged, action, follow);
    connect(&m_stack, &QUndoStack::canUndoChanged, action, follow);
    connect(action, &QAction::triggered, this, &TEditHistory::undo);
}

void TEditHistory::retranslate()
{
    // Each stored follower calls tr once more, so the captions take up the language now in use.
    for (const std::function<void()>& follow : m_captionFollowers)
        follow();
}

void TEditHistory::bindRedoAction(QAction* action)
{
    const auto follow = [this, action] {
        action->setText(caption(tr("&Redo"), m_stack.redoText()));
        action->setEnabled(m_stack.canRedo());
    };
    follow();
    m_captionFollowers.push_back(follow);
    connect(&m_stack, &QUndoStack::redoTextChanged, action, follow);
    connect(&m_stack, &QUndoStack::canRedoChanged, action, follow);
    connect(action, &QAction::triggered, this, &TEditHistory::redo);
}
