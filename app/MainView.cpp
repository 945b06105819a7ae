// The main window's View menu beyond the level view's own settings: the Overview window.
#include "Main.h"

#include "Overview.h"

#include <QAction>
#include <QScreen>
#include <algorithm>

namespace {
const QString OverviewSection = QStringLiteral("Overview");
} // namespace

void TMainForm::createOverview()
{
    m_overview = new TOverviewWindow(m_editor->cellColours(), TOverview::scaleFor(screen()), this);
    TOverview* overview = m_overview->overview();
    TLevelEditor* editor = m_editor.get();
    connect(editor, &TLevelEditor::cellColoursChanged, overview, &TOverview::cellsChanged);
    connect(editor, &TLevelEditor::cellColoursReset, overview, &TOverview::allChanged);
    connect(editor, &TLevelEditor::viewMoved, overview,
            [editor, overview] { overview->setVisibleArea(editor->view().shownCells()); });
    connect(overview, &TOverview::centreRequested, editor, &TLevelEditor::centreOnCell);
    // The menu's keys work while the Overview window is the active one, as in this one.
    m_overview->addActions(actions());
    connect(m_overview, &TOverviewWindow::closed, this, [this] {
        m_overviewPlace = m_overview->pos();
        ViewOverview->setChecked(false);
    });
}

void TMainForm::ViewOverviewClick()
{
    if (!ViewOverview->isChecked()) {
        m_overviewPlace = m_overview->pos();
        m_overview->hide();
        return;
    }
    showOverview();
}

void TMainForm::showOverview()
{
    // The first time, beside the main window's right edge, else beside its left one, else as
    // far right as the screen allows, once the window's frame is known.
    const bool placed = m_overviewPlace.has_value();
    m_overview->move(m_overviewPlace.value_or(frameGeometry().topRight() + QPoint(8, 0)));
    m_overview->overview()->setVisibleArea(m_editor->view().shownCells());
    m_overview->show();
    if (!placed)
        if (const QScreen* screen = this->screen()) {
            const QRect room = screen->availableGeometry();
            const QRect frame = m_overview->frameGeometry();
            const int besideLeft = frameGeometry().left() - 8 - frame.width();
            int left = frame.left();
            if (frame.right() > room.right())
                left = besideLeft >= room.left()
                           ? besideLeft
                           : std::max(room.left(), room.right() + 1 - frame.width());
            m_overview->move(m_overview->pos() + QPoint(left - frame.left(), 0));
        }
    m_overviewPlace = m_overview->pos();
    ViewOverview->setChecked(true);
}

void TMainForm::readOverviewPlacement(const IniFile& ini)
{
    // Without a stored place the window goes beside this one.
    const auto stored = [&](const char* key) {
        return !ini.readString(OverviewSection, QString::fromLatin1(key), QString()).isEmpty();
    };
    if (stored("Left") && stored("Top"))
        m_overviewPlace = QPoint(ini.readInteger(OverviewSection, QStringLiteral("Left"), 0),
                                 ini.readInteger(OverviewSection, QStringLiteral("Top"), 0));
    m_overviewAtStart = ini.readBool(OverviewSection, QStringLiteral("Visible"), false);
    m_overviewStored = stored("Visible");
}

void TMainForm::writeOverviewPlacement(IniFile& ini)
{
    // A window never shown leaves the settings file without a section of it.
    const bool shown = m_overview->isVisible();
    if (shown)
        m_overviewPlace = m_overview->pos();
    if (!m_overviewPlace && !m_overviewStored)
        return;
    ini.writeBool(OverviewSection, QStringLiteral("Visible"), shown);
    if (m_overviewPlace) {
        ini.writeInteger(OverviewSection, QStringLiteral("Left"), m_overviewPlace->x());
        ini.writeInteger(OverviewSection, QStringLiteral("Top"), m_overviewPlace->y());
    }
}
