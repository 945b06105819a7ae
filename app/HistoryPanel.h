#pragma once

#include <QListView>

class TEditHistory;

// The History panel: the edit history as a list, its first row the level before any step, the
// step the level stands at current, the saved one marked with a disk. A click goes back or
// forward to that step.
class THistoryPanel : public QListView
{
    Q_OBJECT
public:
    explicit THistoryPanel(TEditHistory& history, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Lists the steps again, the current one selected; hidden, only notes that it must.
    void follow();

    TEditHistory& m_history;
    bool m_stale = false;
};
