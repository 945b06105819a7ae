#pragma once

#include "LevelBlock.h"

#include <QObject>
#include <QString>

class QAction;
class TEditingTools;
enum class TStep;
struct TSurfaceContext;

// Edit > Cut, Copy, Paste, Erase Selection, Select None, and deleting the selected objects.
// What they work on: the selected cells with the objects whose top-left corner lies in them, or,
// with no cells selected, the selected objects.
class TSelectionCommands : public QObject
{
    Q_OBJECT
public:
    TSelectionCommands(TSurfaceContext& context, TEditingTools& tools, QObject* parent = nullptr);

    // Copy, then Erase Selection, as one step named "Cut".
    void cut();
    // Puts the selection's block on the clipboard, in the block's own type and as text.
    void copy();
    // The clipboard's block follows the pointer, and a click puts it down; Esc calls it off.
    // Throws when the clipboard holds neither a block nor a grid of tile numbers.
    void paste();
    // The selected cells become tile 0, and the selection's objects leave the level.
    void eraseSelection();
    void selectNone();
    // Edit > Delete Object in the move tool: the selected objects leave the level as one step.
    // False, and nothing done, in another tool or with no object selected.
    bool deleteSelectedObjects();

    TLevelBlock selectedBlock() const;

    // Keeps the items enabled while there is something for them: a selection, or for Paste
    // something on the clipboard. Triggering an item runs its command.
    void bindActions(QAction* cut, QAction* copy, QAction* paste, QAction* erase,
                     QAction* selectNone);

private:
    void erase(TStep step);

    TSurfaceContext& m_context;
    TEditingTools& m_tools;
};
