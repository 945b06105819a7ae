#pragma once

#include <QObject>
#include <QUndoStack>
#include <functional>
#include <vector>

class QAction;
class QUndoCommand;
class TLevelDocument;

// The level's edit history: every user edit is one command on one undo stack, and the level
// counts as modified exactly while the stack stands away from its clean state (the state last
// saved, begun or read).
class TEditHistory : public QObject
{
    Q_OBJECT
public:
    explicit TEditHistory(TLevelDocument& document, QObject* parent = nullptr);

    // Takes the command and runs its redo(), which makes the edit; an edit that changes nothing
    // is dropped, and makes no step. A command may merge into the last step (see
    // QUndoCommand::mergeWith), which then holds both.
    void push(QUndoCommand* command);
    void undo();
    void redo();
    // Undoes or redoes as many steps as it takes to stand at index (0: before the first step),
    // as one change: the history panel's click.
    void goTo(int index);
    // New and Open: no history, and the level as it stands counts as unmodified.
    void clear();
    // A save: the level as it stands is what the file holds.
    void markSaved();
    // A level brought back from elsewhere than its file (a recovery copy): no history, and no
    // state of it is what the file holds, so the level stays modified until it is saved.
    void clearUnsaved();

    // A stroke that changed no byte but counts all the same (one over the map's edge): the level
    // is modified until the stack next comes to its clean state.
    void markTried();

    bool canUndo() const { return m_stack.canUndo(); }
    bool canRedo() const { return m_stack.canRedo(); }
    QString undoText() const { return m_stack.undoText(); }
    QString redoText() const { return m_stack.redoText(); }
    int count() const { return m_stack.count(); }
    const QUndoStack& stack() const { return m_stack; }
    // The step undo() would take back, for an edit that keeps adding to it; null when none.
    QUndoCommand* lastStep();

    // Makes action "&Undo <step>" (and "&Redo <step>"), disabled while there is nothing to
    // take back (or do again); triggering it runs undo() (redo()).
    void bindUndoAction(QAction* action);
    void bindRedoAction(QAction* action);
    // Words the bound actions' captions once more, after a change of the messages' language.
    void retranslate();

    // Runs before every undo, redo and push: an edit still in progress (a stroke whose button
    // is held) ends and becomes its own step first.
    std::function<void()> beforeChange;
    // Runs after every undo and redo, for what has to follow the level (the object box after a
    // change of catalogue, the view).
    std::function<void()> afterChange;
    // Runs on each command pushed as a step of its own (no piece of a stroke): what it gives is
    // pushed instead (a cells edit with the rules applied around it, see TAutoTiling).
    std::function<QUndoCommand*(QUndoCommand*)> wrapEdit;

private:
    void followStack();

    TLevelDocument& m_document;
    QUndoStack m_stack;
    bool m_changing = false;
    std::vector<std::function<void()>> m_captionFollowers;
};
