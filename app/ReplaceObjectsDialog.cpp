/*
 * A modeless dialog that builds a table of from-type to to-type pairs, shows how many objects the
 * table would change, and replaces them through one command on the edit history. Every change to
 * the pairs goes through setTable, which redraws the list and asks for a recount. Document reports
 * and, with a panel, the panel's filtered rows also ask for one. A zero-interval single-shot timer
 * turns these requests into one count at the next turn of the event loop. The scope is either all
 * objects or the rows the Objects panel shows.
 */
#include "ReplaceObjectsDialog.h"

#include "Dialogs.h"
#include "EditHistory.h"
#include "EditingTools.h"
#include "LevelEditor.h"
#include "ObjectTable.h"
#include "ObjectsPanel.h"
#include "ReplaceCommands.h"
#include "ReplaceTilesDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

TReplaceObjectsDialog::TReplaceObjectsDialog(TLevelEditor& editor, TObjectsPanel* panel,
                                             QWidget* parent)
    : QDialog(parent), m_editor(editor), m_panel(panel)
{
    setObjectName(QStringLiteral("ReplaceObjectsDialog"));
    setWindowTitle(tr("Replace Objects"));
    setModal(false);

    m_from = new QSpinBox;
    m_from->setObjectName(QStringLiteral("ReplaceFromType"));
    m_to = new QSpinBox;
    m_to->setObjectName(QStringLiteral("ReplaceToType"));
    // The full int range lets any type number, negative ones included, be entered without the spin
    // box clamping it.
    for (QSpinBox* field : {m_from, m_to})
        field->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    m_add = new QPushButton(tr("&Add"));
    m_remove = new QPushButton(tr("Re&move"));
    m_pairs = new QListWidget;
    m_all = new QRadioButton(tr("&All objects"));
    // All objects is the starting scope; for it choice() gives no list of indices.
    m_all->setChecked(true);
    m_filtered = new QRadioButton(tr("The objects the Objects panel &shows"));
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("ReplaceObjectsCount"));
    m_refusal = new QLabel;
    m_replace = new QPushButton(tr("&Replace"));
    m_save = new QPushButton(tr("Sa&ve..."));
    m_load = new QPushButton(tr("L&oad..."));
    auto* close = new QPushButton(tr("Close"));

    auto* fields = new QGridLayout;
    auto* fromLabel = new QLabel(tr("&From type:"));
    fromLabel->setBuddy(m_from);
    auto* toLabel = new QLabel(tr("&To type:"));
    toLabel->setBuddy(m_to);
    fields->addWidget(fromLabel, 0, 0);
    fields->addWidget(m_from, 0, 1);
    fields->addWidget(toLabel, 0, 2);
    fields->addWidget(m_to, 0, 3);
    fields->addWidget(m_add, 0, 4);
    // A parameter field set to a value, from the catalogue's parameter schema, joins these
    // fields as a second kind of pair.
    auto* list = new QHBoxLayout;
    list->addWidget(m_pairs);
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(m_remove);
    listButtons->addWidget(m_save);
    listButtons->addWidget(m_load);
    listButtons->addStretch();
    list->addLayout(listButtons);
    auto* scope = new QHBoxLayout;
    scope->addWidget(m_all);
    scope->addWidget(m_filtered);
    scope->addStretch();
    auto* buttons = new QHBoxLayout;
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

    connect(m_add, &QPushButton::clicked, this, &TReplaceObjectsDialog::addPair);
    connect(m_remove, &QPushButton::clicked, this, &TReplaceObjectsDialog::removePair);
    connect(m_replace, &QPushButton::clicked, this, &TReplaceObjectsDialog::replace);
    connect(m_save, &QPushButton::clicked, this,
            [this] { SaveReplaceTable(this, tr("Save Replace Table"), m_table.text()); });
    connect(m_load, &QPushButton::clicked, this, [this] {
        const std::optional<QByteArray> text = LoadReplaceTable(this, tr("Load Replace Table"));
        // Without text the current table stays as it is.
        if (!text)
            return;
        try {
            // A table that fails to parse is reported and leaves the current pairs unchanged.
            setTable(TTypeTable::parse(*text));
        } catch (const ETableError& e) {
            dialogs().message(
                this, {e.message(), tr("Load Replace Table"), MsgButtons::Ok, MsgIcon::Error});
        }
    });
    // Close only hides the dialog, so its table and scope remain for the next showing.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    connect(m_filtered, &QRadioButton::toggled, this, [this] { recountSoon(); });

    // Many requests within one pass of the event loop lead to a single recount.
    m_recount.setSingleShot(true);
    m_recount.setInterval(0);
    connect(&m_recount, &QTimer::timeout, this, &TReplaceObjectsDialog::recount);
    editor.document().listen(this, [this](const TDocumentChange& change) {
        using Kind = TDocumentChange::Kind;
        // Reports of cells, the header and the two modified flags leave the count alone; every
        // other kind asks for a recount.
        if (change.kind != Kind::Cells && change.kind != Kind::Header &&
            change.kind != Kind::Modified && change.kind != Kind::CatalogueModified)
            recountSoon();
    });
    // Once the editor is destroyed, the pending recount is stopped and showEvent no longer counts,
    // since both would read the editor's document.
    connect(&editor, &QObject::destroyed, this, [this] {
        m_editorGone = true;
        m_recount.stop();
    });
    if (m_panel) {
        // The filter's rows come and go after the document's reports.
        TObjectTableProxy* proxy = &m_panel->proxy();
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(proxy, signal, this, [this] { recountSoon(); });
        connect(proxy, &QAbstractItemModel::modelReset, this, [this] { recountSoon(); });
        connect(proxy, &QAbstractItemModel::layoutChanged, this, [this] { recountSoon(); });
    } else {
        // With no panel there are no filtered rows to use, so that scope cannot be chosen, and
        // choice() also checks m_panel.
        m_filtered->setEnabled(false);
    }
    // Counted at once so the label and buttons start in the right state.
    recount();
}

void TReplaceObjectsDialog::setTable(const TTypeTable& table)
{
    m_table = table;
    m_pairs->clear();
    // Pairs are listed in the table's order, so a list row equals a pair index, which removePair
    // relies on.
    for (const auto& [from, to] : m_table.pairs())
        m_pairs->addItem(QStringLiteral("%1 \u2192 %2").arg(from).arg(to));
    recountSoon();
}

TObjectChoice TReplaceObjectsDialog::choice() const
{
    // No value means every object. Otherwise each row the panel shows is mapped to its
    // source-model row, and the rows are sorted ascending whatever order the panel shows them in.
    if (!m_filtered->isChecked() || !m_panel)
        return std::nullopt;
    const TObjectTableProxy& proxy = m_panel->proxy();
    std::vector<int> indices;
    indices.reserve(std::size_t(proxy.rowCount()));
    for (int row = 0; row < proxy.rowCount(); ++row)
        indices.push_back(proxy.mapToSource(proxy.index(row, 0)).row());
    std::sort(indices.begin(), indices.end());
    return indices;
}

void TReplaceObjectsDialog::addPair()
{
    // Works on a copy, so a refused pair leaves m_table and the list untouched. add refuses a
    // from-type already present: 5 to 9 is refused while 5 to 7 is listed.
    TTypeTable table = m_table;
    if (!table.add(m_from->value(), m_to->value())) {
        m_refusal->setText(
            tr("Type %1 is replaced already: remove its pair first.").arg(m_from->value()));
        return;
    }
    m_refusal->clear();
    setTable(table);
}

void TReplaceObjectsDialog::removePair()
{
    const int row = m_pairs->currentRow();
    if (row < 0)
        return;
    // Rebuilds the table from every pair except the selected row, keeping the others in their
    // order.
    TTypeTable table;
    for (int i = 0; i < int(m_table.pairs().size()); ++i)
        if (i != row)
            table.add(m_table.pairs()[std::size_t(i)].first,
                      m_table.pairs()[std::size_t(i)].second);
    setTable(table);
}

void TReplaceObjectsDialog::replace()
{
    m_editor.tools().finishEdits();
    // The command takes the table and the scope as they stand at this moment.
    m_editor.history().push(new TReplaceObjectsCommand(m_editor.document(), m_table, choice()));
    m_editor.tools().finishCommand();
    // Counted at once rather than through the timer, so the label reflects the replace
    // immediately.
    recount();
}

void TReplaceObjectsDialog::recount()
{
    // A pending recount would repeat this one, so it is dropped.
    m_recount.stop();
    const std::size_t count = ObjectsThroughTable(m_editor.document(), m_table, choice()).size();
    m_count->setText(count == 1 ? tr("1 object would change")
                                : tr("%1 objects would change").arg(count));
    // Replace is enabled only when at least one object would change; Remove and Save only while
    // the table has pairs.
    m_replace->setEnabled(count > 0);
    m_remove->setEnabled(!m_table.pairs().empty());
    m_save->setEnabled(!m_table.pairs().empty());
}

void TReplaceObjectsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Counts afresh on each showing unless the editor is gone.
    if (!m_editorGone)
        recount();
}
