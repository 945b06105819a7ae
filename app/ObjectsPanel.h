#pragma once

#include <QTableView>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class TLevelEditor;
class TObjectTableModel;
class TObjectTableProxy;

// The Objects panel's table. While it has the focus it takes Ctrl+A (every shown row) and Delete
// (the selected objects), as a text field takes its letters; elsewhere both stay the window's.
class TObjectTableView : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;

Q_SIGNALS:
    void deleteRequested();
    void activatedRow(const QModelIndex& index);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
};

// The Objects panel: the placed objects as a sortable table, a filter field over it (the terms of
// TObjectFilter), "in view" and "outside the map" toggles and a count per type. Its selection is
// the move tool's selected objects, both ways. It edits only through commands on the history.
class TObjectsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TObjectsPanel(TLevelEditor& editor, QWidget* parent = nullptr);

    QLineEdit* filterField() const { return m_filter; }
    TObjectTableView* table() const { return m_table; }
    TObjectTableProxy& proxy() const { return *m_proxy; }
    // Tall enough for a screenful of rows, so that a stack of panels gives the table its room
    // before the short lists beside it.
    QSize sizeHint() const override;

private:
    void applyToggles();
    void followCounts();
    void tableSelectionChanged();
    void editorSelectionChanged();
    void followDueSelection();
    void deleteSelected();
    void centreOn(const QModelIndex& index);

    TLevelEditor& m_editor;
    TObjectTableModel* m_model;
    TObjectTableProxy* m_proxy;
    QLineEdit* m_filter;
    QLabel* m_error;
    QCheckBox* m_inView;
    QCheckBox* m_outside;
    TObjectTableView* m_table;
    QLabel* m_counts;
    bool m_syncing = false;
    bool m_countsDue = false;
    bool m_selectionDue = false;
};
