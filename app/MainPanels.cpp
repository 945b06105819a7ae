// The main window's dock panels, each reached from View > Panels.
#include "Main.h"

#include "ChangesPanel.h"
#include "HistoryPanel.h"
#include "IssuesPanel.h"
#include "ObjectsPanel.h"
#include "Overview.h"
#include "Panels.h"
#include "PropertiesPanel.h"
#include "RulesPanel.h"
#include "TilesPanel.h"

#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Floating, the Tools panel is a window the window manager gives no focus: a click on one of its
// buttons leaves the keys with the main window and its view.
class TFocusless : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) {
            auto* dock = static_cast<QDockWidget*>(watched);
            if (QWindow* window = dock->windowHandle(); window && dock->isFloating())
                window->setFlag(Qt::WindowDoesNotAcceptFocus, true);
        }
        return false;
    }
};

} // namespace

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
    // Docked, the two short lists share a place, so that the stack beside the view stays usable.
    m_panels->tabify(QStringLiteral("HistoryPanel"), QStringLiteral("MapPanel"));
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
    auto* find = new QAction(QStringLiteral("Find in Objects"), this);
    find->setObjectName(QStringLiteral("ObjectsFind"));
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    find->setShortcutContext(Qt::WindowShortcut);
    addAction(find);
    connect(find, &QAction::triggered, this, [this, objects] {
        m_panels->show(QStringLiteral("ObjectsPanel"));
        objects->filterField()->setFocus(Qt::ShortcutFocusReason);
        objects->filterField()->selectAll();
    });

    // The level check's findings; Tools > Check Level shows the panel and checks.
    auto* issues = new TIssuesPanel(*m_editor);
    m_panels->add(QStringLiteral("IssuesPanel"), QStringLiteral("Issues"), issues,
                  Qt::BottomDockWidgetArea);
    Tools->addSeparator();
    QAction* checkLevel = Tools->addAction(tr("Check &Level"));
    checkLevel->setObjectName(QStringLiteral("ToolsCheckLevel"));
    connect(checkLevel, &QAction::triggered, this, [this, issues] {
        m_panels->show(QStringLiteral("IssuesPanel"));
        issues->checkLevel();
    });
    ReportRefusedSchemas(this, m_level);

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

    // The Rules panel, with Tools > Apply Rules, Apply Rules While Painting and View > Show
    // Unmatched Cells.
    auto* rules = new TRulesPanel(*m_editor);
    rules->setObjectName(QStringLiteral("RulesView"));
    // Its rule editor is taller than a small or scaled screen: it scrolls rather than make the
    // window taller than the screen.
    auto* rulesArea = new QScrollArea;
    rulesArea->setWidget(rules);
    rulesArea->setWidgetResizable(true);
    rulesArea->setFrameShape(QFrame::NoFrame);
    m_panels->add(QStringLiteral("RulesPanel"), QStringLiteral("Rules"), rulesArea,
                  Qt::LeftDockWidgetArea);
    // R is Reset Layout's.
    m_panels->item(QStringLiteral("RulesPanel"))->setText(QStringLiteral("R&ules"));
    rules->addItems(*this, *Tools, *View, *StatusBar);

    // The Tools bar, standing at the view's right in a column of its own, so that the stack of
    // panels there leaves it all its buttons; docked above or below the view it lies flat.
    QDockWidget* tools = m_panels->add(QStringLiteral("ToolsPanel"), QStringLiteral("Tools"),
                                       toolBar, Qt::RightDockWidgetArea, true);
    // T is the Tiles panel's.
    m_panels->item(QStringLiteral("ToolsPanel"))->setText(QStringLiteral("Too&ls"));
    // A column of buttons is narrower than the caption with its title buttons: wide enough to
    // show it whole.
    int titleWidth =
        tools->fontMetrics().horizontalAdvance(tools->windowTitle()) +
        4 * tools->style()->pixelMetric(QStyle::PM_DockWidgetTitleMargin, nullptr, tools);
    for (const auto* button : tools->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        titleWidth += button->sizeHint().width();
    toolBar->setMinimumWidth(titleWidth);
    tools->installEventFilter(new TFocusless(tools));
    // Standing, it is as tall as its buttons, docked or floating, so that none goes into the
    // bar's overflow menu.
    const auto fitButtons = [this] {
        const bool flat = toolBar->orientation() == Qt::Horizontal;
        toolBar->setMinimumHeight(flat ? 0 : toolBar->sizeHint().height());
    };
    fitButtons();
    connect(tools, &QDockWidget::dockLocationChanged, toolBar,
            [this, fitButtons](Qt::DockWidgetArea area) {
                const bool flat = area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
                toolBar->setOrientation(flat ? Qt::Horizontal : Qt::Vertical);
                fitButtons();
            });

    // File > Compare With shows it; it lists nothing until then.
    m_changes = new TChangesPanel(*m_editor);
    m_changesDock = m_panels->add(QStringLiteral("ChangesPanel"), QStringLiteral("Changes"),
                                  m_changes, Qt::RightDockWidgetArea);
    FileCloseComparison->setEnabled(false);
    connect(m_changes, &TChangesPanel::comparingChanged, FileCloseComparison, &QAction::setEnabled);
}

void TMainForm::readOlderToolBar(const IniFile& ini)
{
    if (ini.readString(QStringLiteral("Panels"), QStringLiteral("ToolsPanelVisible"), QString())
            .isEmpty() &&
        ini.readBool(QStringLiteral("ToolBars"), QStringLiteral("Tools"), false))
        m_panels->show(QStringLiteral("ToolsPanel"));
}
