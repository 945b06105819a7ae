// The main window's dock panels, each reached from View > Panels.
#include "Main.h"

#include "HistoryPanel.h"
#include "Overview.h"
#include "Panels.h"

#include <QDockWidget>

void TMainForm::createPanels()
{
    m_panels = new TPanels(*this, *m_panelsMenu);

    auto* history = new THistoryPanel(m_editor->history());
    history->setObjectName(QStringLiteral("HistoryList"));
    m_panels->add(QStringLiteral("HistoryPanel"), QStringLiteral("History"), history,
                  Qt::RightDockWidgetArea);

    // Floating, the Map stands where the Overview window stood, and is captioned as it was.
    m_map = m_panels->add(QStringLiteral("MapPanel"), QStringLiteral("Map"), m_overview,
                          Qt::RightDockWidgetArea);
    QAction* item = m_panels->item(QStringLiteral("MapPanel"));
    connect(m_map, &QDockWidget::topLevelChanged, this, [this, item](bool floating) {
        m_map->setWindowTitle(floating ? QStringLiteral("Overview") : QStringLiteral("Map"));
        // The item takes the caption's text: it stays the panel's name.
        item->setText(QStringLiteral("&Map"));
    });
    connect(item, &QAction::toggled, this, [this](bool shown) {
        if (!shown && m_map->isFloating())
            m_overviewPlace = m_map->pos();
        ViewOverview->setChecked(shown);
    });
}
