#pragma once

#include <QHash>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVector>
#include <Qt>

class IniFile;
class QAction;
class QDockWidget;
class QMainWindow;
class QMenu;
class QWidget;

// The dock panels beside the level view. Each is shown and hidden from its item in View > Panels,
// can float, and keeps its place and visibility in the settings file's section [Panels]. None
// shows on a first start. The first panel docked on a side widens (or heightens) the window by
// its room, as far as the screen's work area reaches, so that the view keeps its size; the last
// one leaving that side gives the room back.
class TPanels : public QObject
{
    Q_OBJECT
public:
    // menu: View > Panels, which gets one item per panel and Reset Layout.
    TPanels(QMainWindow& window, QMenu& menu);
    ~TPanels() override;

    // A panel named name (its object name, and its keys' prefix in the settings), hidden, docked
    // in area when first shown. A panel of its own column stands beside the others of its side
    // rather than among them (a bar of buttons, which a stack would squeeze).
    QDockWidget* add(const QString& name, const QString& caption, QWidget* content,
                     Qt::DockWidgetArea area, bool ownColumn = false);
    // Docks the panel second in tabs with first, by default and at Reset Layout.
    void tabify(const QString& first, const QString& second);
    QDockWidget* panel(const QString& name) const;
    // The item in View > Panels that shows and hides it.
    QAction* item(const QString& name) const;

    // Shows the panel and raises it among panels tabbed with it.
    void show(const QString& name);

    // The places and visibility of the settings file, for a window about to be shown.
    void restore(const IniFile& ini);
    // Writes nothing until a panel was shown or the file had the section, so that a run that
    // never shows one leaves the settings file as it would be without panels.
    void save(IniFile& ini) const;
    // View > Panels > Reset Layout: every shown panel docked again on its first side.
    void resetLayout();

    // Keeps a floating panel's frame inside its screen's work area.
    static void keepOnScreen(QWidget& floating);
    // Moves the window, at the place it was given, back by as much of what the panels widened it
    // by as passes the screen's edge, so that they show; the place itself stays as it was given.
    void keepGrowthOnScreen() { moveOver(grownBy()); }

private:
    struct Entry
    {
        QDockWidget* dock = nullptr;
        QAction* item = nullptr;
        Qt::DockWidgetArea area = Qt::RightDockWidgetArea; // its first side
        QSize docked;                                      // its size when last docked
        bool ownColumn = false;
        QDockWidget* tabbedWith = nullptr; // the panel it shares tabs with by default
    };

    Entry* entryFor(const QDockWidget* dock);
    // Docks the panel in its default place on its first side.
    void dockAtFirst(Entry& entry);
    // A panel shown docked that makes the window's least height pass the screen's joins a
    // panel of its side in tabs.
    void keepStackOnScreen(QDockWidget* dock);
    // The window grows or shrinks as sides gain their first docked panel or lose their last.
    void followSides();
    QSize grownBy() const;
    // Moves the window back by what of its frame passes the screen's edges, at most by limit.
    void moveOver(QSize limit);

    QMainWindow& m_window;
    QMenu& m_menu;
    QVector<Entry> m_entries;
    // What the window grew by for each side that holds docked panels.
    QHash<int, QSize> m_grown;
    // Whether [Panels] is written on the way out: once a panel was shown, or the file had it.
    bool m_kept = false;
};
