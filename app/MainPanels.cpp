// The main window's dock panels, each reached from View > Panels.
#include "Main.h"

#include "HistoryPanel.h"
#include "Panels.h"

void TMainForm::createPanels()
{
    m_panels = new TPanels(*this, *m_panelsMenu);

    auto* history = new THistoryPanel(m_editor->history());
    history->setObjectName(QStringLiteral("HistoryList"));
    m_panels->add(QStringLiteral("HistoryPanel"), QStringLiteral("History"), history,
                  Qt::RightDockWidgetArea);
}
