#pragma once

#include "Dialogs.h"
#include "LevelDiff.h"

#include <QTimer>
#include <QWidget>
#include <memory>

class QLabel;
class QListWidget;
class QListWidgetItem;
class TLevelEditor;

// The Changes panel: the differences from another level file to the level being edited, as the
// diff's lines, while a comparison is open (File > Compare With ... File > Close Comparison).
// Over the view the changed cells are tinted and the changed objects framed (the removed ones
// where they stood in the other file); both follow the edits. A double click on a line centres
// the view on its place.
class TChangesPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TChangesPanel(TLevelEditor& editor);
    ~TChangesPanel() override;

    // Reads the level file (throws TError as Open's reading does, leaving a comparison that was
    // open as it was) and shows its differences.
    void compareWith(const QString& fileName);
    void closeComparison();
    bool comparing() const { return m_other != nullptr; }
    const QString& comparedFile() const { return m_fileName; }

    QListWidget* list() const { return m_list; }
    const std::vector<TDiffLine>& lines() const { return m_lines; }
    // The file dialog of Compare With.
    FileDialogRequest& dialog() { return m_dialog; }

    // The tint of changed cells over the view.
    static constexpr QRgb ChangedCellsFill = qRgba(255, 0, 160, 90);

Q_SIGNALS:
    void comparingChanged(bool comparing);

private:
    void refresh();
    void centreOn(QListWidgetItem* item);

    TLevelEditor& m_editor;
    std::unique_ptr<TLevelDocument> m_other;
    QString m_fileName;
    QLabel* m_caption;
    QListWidget* m_list;
    QTimer m_refresh;
    std::vector<TDiffLine> m_lines;
    FileDialogRequest m_dialog;
};
