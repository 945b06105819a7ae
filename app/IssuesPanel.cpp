/*
 * Keeps the level check's findings in three parts (files, cells, objects) and checks again only
 * the parts that a document change made stale. Change reports reach follow, which maps each kind
 * of change to parts; stale ORs them into m_stale and queues one refresh; refresh reruns the
 * marked checks, joins the parts into m_all and refills the rows. issues, fix and showIssue bring
 * the rows up to date before they use a row index. Nothing is followed until checkLevel sets
 * m_following. ReportRefusedSchemas listens on its own for catalogue reports.
 */
#include "IssuesPanel.h"

#include "BlockCommands.h"
#include "Dialogs.h"
#include "EditHistory.h"
#include "EditingTools.h"
#include "LevelCheckFiles.h"
#include "LevelEditor.h"
#include "LevelView.h"
#include "Selection.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

TIssuesPanel::TIssuesPanel(TLevelEditor& editor, QWidget* parent)
    : QWidget(parent), m_editor(editor), m_list(new QTreeWidget(this)),
      m_fix(new QPushButton(tr("&Fix"), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    auto* check = new QPushButton(tr("&Check"), this);
    check->setObjectName(QStringLiteral("IssuesCheck"));
    m_fix->setObjectName(QStringLiteral("IssuesFix"));
    for (QPushButton* button : {check, m_fix}) {
        button->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(m_list);
    m_list->setObjectName(QStringLiteral("IssuesList"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({tr("Kind"), tr("Place"), tr("Finding")});
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_fix->setEnabled(false);

    connect(check, &QPushButton::clicked, this, &TIssuesPanel::checkLevel);
    connect(m_fix, &QPushButton::clicked, this, [this] { fix(currentRow()); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { showIssue(m_list->indexOfTopLevelItem(item)); });
    connect(m_list, &QTreeWidget::currentItemChanged, this, &TIssuesPanel::updateFixButton);
    editor.document().listen(this, [this](const TDocumentChange& change) { follow(change); });
}

void TIssuesPanel::checkLevel()
{
    m_following = true;
    // All marks Files too, so the check files are read on the first check; after that only Names,
    // Catalogue and Reset reports read them again.
    m_stale = All;
    refresh();
}

const std::vector<TLevelIssue>& TIssuesPanel::issues()
{
    refresh();
    return m_all;
}

void TIssuesPanel::follow(const TDocumentChange& change)
{
    using Kind = TDocumentChange::Kind;
    switch (change.kind) {
    case Kind::Cells:
        // The stored extent follows the cells, and the objects' place in it.
        stale(Cells | Objects);
        break;
    case Kind::ObjectInserted:
    case Kind::ObjectRemoved:
    case Kind::ObjectReplaced:
    case Kind::ObjectsInserted:
    case Kind::ObjectsRemoved:
        stale(Objects);
        break;
    case Kind::Header:
    case Kind::TileMetrics:
        stale(Cells | Objects);
        break;
    case Kind::Names:
    case Kind::Catalogue:
    case Kind::Reset:
        stale(All);
        break;
    case Kind::Modified:
    case Kind::CatalogueModified:
        break;
    }
}

void TIssuesPanel::stale(int parts)
{
    // Before the first check, reports are dropped, so editing an unchecked level costs no
    // checking.
    if (!m_following)
        return;
    m_stale |= parts;
    // Once for a burst of reports; a use of the rows before then checks first.
    if (!m_refreshQueued) {
        m_refreshQueued = true;
        // Runs once the event loop is idle. If refresh is called sooner, it clears m_refreshQueued
        // and m_stale, and the queued call then returns at once.
        QTimer::singleShot(0, this, [this] { refresh(); });
    }
}

void TIssuesPanel::refresh()
{
    m_refreshQueued = false;
    if (!m_following || m_stale == 0)
        return;
    const TLevelDocument& doc = m_editor.document();
    if (m_stale & Files) {
        m_checkFiles = ReadCheckFiles(doc);
        m_files = CheckFileIssues(m_checkFiles);
    }
    // Found on every refresh, even when only Objects is stale, because the cell and object checks
    // both measure against it.
    const TLevelExtent extent = StoredSides(doc);
    if (m_stale & Cells)
        m_cells = CheckCellIssues(doc, m_checkFiles, extent);
    if (m_stale & Objects)
        m_objects = CheckObjectIssues(doc, m_checkFiles, extent);
    m_stale = 0;
    // m_all is files, then cells, then objects; a row number is an index into it.
    m_all = m_files;
    m_all.insert(m_all.end(), m_cells.begin(), m_cells.end());
    m_all.insert(m_all.end(), m_objects.begin(), m_objects.end());
    fillRows();
}

void TIssuesPanel::fillRows()
{
    // The current row stays on the finding of the same kind and place where there is one.
    QString current;
    // A row is keyed by its first two columns, kind and place, joined by a space; fix uses the
    // same key.
    if (QTreeWidgetItem* item = m_list->currentItem())
        current = item->text(0) + QLatin1Char(' ') + item->text(1);
    // Updates stay off while the list is cleared and filled, so the view is not repainted for each
    // row.
    m_list->setUpdatesEnabled(false);
    m_list->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(m_all.size()));
    QTreeWidgetItem* again = nullptr;
    for (const TLevelIssue& issue : m_all) {
        auto* item = new QTreeWidgetItem({QString(issue.kind), issue.place(), issue.message()});
        // The first row whose key matches becomes current again; with no match there is no current
        // row, and Fix is disabled.
        if (!again && !current.isEmpty() &&
            item->text(0) + QLatin1Char(' ') + item->text(1) == current)
            again = item;
        items.append(item);
    }
    m_list->addTopLevelItems(items);
    if (again)
        m_list->setCurrentItem(again);
    m_list->setUpdatesEnabled(true);
    updateFixButton();
}

int TIssuesPanel::currentRow() const
{
    QTreeWidgetItem* item = m_list->currentItem();
    return item ? m_list->indexOfTopLevelItem(item) : -1;
}

void TIssuesPanel::updateFixButton()
{
    const int row = currentRow();
    // The bounds check keeps a row that has no finding in m_all from enabling Fix.
    m_fix->setEnabled(row >= 0 && row < int(m_all.size()) &&
                      PlainFix(m_editor.document(), m_all[std::size_t(row)]).kind !=
                          TIssueFix::Kind::None);
}

bool TIssuesPanel::fix(int row)
{
    // The rows first follow what changed since they were filled: the row's finding is then
    // about the object as it stands now.
    if (m_stale) {
        // The row's key is taken before refresh, because refresh refills the list. Afterwards the
        // loop has no break, so the last finding with that key is chosen; with none, row stays -1
        // and fix returns false.
        const QString wanted = row >= 0 && row < m_list->topLevelItemCount()
                                   ? m_list->topLevelItem(row)->text(0) + QLatin1Char(' ') +
                                         m_list->topLevelItem(row)->text(1)
                                   : QString();
        refresh();
        row = -1;
        for (int i = 0; i < int(m_all.size()); ++i)
            if (QString(m_all[std::size_t(i)].kind) + QLatin1Char(' ') +
                    m_all[std::size_t(i)].place() ==
                wanted)
                row = i;
    }
    if (row < 0 || row >= int(m_all.size()))
        return false;
    // Copied, so the finding does not depend on m_all while the document is being edited.
    const TLevelIssue issue = m_all[std::size_t(row)];
    TLevelDocument& doc = m_editor.document();
    const TIssueFix mend = PlainFix(doc, issue);
    if (mend.kind == TIssueFix::Kind::None)
        return false;
    // An edit still open in the tools is finished first, so the mend is pushed as a step of its
    // own.
    m_editor.tools().finishEdits();
    // Delete pushes an object deletion. Any other mend moves the object from the place where the
    // check found it to mend.moved.
    if (mend.kind == TIssueFix::Kind::Delete)
        m_editor.history().push(
            new TLevelEditCommand(doc, TStep::DeleteObject, {}, {issue.object}, {}));
    else
        m_editor.history().push(
            new TMoveObjectsCommand(doc, {issue.object}, {issue.found}, {mend.moved}));
    m_editor.tools().finishCommand();
    // Brings the rows up to date before fix returns; it does nothing unless a change report marked
    // a part stale.
    refresh();
    return true;
}

void TIssuesPanel::showIssue(int row)
{
    refresh();
    if (row < 0 || row >= int(m_all.size()))
        return;
    const TLevelIssue& issue = m_all[std::size_t(row)];
    // A finding that names an existing object selects that object and centres on where it was
    // found. Otherwise a finding with cells selects and centres on them. A finding with neither
    // changes nothing.
    if (issue.object >= 0 && issue.object < m_editor.document().ObjectListCount()) {
        m_editor.selection().setObjects({issue.object});
        m_editor.view().centreOn(QPoint(issue.found.X, issue.found.Y));
    } else if (!issue.cells.isNull()) {
        m_editor.selection().setCells(QRegion(issue.cells));
        m_editor.centreOnCell(issue.cells.center());
    }
}

void ReportRefusedSchemas(QWidget* window, const TLevelDocument& document)
{
    // Shared by every copy of the listener. It holds the problem last told, so repeated catalogue
    // reports of the same problem are told once, while a different problem is told again.
    auto told = std::make_shared<QString>();
    document.listen(window, [window, &document, told](const TDocumentChange& change) {
        if (change.kind != TDocumentChange::Kind::Catalogue)
            return;
        const QString& problem = document.paramSchemaProblem();
        if (problem.isEmpty() || problem == *told)
            return;
        *told = problem;
        // Told after the load that found it, outside the report.
        QTimer::singleShot(0, window, [window, problem] {
            MessageRequest request;
            request.text =
                QCoreApplication::translate("TIssuesPanel", "The param schema is not used:\n%1")
                    .arg(problem);
            request.caption = QStringLiteral("Ordelin");
            request.icon = MsgIcon::Warning;
            dialogs().message(window, request);
        });
    });
}
