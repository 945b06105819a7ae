// File › Compare With and File › Close Comparison: the Changes panel and its marks over the view.
#include "ChangesPanel.h"
#include "Main.h"

#include <QDockWidget>

void TMainForm::FileCompareWithClick()
{
    FileDialogRequest& dialog = m_changes->dialog();
    if (dialog.fileName.isEmpty())
        dialog.fileName = level().LevelFileName();
    const std::optional<QString> chosen = dialogs().fileDialog(this, dialog);
    if (!chosen)
        return;
    dialog.fileName = *chosen;
    m_changes->compareWith(*chosen);
    m_changesDock->show();
    m_changesDock->raise();
}

void TMainForm::FileCloseComparisonClick()
{
    m_changes->closeComparison();
}
