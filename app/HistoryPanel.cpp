#include "HistoryPanel.h"

#include "EditHistory.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QItemSelectionModel>
#include <QStyle>
#include <QUndoStack>

namespace {
// The history's steps as rows, row 0 the level before the first. Built again whenever the
// stack moves or a merge changes the last step's text.
class THistoryModel : public QAbstractListModel
{
public:
    THistoryModel(const QUndoStack& stack, QObject* parent)
        : QAbstractListModel(parent), m_stack(stack),
          m_clean(QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton))
    {
    }

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : m_stack.count() + 1;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const int row = index.row();
        if (role == Qt::DisplayRole)
            return row == 0 ? QStringLiteral("<empty>") : m_stack.text(row - 1);
        if (role == Qt::DecorationRole && row == m_stack.cleanIndex())
            return m_clean;
        return {};
    }

    void rebuild()
    {
        beginResetModel();
        endResetModel();
    }

private:
    const QUndoStack& m_stack;
    QIcon m_clean;
};
} // namespace

THistoryPanel::THistoryPanel(TEditHistory& history, QWidget* parent)
    : QListView(parent), m_history(history)
{
    const QUndoStack& stack = history.stack();
    setModel(new THistoryModel(stack, this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Every push of a brush movement moves the stack: a hidden panel lists nothing until shown.
    connect(&stack, &QUndoStack::indexChanged, this, &THistoryPanel::follow);
    connect(&stack, &QUndoStack::cleanChanged, this, &THistoryPanel::follow);
    connect(&stack, &QUndoStack::undoTextChanged, this, &THistoryPanel::follow);
    // The current step is the selected row; choosing another row moves the history there.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [&history](const QModelIndex& current) {
                if (current.isValid())
                    history.goTo(current.row());
            });
    follow();
}

void THistoryPanel::follow()
{
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    auto* steps = static_cast<THistoryModel*>(model());
    QSignalBlocker block(selectionModel());
    steps->rebuild();
    const QModelIndex current = steps->index(m_history.stack().index(), 0);
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    viewport()->update();
    scrollTo(current);
}

void THistoryPanel::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    if (m_stale)
        follow();
}
