// Edit > Replace Tiles and Replace Objects.
#include "Main.h"

#include "ObjectsPanel.h"
#include "ReplaceObjectsDialog.h"
#include "ReplaceTilesDialog.h"

#include <QSpinBox>

namespace {

// The window's commands keep their keys while the dialog is the active window: Ctrl+Z takes a
// replace back, Ctrl+S saves.
void shareKeys(QWidget* dialog, const TShortcutTable& shortcuts)
{
    for (const TShortcutTable::Command& command : shortcuts.commands())
        dialog->addAction(command.action);
}

} // namespace

void TMainForm::EditReplaceTilesClick()
{
    if (!m_replaceTiles) {
        m_replaceTiles = new TReplaceTilesDialog(*m_editor, this);
        shareKeys(m_replaceTiles, *m_shortcuts);
        // A tile chosen in the palette, the Tiles panel or with the eyedropper goes into the
        // dialog's field while it shows.
        m_editor->tools().onCurrentTileChosen = [this](int tile) {
            if (m_replaceTiles->isVisible())
                m_replaceTiles->tileChosen(tile);
        };
    }
    m_replaceTiles->show();
    m_replaceTiles->raise();
    m_replaceTiles->activateWindow();
    m_replaceTiles->fromField()->setFocus();
}

void TMainForm::EditReplaceObjectsClick()
{
    if (!m_replaceObjects) {
        m_replaceObjects = new TReplaceObjectsDialog(*m_editor, findChild<TObjectsPanel*>(), this);
        shareKeys(m_replaceObjects, *m_shortcuts);
    }
    m_replaceObjects->show();
    m_replaceObjects->raise();
    m_replaceObjects->activateWindow();
}
