// The main window's dock panels, each reached from View > Panels.
#include "Main.h"

#include "HistoryPanel.h"
#include "ObjectsPanel.h"
#include "Overview.h"
#include "Panels.h"
#include "PropertiesPanel.h"
#include "TilesPanel.h"

#include <QAction>
#include <QDockWidget>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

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

    auto* objects = new TObjectsPanel(*m_editor);
    m_panels->add(QStringLiteral("ObjectsPanel"), QStringLiteral("Objects"), objects,
                  Qt::RightDockWidgetArea);
    // Below the Objects panel, whose selected rows it shows.
    m_panels->add(QStringLiteral("PropertiesPanel"), QStringLiteral("Properties"),
                  new TPropertiesPanel(*m_editor), Qt::RightDockWidgetArea);
    // Ctrl+F: the panel shown, the focus in its filter field.
    auto* find = new QAction(this);
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    find->setShortcutContext(Qt::WindowShortcut);
    addAction(find);
    connect(find, &QAction::triggered, this, [this, objects] {
        m_panels->show(QStringLiteral("ObjectsPanel"));
        objects->filterField()->setFocus(Qt::ShortcutFocusReason);
        objects->filterField()->selectAll();
    });

    // The Tiles panel, with its own tool bar for Random Mode; the item's key D works window-wide.
    auto* tilesContent = new QWidget;
    auto* tilesLayout = new QVBoxLayout(tilesContent);
    tilesLayout->setContentsMargins(0, 0, 0, 0);
    auto* tilesBar = new QToolBar(tilesContent);
    QAction* random = tilesBar->addAction(QStringLiteral("&Random Mode"));
    random->setObjectName(QStringLiteral("TilesRandomMode"));
    random->setCheckable(true);
    random->setShortcut(Qt::Key_D);
    random->setShortcutContext(Qt::WindowShortcut);
    addAction(random);
    connect(random, &QAction::toggled, this,
            [this](bool on) { m_editor->state().RandomMode = on; });
    auto* tiles = new TTilesPanel(*m_editor, [this](const QString& text) { setHint(text); });
    tiles->setObjectName(QStringLiteral("TilesView"));
    tilesLayout->addWidget(tilesBar);
    tilesLayout->addWidget(tiles);
    m_panels->add(QStringLiteral("TilesPanel"), QStringLiteral("Tiles"), tilesContent,
                  Qt::LeftDockWidgetArea);
}
