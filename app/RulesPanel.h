#pragma once

#include "AutoTileRules.h"

#include <QFileSystemWatcher>
#include <QUndoStack>
#include <QWidget>

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QMenu;
class QSpinBox;
class QStatusBar;
class TLevelEditor;

// The Rules panel: the rules of the current tile bitmap's rules file, in order, each with its
// pattern drawn as a grid of its tokens and a check box that enables it; below, the chosen rule
// in a visual editor (each pattern cell chosen from anything, outside, the classes, "!class" or
// a tile; the output tiles with their weights, the current tile added from the Tiles panel; the
// chance), and the classes with their tiles. Rules are added, removed, and reordered by drag.
// The panel's edits have their own undo and redo; they are in force at once and saved to the
// rules file by Save, through the safe save. The file's folder is watched, so that a file
// replaced on disk is read again; where the panel holds unsaved edits the user chooses which
// to keep.
class TRulesPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TRulesPanel(TLevelEditor& editor, QWidget* parent = nullptr);

    // Tools > Apply Rules and Apply Rules While Painting, View > Show Unmatched Cells, and the
    // unmatched count at the status line's right.
    void addItems(QMainWindow& window, QMenu& tools, QMenu& view, QStatusBar& status);

    QListWidget* list() const { return m_list; }
    QUndoStack& undoStack() { return m_stack; }
    bool isModified() const { return !m_stack.isClean(); }
    const TAutoTileRuleSet& rules() const { return m_rules; }
    // The panel's edit: the rules as they become, one step of its own history.
    void edit(const QString& step, const TAutoTileRuleSet& rules);
    // Save: the rules file written safely. Returns whether it was.
    bool save();
    // The file changed on disk: read again, asking first while edits are unsaved.
    void fileChangedOnDisk();
    // Whether the level may close: unsaved edits are asked about (saved, dropped, or kept
    // with the level open).
    bool askToKeepEdits();

private:
    void followRules();
    void showRules();
    void showRule();
    void watch();
    void putInForce(const TAutoTileRuleSet& rules);
    void editRule(const std::function<void(TAutoTileRule&)>& change, const QString& step);
    int currentRule() const;

    TLevelEditor& m_editor;
    TAutoTileRuleSet m_rules;
    QByteArray m_fileBytes; // the file as last read or saved
    QUndoStack m_stack;
    QFileSystemWatcher m_watcher;
    QLabel* m_file = nullptr;
    QComboBox* m_terrain = nullptr;
    QListWidget* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    QSpinBox* m_size = nullptr;
    QGridLayout* m_pattern = nullptr;
    QWidget* m_patternBox = nullptr;
    QLineEdit* m_tiles = nullptr;
    QDoubleSpinBox* m_chance = nullptr;
    QListWidget* m_classes = nullptr;
    QLabel* m_unmatched = nullptr;
    bool m_showing = false;
};
