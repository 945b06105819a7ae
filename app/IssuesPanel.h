#pragma once

#include "LevelCheck.h"

#include <QWidget>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TLevelEditor;

// The Issues panel: every finding of the level check, a row each (kind, place, message). After
// the first check (Tools > Check Level, or its Check button) the findings follow the document's
// change reports: a change of cells checks the cells again, a change of objects the objects, a
// change of names or of the catalogue everything, once for a burst of reports and before any
// use of a row, so that a row never names an object by a stale index. A double click selects
// the object or the cells and centres the view on them; Fix mends the current finding where the
// mend is plain (a duplicate deleted, an object off the map moved inside it), as one step.
class TIssuesPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TIssuesPanel(TLevelEditor& editor, QWidget* parent = nullptr);

    // Checks the whole level now and starts following it.
    void checkLevel();
    // The findings as the rows show them, brought up to date first.
    const std::vector<TLevelIssue>& issues();
    QTreeWidget* list() const { return m_list; }
    QPushButton* fixButton() const { return m_fix; }
    // Fixes the finding of a row; false when it has no plain mend.
    bool fix(int row);
    void showIssue(int row);

private:
    enum Part { Files = 1, Cells = 2, Objects = 4, All = 7 };
    void follow(const struct TDocumentChange& change);
    void stale(int parts);
    void refresh();
    void fillRows();
    int currentRow() const;
    void updateFixButton();

    TLevelEditor& m_editor;
    QTreeWidget* m_list;
    QPushButton* m_fix;
    bool m_following = false;
    int m_stale = 0;
    bool m_refreshQueued = false;
    TCheckFiles m_checkFiles;
    std::vector<TLevelIssue> m_files, m_cells, m_objects, m_all;
};

// Tells the user once of a param schema that was refused when the catalogue was loaded, as the
// editor tells of other files it cannot take.
void ReportRefusedSchemas(QWidget* window, const TLevelDocument& document);
