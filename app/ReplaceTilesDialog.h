#pragma once

#include "TileReplace.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TLevelEditor;

// A replace table's text written to a file the user names, or read from one; nothing when the
// user cancelled or the file failed (the failure is told).
void SaveReplaceTable(QWidget* owner, const QString& title, const QByteArray& text);
std::optional<QByteArray> LoadReplaceTable(QWidget* owner, const QString& title);

// Edit > Replace Tiles: pairs of tiles from -> to, applied all at once as one table over the level
// or the selection. It stays open beside the window: a tile chosen in the palette, the Tiles panel
// or with the eyedropper goes into the field that had the focus last. While it shows, the cells
// that would change are marked in the view and counted, with the areas they make.
class TReplaceTilesDialog : public QDialog
{
    Q_OBJECT
public:
    TReplaceTilesDialog(TLevelEditor& editor, QWidget* parent);

    const TTileTable& table() const { return m_table; }
    void setTable(const TTileTable& table);
    // A tile chosen in the editor.
    void tileChosen(int tile);

    QSpinBox* fromField() const { return m_from; }
    QSpinBox* toField() const { return m_to; }
    QPushButton* addButton() const { return m_add; }
    QListWidget* pairList() const { return m_pairs; }
    QRadioButton* selectionScope() const { return m_inSelection; }
    QLabel* countLabel() const { return m_count; }
    QPushButton* replaceButton() const { return m_replace; }
    QPushButton* selectButton() const { return m_select; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* loadButton() const { return m_load; }

    // The cells the table works on: the selection's, or the whole map.
    TCellRegion region() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void addPair();
    void removePair();
    void replace();
    void selectSame();
    void save();
    void load();
    void recountSoon() { m_recount.start(); }
    void recount();
    void showMarks(std::shared_ptr<const TCellMarks> marks);

    TLevelEditor& m_editor;
    TTileTable m_table;
    QSpinBox* m_from;
    QSpinBox* m_to;
    QSpinBox* m_target; // the field a chosen tile goes into
    QPushButton* m_add;
    QPushButton* m_remove;
    QListWidget* m_pairs;
    QRadioButton* m_inLevel;
    QRadioButton* m_inSelection;
    QLabel* m_count;
    QLabel* m_refusal;
    QPushButton* m_replace;
    QPushButton* m_select;
    QPushButton* m_save;
    QPushButton* m_load;
    QTimer m_recount;
    std::shared_ptr<const TCellMarks> m_marks;
    // The window's members go before its child windows: the editor may be gone before this.
    bool m_editorGone = false;
};
