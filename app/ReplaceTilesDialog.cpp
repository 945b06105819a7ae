/*
 * Builds the Replace Tiles dialog, plus the two functions that save and load a replace table's
 * text through the app's file dialog. The dialog keeps its own TTileTable, and the pair list is
 * rebuilt from it row for row. Changes to the table, the document's cells, the selection or the
 * scope start a zero-interval single-shot timer, so many changes in one pass of the event loop
 * cause only one recount. recount marks the cells the table would change and counts them, and
 * gives the marks to the editor's tools only while the dialog is visible. Replace pushes one
 * command over the chosen region, and Select Same Tiles turns the marks into the selection.
 */
#include "ReplaceTilesDialog.h"

#include "Dialogs.h"
#include "EditHistory.h"
#include "EditingTools.h"
#include "LevelEditor.h"
#include "RegularFile.h"
#include "ReplaceCommands.h"
#include "SafeSaveFile.h"
#include "Selection.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Used by both save and load, so both file dialogs offer the same kind of file.
const QString TableFilter = QStringLiteral("Replace Tables(*.tsv)|*.tsv");

QString pairText(std::int64_t from, std::int64_t to)
{
    // pairText(3, 7) gives "3 → 7". The list's rows follow the table's pairs in order, and
    // removePair relies on that.
    return QStringLiteral("%1 \u2192 %2").arg(from).arg(to);
}

} // namespace

// Returns at once when the user cancels the dialog. The text is written through TSafeSaveFile and
// committed. A TError from any of these steps is shown as an error message, and nothing else is
// done.
void SaveReplaceTable(QWidget* owner, const QString& title, const QByteArray& text)
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.title = title;
    request.filter = TableFilter;
    request.defaultExt = QStringLiteral("tsv");
    const std::optional<QString> name = dialogs().fileDialog(owner, request);
    if (!name)
        return;
    try {
        TSafeSaveFile out(QFile::encodeName(*name), *name);
        out.write(text.constData(), text.size());
        out.commit();
    } catch (const TError& e) {
        dialogs().message(owner, {e.message(), title, MsgButtons::Ok, MsgIcon::Error});
    }
}

// Gives nothing when the user cancels. OpenRegularFile throws a TError for a file it refuses, and
// that error is shown before nothing is returned.
std::optional<QByteArray> LoadReplaceTable(QWidget* owner, const QString& title)
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.title = title;
    request.filter = TableFilter;
    request.defaultExt = QStringLiteral("tsv");
    const std::optional<QString> name = dialogs().fileDialog(owner, request);
    if (!name)
        return std::nullopt;
    try {
        QFile file(*name);
        OpenRegularFile(file, QFile::encodeName(*name));
        return file.readAll();
    } catch (const TError& e) {
        dialogs().message(owner, {e.message(), title, MsgButtons::Ok, MsgIcon::Error});
    }
    return std::nullopt;
}

TReplaceTilesDialog::TReplaceTilesDialog(TLevelEditor& editor, QWidget* parent)
    : QDialog(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("ReplaceTilesDialog"));
    setWindowTitle(tr("Replace Tiles"));
    // Modeless, so the user can keep choosing tiles in the editor while the dialog is open;
    // tileChosen puts each chosen tile into a field.
    setModal(false);

    m_from = new QSpinBox;
    m_from->setObjectName(QStringLiteral("ReplaceFrom"));
    m_to = new QSpinBox;
    m_to->setObjectName(QStringLiteral("ReplaceTo"));
    // The range 0..255 keeps the std::uint8_t casts in addPair lossless.
    for (QSpinBox* field : {m_from, m_to})
        field->setRange(0, 255);
    // A tile chosen before either field has had the focus goes into From.
    m_target = m_from;
    m_add = new QPushButton(tr("&Add"));
    m_add->setObjectName(QStringLiteral("ReplaceAdd"));
    m_remove = new QPushButton(tr("Re&move"));
    m_pairs = new QListWidget;
    m_pairs->setObjectName(QStringLiteral("ReplacePairs"));
    m_inLevel = new QRadioButton(tr("The whole &level"));
    m_inLevel->setChecked(true);
    m_inSelection = new QRadioButton(tr("The &selection"));
    m_inSelection->setObjectName(QStringLiteral("ReplaceInSelection"));
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("ReplaceCount"));
    m_refusal = new QLabel;
    m_replace = new QPushButton(tr("&Replace"));
    m_replace->setObjectName(QStringLiteral("ReplaceTilesButton"));
    m_select = new QPushButton(tr("Select Same &Tiles"));
    m_select->setObjectName(QStringLiteral("SelectSameTiles"));
    m_save = new QPushButton(tr("Sa&ve..."));
    m_load = new QPushButton(tr("L&oad..."));
    auto* close = new QPushButton(tr("Close"));

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(tr("&From tile:")), 0, 0);
    fields->addWidget(m_from, 0, 1);
    fields->addWidget(new QLabel(tr("&To tile:")), 0, 2);
    fields->addWidget(m_to, 0, 3);
    fields->addWidget(m_add, 0, 4);
    // These casts hold because the items at (0, 0) and (0, 2) are the labels added just above. The
    // buddies make the &From and &To mnemonics move the focus to the fields.
    static_cast<QLabel*>(fields->itemAtPosition(0, 0)->widget())->setBuddy(m_from);
    static_cast<QLabel*>(fields->itemAtPosition(0, 2)->widget())->setBuddy(m_to);
    auto* list = new QHBoxLayout;
    list->addWidget(m_pairs);
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(m_remove);
    listButtons->addWidget(m_save);
    listButtons->addWidget(m_load);
    listButtons->addStretch();
    list->addLayout(listButtons);
    auto* scope = new QHBoxLayout;
    scope->addWidget(new QLabel(tr("Over:")));
    scope->addWidget(m_inLevel);
    scope->addWidget(m_inSelection);
    scope->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_select);
    buttons->addStretch();
    buttons->addWidget(m_replace);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_refusal);
    layout->addLayout(list);
    layout->addLayout(scope);
    layout->addWidget(m_count);
    layout->addLayout(buttons);

    connect(m_add, &QPushButton::clicked, this, &TReplaceTilesDialog::addPair);
    connect(m_remove, &QPushButton::clicked, this, &TReplaceTilesDialog::removePair);
    connect(m_replace, &QPushButton::clicked, this, &TReplaceTilesDialog::replace);
    connect(m_select, &QPushButton::clicked, this, &TReplaceTilesDialog::selectSame);
    connect(m_save, &QPushButton::clicked, this, &TReplaceTilesDialog::save);
    connect(m_load, &QPushButton::clicked, this, &TReplaceTilesDialog::load);
    // Close only hides the dialog, and hideEvent then takes the marks out of the view.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    connect(m_inSelection, &QRadioButton::toggled, this, [this] { recountSoon(); });
    // The field that last had the focus takes the tile chosen elsewhere.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // isAncestorOf also covers the focus landing on a widget inside a spin box, not only on
        // the spin box itself.
        for (QSpinBox* field : {m_from, m_to})
            if (now && (now == field || field->isAncestorOf(now)))
                m_target = field;
    });

    // The timer is single-shot with a zero interval, so a burst of changes in one pass is counted
    // once, after control goes back to the event loop.
    m_recount.setSingleShot(true);
    m_recount.setInterval(0);
    connect(&m_recount, &QTimer::timeout, this, &TReplaceTilesDialog::recount);
    // Only changes to cells, or a reset, can change which cells the table would replace.
    editor.document().listen(this, [this](const TDocumentChange& change) {
        if (change.kind == TDocumentChange::Kind::Cells ||
            change.kind == TDocumentChange::Kind::Reset)
            recountSoon();
    });
    connect(&editor.selection(), &TSelection::changed, this, [this] { recountSoon(); });
    // After the editor is destroyed, a pending recount is stopped. showEvent and hideEvent check
    // m_editorGone so they don't touch the editor.
    connect(&editor, &QObject::destroyed, this, [this] {
        m_editorGone = true;
        m_recount.stop();
    });
    // Fills the count label and the button states before the first show. No marks go to the view,
    // because the dialog isn't visible yet.
    recount();
}

void TReplaceTilesDialog::setTable(const TTileTable& table)
{
    m_table = table;
    m_pairs->clear();
    // The list is refilled in the table's pair order, so list row i stays pair i.
    for (const auto& [from, to] : m_table.pairs())
        m_pairs->addItem(pairText(from, to));
    recountSoon();
}

void TReplaceTilesDialog::tileChosen(int tile)
{
    m_target->setValue(tile);
}

TCellRegion TReplaceTilesDialog::region() const
{
    if (!m_inSelection->isChecked())
        return {};
    const QRegion& cells = m_editor.selection().cells();
    return TCellRegion(cells.begin(), cells.end());
}

void TReplaceTilesDialog::addPair()
{
    // The add is tried on a copy, so a refused add leaves m_table as it was. For example, adding 5
    // → 9 when 5 → 7 is already there gives false.
    TTileTable table = m_table;
    if (!table.add(std::uint8_t(m_from->value()), std::uint8_t(m_to->value()))) {
        m_refusal->setText(
            tr("Tile %1 is replaced already: remove its pair first.").arg(m_from->value()));
        return;
    }
    m_refusal->clear();
    setTable(table);
}

void TReplaceTilesDialog::removePair()
{
    const int row = m_pairs->currentRow();
    // currentRow is -1 when no row is chosen.
    if (row < 0)
        return;
    // The table is rebuilt without the chosen pair. For example, pairs 1 → 2, 3 → 4 and 5 → 6 with
    // row 1 chosen leave 1 → 2 and 5 → 6.
    TTileTable table;
    for (int i = 0; i < int(m_table.pairs().size()); ++i)
        if (i != row)
            table.add(m_table.pairs()[std::size_t(i)].first,
                      m_table.pairs()[std::size_t(i)].second);
    setTable(table);
}

void TReplaceTilesDialog::replace()
{
    // Any edit still in progress is finished before the replace command goes onto the history.
    m_editor.tools().finishEdits();
    m_editor.history().push(new TReplaceTilesCommand(m_editor.document(), m_table, region()));
    m_editor.tools().finishCommand();
    // Recounts at once instead of waiting for the timer, so the count and marks show the level
    // after the replace.
    recount();
}

void TReplaceTilesDialog::selectSame()
{
    // There are no marks when the dialog has never been visible, and none to select when no cell
    // would change.
    if (!m_marks || m_marks->count() == 0)
        return;
    // The marked cells row by row: rectangles of one row each, sorted, none touching another of
    // its row, as QRegion takes them whole.
    std::vector<QRect> rects;
    const QRect bounds = m_marks->bounds();
    // A row marked at x 2, 3, 4 and 7 gives the rectangles (2, y, 3, 1) and (7, y, 1, 1).
    for (int y = bounds.top(); y <= bounds.bottom(); ++y)
        m_marks->runs(y, bounds.left(), bounds.right(), [&](int left, int right) {
            rects.emplace_back(left, y, right - left + 1, 1);
        });
    QRegion cells;
    cells.setRects(rects.data(), int(rects.size()));
    m_editor.tools().chooseTool(emRectangleSelect);
    m_editor.selection().setCells(cells);
    m_editor.tools().finishCommand();
}

void TReplaceTilesDialog::save()
{
    SaveReplaceTable(this, tr("Save Replace Table"), m_table.text());
}

void TReplaceTilesDialog::load()
{
    const std::optional<QByteArray> text = LoadReplaceTable(this, tr("Load Replace Table"));
    if (!text)
        return;
    try {
        // parse throws ETableError for text it can't read, and then the current table stays.
        setTable(TTileTable::parse(*text));
    } catch (const ETableError& e) {
        dialogs().message(this,
                          {e.message(), tr("Load Replace Table"), MsgButtons::Ok, MsgIcon::Error});
    }
}

void TReplaceTilesDialog::recount()
{
    // Stops the timer so that a pending timeout doesn't recount a second time.
    m_recount.stop();
    const bool hasSelection = !m_editor.selection().cells().isEmpty();
    m_inSelection->setEnabled(hasSelection);
    // When the selection becomes empty, the scope falls back to the whole level.
    if (!hasSelection && m_inSelection->isChecked())
        m_inLevel->setChecked(true);
    const TCellRegion cells = region();
    const TTileMap& map = m_editor.document().Map();
    // The marks are shared, so the dialog and the editor's tools can both hold the same marks.
    auto marks = std::make_shared<TCellMarks>(MarkTileChanges(map, m_table, cells));
    const TTileReplaceCount count{marks->count(), CountAreas(*marks)};
    // For example, the label reads "1 cell in 1 area", or "12 cells in 3 areas".
    const QString cellsText = count.cells == 1 ? tr("1 cell") : tr("%1 cells").arg(count.cells);
    const QString areasText = count.areas == 1 ? tr("1 area") : tr("%1 areas").arg(count.areas);
    m_count->setText(tr("%1 in %2").arg(cellsText, areasText));
    m_replace->setEnabled(count.cells > 0);
    m_select->setEnabled(count.cells > 0);
    m_remove->setEnabled(!m_table.pairs().empty());
    m_save->setEnabled(!m_table.pairs().empty());
    // While the dialog is hidden, the marks are dropped instead of shown, so m_marks becomes empty
    // and Select Same Tiles does nothing.
    showMarks(isVisible() ? std::move(marks) : nullptr);
}

void TReplaceTilesDialog::showMarks(std::shared_ptr<const TCellMarks> marks)
{
    m_marks = marks;
    // m_marks keeps even an empty set of marks, but the tools get null when there is nothing to
    // mark.
    m_editor.tools().setMarks(marks && marks->count() > 0 ? std::move(marks) : nullptr);
    m_editor.view().flush();
}

void TReplaceTilesDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A recount would reach the editor, so it is skipped once the editor is gone.
    if (!m_editorGone)
        recount();
}

void TReplaceTilesDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (m_editorGone)
        return;
    // Hiding drops the marks, so the view stops showing cells that would change.
    m_marks.reset();
    m_editor.tools().setMarks(nullptr);
    m_editor.view().flush();
}
