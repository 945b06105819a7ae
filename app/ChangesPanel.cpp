/*
 * Compares the edited level with a level file read into a second document, lists the diff's lines
 * and lays a standing overlay over the view: a tint on changed cells and frames on changed
 * objects. compareWith opens a comparison and closeComparison ends it; m_other being set is what
 * marks a comparison as open. While one is open, each document change restarts a short single-shot
 * timer whose timeout calls refresh, which recomputes the diff, list, caption and overlay.
 * Activating a line centres the editor on the place that line records.
 */
#include "ChangesPanel.h"

#include "EditingTools.h"
#include "FileNames.h"
#include "LevelEditor.h"
#include "LevelView.h"
#include "ObjectIndex.h"
#include "TileSet.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

TChangesPanel::TChangesPanel(TLevelEditor& editor)
    : m_editor(editor), m_caption(new QLabel(this)),
      m_list(new QListWidget(this)), m_dialog{FileDialogKind::Open, QStringLiteral("Compare With"),
                                              QStringLiteral("Ordelin Level Files(*.lev)|*.lev"),
                                              QStringLiteral("lev"), QString()}
{
    setObjectName(QStringLiteral("ChangesPanel"));
    m_list->setObjectName(QStringLiteral("ChangesList"));
    m_caption->setObjectName(QStringLiteral("ChangesCaption"));
    m_caption->setWordWrap(true);
    m_list->setUniformItemSizes(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_caption);
    layout->addWidget(m_list);
    m_caption->setText(tr("No comparison: File > Compare With... picks a level file."));
    // A burst of edits (a brush stroke) compares once, after it.
    m_refresh.setSingleShot(true);
    // 150 ms after the last change of a burst, refresh runs once.
    m_refresh.setInterval(150);
    connect(&m_refresh, &QTimer::timeout, this, &TChangesPanel::refresh);
    // Changes arriving while nothing is compared start no timer.
    editor.document().listen(this, [this](const TDocumentChange&) {
        if (m_other)
            m_refresh.start();
    });
    // Double click and activation (e.g. Enter) both centre on the line.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &TChangesPanel::centreOn);
    connect(m_list, &QListWidget::itemActivated, this, &TChangesPanel::centreOn);
}

TChangesPanel::~TChangesPanel() = default;

void TChangesPanel::compareWith(const QString& fileName)
{
    // The file is read into a new document first, so a throw from the reading leaves m_other and
    // m_fileName as they were.
    auto other = std::make_unique<TLevelDocument>();
    ReadLevelFile(FileNameBytes(fileName), *other);
    m_other = std::move(other);
    m_fileName = fileName;
    // The list and overlay are filled before listeners learn that a comparison is open.
    refresh();
    Q_EMIT comparingChanged(true);
}

void TChangesPanel::closeComparison()
{
    if (!m_other)
        return;
    // Stopping the timer keeps a pending refresh from firing after the comparison ends.
    m_refresh.stop();
    m_other.reset();
    m_fileName.clear();
    m_lines.clear();
    m_list->clear();
    m_caption->setText(tr("No comparison: File > Compare With... picks a level file."));
    // Empty fills and frames clear the tint and frames from the view.
    m_editor.tools().setStandingOverlay({}, {});
    Q_EMIT comparingChanged(false);
}

void TChangesPanel::refresh()
{
    if (!m_other)
        return;
    const TLevelDocument& level = m_editor.document();
    const TLevelDiff diff = DiffLevels(*m_other, level);
    std::vector<TDiffLine> lines = DiffLines(diff);
    // The same lines keep the list as it stands: its scroll position and the line chosen.
    const bool same =
        std::equal(lines.begin(), lines.end(), m_lines.begin(), m_lines.end(),
                   [](const TDiffLine& a, const TDiffLine& b) {
                       return a.text == b.text && a.cells == b.cells && a.pixel == b.pixel;
                   });
    // m_lines is replaced even when unchanged, so it always matches the latest diff that centreOn
    // reads.
    m_lines = std::move(lines);
    if (!same) {
        m_list->clear();
        for (const TDiffLine& line : m_lines)
            m_list->addItem(line.text);
    }
    m_caption->setText(diff.same()
                           ? tr("The level is the same as %1.").arg(ShownName(m_fileName))
                           : tr("Changes from %1 to the level:").arg(ShownName(m_fileName)));

    // The changed cells, row by row, as the view's level pixels.
    const TTileMetrics metrics = m_editor.tileSet().metrics();
    std::vector<QRect> runs;
    for (int y = 0; y < MapRows; ++y) {
        const std::uint8_t* a = m_other->Map().row(y);
        const std::uint8_t* b = level.Map().row(y);
        // Rows with identical bytes are skipped whole.
        if (std::memcmp(a, b, MapColumns) == 0)
            continue;
        // Each run of adjacent differing cells becomes one rectangle: with 16-pixel tiles, cells 3
        // to 5 differing in row 2 give the rect at (48, 32) sized 48 x 16.
        for (int x = 0; x < MapColumns;) {
            if (a[x] == b[x]) {
                ++x;
                continue;
            }
            int end = x;
            while (end + 1 < MapColumns && a[end + 1] != b[end + 1])
                ++end;
            runs.push_back(QRect(x * metrics.TileWidth, y * metrics.TileHeight,
                                 (end - x + 1) * metrics.TileWidth, metrics.TileHeight));
            x = end + 1;
        }
    }
    std::vector<TOverlayFill> fills;
    // An empty region adds no fill at all.
    if (!runs.empty()) {
        QRegion area;
        area.setRects(runs.data(), int(runs.size()));
        fills.push_back({area, ChangedCellsFill});
    }
    std::vector<TOverlayFrame> frames;
    TObjectIndex& objects = m_editor.objectIndex();
    // A removed object is framed where it stood in the compared file, using its old record and a
    // plain frame; other changes use the current record and the cell frame.
    for (const TObjectChange& change : diff.objects)
        frames.push_back(
            {objects.drawnRect(change.kind == TObjectChange::Kind::Removed ? change.old
                                                                           : change.now),
             change.kind == TObjectChange::Kind::Removed ? TFrameStyle::Plain
                                                         : TFrameStyle::Cells});
    m_editor.tools().setStandingOverlay(std::move(fills), std::move(frames));
}

void TChangesPanel::centreOn(QListWidgetItem* item)
{
    const int row = m_list->row(item);
    // A row of -1 (item not in the list) or one past m_lines is ignored.
    if (row < 0 || std::size_t(row) >= m_lines.size())
        return;
    const TDiffLine& line = m_lines[std::size_t(row)];
    // Lines with any other place do nothing on activation.
    if (line.place == TDiffLine::Place::Cells)
        m_editor.centreOnCell(line.cells.center());
    else if (line.place == TDiffLine::Place::Pixel)
        m_editor.view().centreOn(line.pixel);
}
