#pragma once

#include "ObjectReplace.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TLevelEditor;
class TObjectsPanel;

// Edit > Replace Objects: object types from -> to, applied all at once as one table to every
// object or to those the Objects panel's filter shows, the count of objects that would change
// shown first. Its pairs are saved and loaded as a replace table's text.
class TReplaceObjectsDialog : public QDialog
{
    Q_OBJECT
public:
    TReplaceObjectsDialog(TLevelEditor& editor, TObjectsPanel* panel, QWidget* parent);

    const TTypeTable& table() const { return m_table; }
    void setTable(const TTypeTable& table);
    // Every object, or the indices of those the panel's filter shows.
    TObjectChoice choice() const;

    QSpinBox* fromField() const { return m_from; }
    QSpinBox* toField() const { return m_to; }
    QPushButton* addButton() const { return m_add; }
    QRadioButton* filteredScope() const { return m_filtered; }
    QLabel* countLabel() const { return m_count; }
    QPushButton* replaceButton() const { return m_replace; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addPair();
    void removePair();
    void replace();
    void recountSoon() { m_recount.start(); }
    void recount();

    TLevelEditor& m_editor;
    QPointer<TObjectsPanel> m_panel;
    TTypeTable m_table;
    QSpinBox* m_from;
    QSpinBox* m_to;
    QPushButton* m_add;
    QPushButton* m_remove;
    QListWidget* m_pairs;
    QRadioButton* m_all;
    QRadioButton* m_filtered;
    QLabel* m_count;
    QLabel* m_refusal;
    QPushButton* m_replace;
    QPushButton* m_save;
    QPushButton* m_load;
    QTimer m_recount;
    // The window's members go before its child windows: the editor may be gone before this.
    bool m_editorGone = false;
};
