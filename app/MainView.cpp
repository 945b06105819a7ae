// The main window's View menu beyond the level view's own settings: the Overview, shown as the
// Map panel.
#include "Main.h"

#include "Overview.h"
#include "Panels.h"

#include <QAction>
#include <QDockWidget>
#include <QScreen>
#include <algorithm>
#include <utility>

namespace {
const QString OverviewSection = QStringLiteral("Overview");
const QString MapPanel = QStringLiteral("MapPanel");
} // namespace

void TMainForm::createOverview()
{
    m_overview = new TOverview(m_editor->cellColours());
    m_overview->setObjectName(QStringLiteral("Overview"));
    TOverview* overview = m_overview;
    TLevelEditor* editor = m_editor.get();
    const auto followExtent = [this] {
        m_mapExtent.reset();
        m_overview->setExtent(m_mapExtent.extent(m_level));
    };
    connect(editor, &TLevelEditor::cellColoursChanged, overview, [this](const QRect& cells) {
        // A moved extent draws the picture anew, these cells with it.
        if (m_mapExtent.cellsChanged(m_level, cells))
            m_overview->setExtent(m_mapExtent.extent(m_level));
        m_overview->cellsChanged(cells);
    });
    connect(editor, &TLevelEditor::cellColoursReset, overview, [overview, followExtent] {
        followExtent();
        overview->allChanged();
    });
    m_level.listen(overview, [followExtent](const TDocumentChange& change) {
        if (change.kind == TDocumentChange::Kind::Header)
            followExtent();
    });
    connect(editor, &TLevelEditor::viewMoved, overview,
            [editor, overview] { overview->setVisibleArea(editor->view().shownCells()); });
    connect(overview, &TOverview::centreRequested, editor, &TLevelEditor::centreOnCell);
}

void TMainForm::ViewOverviewClick()
{
    if (!ViewOverview->isChecked()) {
        m_panels->item(MapPanel)->setChecked(false);
        return;
    }
    showOverview();
}

void TMainForm::showOverview()
{
    m_overview->setVisibleArea(m_editor->view().shownCells());
    if (std::exchange(m_mapPlaced, true)) {
        m_panels->show(MapPanel);
        ViewOverview->setChecked(true);
        return;
    }
    // The first time it floats where the Overview window stood, else beside the main window's
    // right edge, else beside its left one, else as far right as the screen allows, once the
    // window's frame is known.
    const bool placed = m_overviewPlace.has_value();
    m_map->setFloating(true);
    m_map->resize(m_map->sizeHint());
    m_map->move(m_overviewPlace.value_or(frameGeometry().topRight() + QPoint(1 + 8, 0)));
    m_panels->show(MapPanel);
    if (!placed)
        if (const QScreen* screen = this->screen()) {
            const QRect room = screen->availableGeometry();
            const QRect frame = m_map->frameGeometry();
            const int besideLeft = frameGeometry().left() - 8 - frame.width();
            int left = frame.left();
            if (frame.right() > room.right())
                left = besideLeft >= room.left()
                           ? besideLeft
                           : std::max(room.left(), room.right() + 1 - frame.width());
            m_map->move(m_map->pos() + QPoint(left - frame.left(), 0));
        }
    TPanels::keepOnScreen(*m_map);
    m_overviewPlace = m_map->pos();
    ViewOverview->setChecked(true);
}

void TMainForm::readOverviewPlacement(const IniFile& ini)
{
    // Without a stored place the Map floats beside this window on its first showing.
    const auto stored = [&](const QString& section, const QString& key) {
        return !ini.readString(section, key, QString()).isEmpty();
    };
    if (stored(OverviewSection, QStringLiteral("Left")) &&
        stored(OverviewSection, QStringLiteral("Top")))
        m_overviewPlace = QPoint(ini.readInteger(OverviewSection, QStringLiteral("Left"), 0),
                                 ini.readInteger(OverviewSection, QStringLiteral("Top"), 0));
    m_overviewStored = stored(OverviewSection, QStringLiteral("Visible"));
    // Once the panels' settings know the Map, they place and show it.
    m_mapPlaced = stored(QStringLiteral("Panels"), MapPanel + QStringLiteral("Visible"));
    m_overviewAtStart =
        !m_mapPlaced && ini.readBool(OverviewSection, QStringLiteral("Visible"), false);
}

void TMainForm::writeOverviewPlacement(IniFile& ini)
{
    // A Map never shown leaves the settings file without a section of it.
    const bool shown = !m_map->isHidden();
    if (shown && m_map->isFloating())
        m_overviewPlace = m_map->pos();
    if (!m_overviewPlace && !m_overviewStored && !m_mapPlaced)
        return;
    ini.writeBool(OverviewSection, QStringLiteral("Visible"), shown);
    if (m_overviewPlace) {
        ini.writeInteger(OverviewSection, QStringLiteral("Left"), m_overviewPlace->x());
        ini.writeInteger(OverviewSection, QStringLiteral("Top"), m_overviewPlace->y());
    }
}
