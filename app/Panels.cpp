/*
 * Puts content widgets into the main window's dock panels, each with a checkable item in the View
 * menu, and tracks every panel in an Entry. New panels stack on their side of the window, go into
 * their own column, or become a tab of another panel. When a side gains its first visible panel,
 * followSides grows the window by the room that side needs and records the growth. It gives that
 * growth back when the side empties again. keepStackOnScreen and keepOnScreen fold panels into
 * tabs or clamp floating ones so they stay within the screen. Layout is saved to and restored from
 * the ini's Panels section, and Reset Layout docks every visible panel again.
 */
#include "Panels.h"

#include "IniFile.h"

#include <QAction>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <algorithm>

namespace {
const QString Section = QStringLiteral("Panels");

// Any area other than left, top or bottom is written as Right, including the empty area reported
// for a floating panel.
QString areaName(Qt::DockWidgetArea area)
{
    switch (area) {
    case Qt::LeftDockWidgetArea:
        return QStringLiteral("Left");
    case Qt::TopDockWidgetArea:
        return QStringLiteral("Top");
    case Qt::BottomDockWidgetArea:
        return QStringLiteral("Bottom");
    default:
        return QStringLiteral("Right");
    }
}

// Matching ignores case. An unknown or empty name yields the panel's default area.
Qt::DockWidgetArea areaFrom(const QString& name, Qt::DockWidgetArea fallback)
{
    const QString lower = name.toLower();
    if (lower == QLatin1String("left"))
        return Qt::LeftDockWidgetArea;
    if (lower == QLatin1String("right"))
        return Qt::RightDockWidgetArea;
    if (lower == QLatin1String("top"))
        return Qt::TopDockWidgetArea;
    if (lower == QLatin1String("bottom"))
        return Qt::BottomDockWidgetArea;
    return fallback;
}

// Written as "x,y,width,height", for example "10,20,300,200", which rectFrom reads back.
QString rectText(const QRect& rect)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// A wrong part count, a part that is not an integer, or a zero or negative size gives a null rect.
// restore treats that as having no stored place.
QRect rectFrom(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return {};
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return {};
    }
    if (values[2] <= 0 || values[3] <= 0)
        return {};
    return QRect(values[0], values[1], values[2], values[3]);
}
} // namespace

TPanels::TPanels(QMainWindow& window, QMenu& menu)
    : QObject(&window), m_window(window), m_menu(menu)
{
    // The separator and Reset Layout must stay the menu's last two actions, because add inserts
    // each panel's item just above the separator.
    m_menu.addSeparator()->setObjectName(QStringLiteral("panelsSeparator"));
    QAction* reset = m_menu.addAction(QStringLiteral("&Reset Layout"));
    reset->setObjectName(QStringLiteral("ViewPanelsResetLayout"));
    connect(reset, &QAction::triggered, this, &TPanels::resetLayout);
}

TPanels::~TPanels() = default;

QDockWidget* TPanels::add(const QString& name, const QString& caption, QWidget* content,
                          Qt::DockWidgetArea area, bool ownColumn)
{
    auto* dock = new QDockWidget(caption, &m_window);
    dock->setObjectName(name);
    dock->setWidget(content);
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                      QDockWidget::DockWidgetFloatable);
    QAction* item = dock->toggleViewAction();
    // Each entry starts with no remembered docked size and no tab partner. Entries keep add order,
    // and dockAtFirst relies on that order.
    m_entries.push_back({dock, item, area, {}, ownColumn, nullptr});
    dockAtFirst(m_entries.back());
    // Every panel starts hidden. restore or the menu item shows it later.
    dock->hide();

    item->setObjectName(QStringLiteral("ViewPanel") + name);
    // The leading ampersand makes the caption's first letter the item's mnemonic.
    item->setText(QLatin1Char('&') + caption);
    m_menu.insertAction(m_menu.actions().at(m_menu.actions().size() - 2), item);

    // The item toggles before the panel hears of it: show or hide it first, then follow.
    connect(item, &QAction::toggled, this, [this, dock](bool visible) {
        // The docked size is recorded just before a docked panel hides. followSides then uses it
        // in place of the size hint when the panel comes back.
        if (Entry* entry = entryFor(dock); entry && !visible && !dock->isFloating())
            entry->docked = dock->size();
        dock->setVisible(visible);
        if (visible)
            keepStackOnScreen(dock);
        followSides();
    });
    connect(dock, &QDockWidget::topLevelChanged, this, [this, dock](bool floating) {
        followSides();
        if (floating)
            QTimer::singleShot(0, dock, [dock] { keepOnScreen(*dock); });
    });
    connect(dock, &QDockWidget::dockLocationChanged, this, &TPanels::followSides);
    return dock;
}

void TPanels::tabify(const QString& first, const QString& second)
{
    QDockWidget* under = panel(first);
    Entry* entry = entryFor(panel(second));
    // If either name is unknown, nothing changes.
    if (!under || !entry)
        return;
    entry->tabbedWith = under;
    dockAtFirst(*entry);
}

void TPanels::dockAtFirst(Entry& entry)
{
    const auto dockedThere = [&](QDockWidget* dock) {
        return !dock->isFloating() && m_window.dockWidgetArea(dock) == entry.area;
    };
    // The tab is used only while the partner is docked on the same side. Otherwise the panel falls
    // back to a column or the stack.
    if (entry.tabbedWith && dockedThere(entry.tabbedWith)) {
        m_window.tabifyDockWidget(entry.tabbedWith, entry.dock);
        return;
    }
    if (entry.ownColumn) {
        m_window.addDockWidget(entry.area, entry.dock, Qt::Horizontal);
        return;
    }
    // Below the panels before it on its side; beside a panel of its own column there, not
    // below that one too.
    QDockWidget* above = nullptr;
    bool column = false;
    // Earlier entries are scanned in add order. Hidden panels still count, because dockedThere
    // checks only floating and area.
    for (const Entry& other : m_entries) {
        if (&other == &entry)
            break;
        if (other.area != entry.area || !dockedThere(other.dock))
            continue;
        if (other.ownColumn)
            column = true;
        else
            above = other.dock;
    }
    // Splitting under the last stacked panel keeps this one in the stack. Adding it to the area
    // after a column exists could place it below that column as well.
    if (column && above)
        m_window.splitDockWidget(above, entry.dock, Qt::Vertical);
    else
        m_window.addDockWidget(entry.area, entry.dock, Qt::Vertical);
}

void TPanels::keepStackOnScreen(QDockWidget* dock)
{
    const Entry* entry = entryFor(dock);
    const QScreen* screen = m_window.screen();
    if (!entry || entry->ownColumn || dock->isFloating() || !screen)
        return;
    // frame is the title bar and border height. For example, an available height of 1040 with a 30
    // pixel frame leaves 1010 for the window's minimum height.
    const int frame = m_window.frameGeometry().height() - m_window.height();
    const int room = screen->availableGeometry().height() - frame;
    // The layout is invalidated so minimumSizeHint reflects the current docks. The same is done
    // again after each tabify.
    if (QLayout* layout = m_window.layout())
        layout->invalidate();
    // The tallest of the others stacked on its side takes it in tabs, then, while the window
    // still passes the screen, the tallest left outside that group joins it.
    const Qt::DockWidgetArea side = m_window.dockWidgetArea(dock);
    // On the first pass this panel joins the tallest other panel's tabs. On later passes the next
    // tallest panel joins this panel's group. The loop ends once the window fits or no candidate
    // is left.
    for (bool first = true; m_window.minimumSizeHint().height() > room; first = false) {
        const QList<QDockWidget*> group = m_window.tabifiedDockWidgets(dock);
        QDockWidget* with = nullptr;
        for (const Entry& other : m_entries) {
            QDockWidget* there = other.dock;
            if (there == dock || other.ownColumn || there->isHidden() || there->isFloating() ||
                m_window.dockWidgetArea(there) != side || group.contains(there))
                continue;
            if (!with || there->minimumSizeHint().height() > with->minimumSizeHint().height())
                with = there;
        }
        if (!with)
            return;
        if (first)
            m_window.tabifyDockWidget(with, dock);
        else
            m_window.tabifyDockWidget(dock, with);
        if (QLayout* layout = m_window.layout())
            layout->invalidate();
    }
}

QDockWidget* TPanels::panel(const QString& name) const
{
    // Lookup is by object name, and the first entry with that name wins.
    for (const Entry& entry : m_entries)
        if (entry.dock->objectName() == name)
            return entry.dock;
    return nullptr;
}

QAction* TPanels::item(const QString& name) const
{
    for (const Entry& entry : m_entries)
        if (entry.dock->objectName() == name)
            return entry.item;
    return nullptr;
}

TPanels::Entry* TPanels::entryFor(const QDockWidget* dock)
{
    for (Entry& entry : m_entries)
        if (entry.dock == dock)
            return &entry;
    return nullptr;
}

void TPanels::show(const QString& name)
{
    QDockWidget* dock = panel(name);
    if (!dock)
        return;
    // An already visible panel is only raised, which brings it to the front of its tab group.
    if (dock->isHidden()) {
        dock->show();
        followSides();
    }
    dock->raise();
}

void TPanels::followSides()
{
    // m_kept becomes true once any panel is visible and never turns false again. save checks it.
    for (const Entry& entry : m_entries)
        m_kept = m_kept || !entry.dock->isHidden();
    // A maximized or full-screen window is never resized for its panels.
    if (m_window.isMaximized() || m_window.isFullScreen())
        return;
    const int splitter =
        m_window.style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, &m_window);
    QSize change(0, 0);
    for (const Qt::DockWidgetArea side : {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea,
                                          Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea}) {
        const bool across = side == Qt::LeftDockWidgetArea || side == Qt::RightDockWidgetArea;
        int room = 0;
        int columns = 0; // beside the stack: their widths add up
        bool held = false;
        for (Entry& entry : m_entries) {
            QDockWidget* dock = entry.dock;
            if (dock->isHidden() || dock->isFloating() || m_window.dockWidgetArea(dock) != side)
                continue;
            held = true;
            // A panel not laid out yet takes the size it last had docked, else the one it asks.
            QSize size = entry.docked.isValid() ? entry.docked : dock->sizeHint();
            size = size.expandedTo(dock->minimumSizeHint());
            const int extent = (across ? size.width() : size.height()) + splitter;
            if (entry.ownColumn)
                columns += extent;
            else
                room = std::max(room, extent);
        }
        room += columns;
        const auto grown = m_grown.constFind(int(side));
        // A side grows only when it gains panels with no growth recorded. It shrinks by exactly
        // the recorded amount once it holds none, so repeated calls never add the same room twice.
        if (held && grown == m_grown.constEnd()) {
            QSize grow = across ? QSize(room, 0) : QSize(0, room);
            if (const QScreen* screen = m_window.screen()) {
                // The room is the screen's, not only what lies right of the window, which moves
                // over (below) to keep all of itself on the screen.
                const QRect area = screen->availableGeometry();
                const QSize frame = m_window.frameGeometry().size() + change;
                // The growth is clamped to the room left on the screen, counting growth already
                // taken by earlier sides in this pass. For example, an available width of 1920 and
                // a frame of 1600 limit a growth of 558 to 320.
                grow.setWidth(std::clamp(area.width() - frame.width(), 0, grow.width()));
                grow.setHeight(std::clamp(area.height() - frame.height(), 0, grow.height()));
            }
            m_grown.insert(int(side), grow);
            change += grow;
        } else if (!held && grown != m_grown.constEnd()) {
            change -= *grown;
            m_grown.remove(int(side));
        }
    }
    if (change.isNull())
        return;
    m_window.resize(m_window.size() + change);
    // A negative change, from shrinking, gives a zero shift in moveOver, so the window only
    // resizes.
    moveOver(change);
}

QSize TPanels::grownBy() const
{
    QSize total(0, 0);
    for (const QSize& grow : m_grown)
        total += grow;
    return total;
}

void TPanels::moveOver(QSize limit)
{
    const QScreen* screen = m_window.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = m_window.frameGeometry();
    // Over by what passes the screen's edge, but never past its other edge.
    const QPoint over(std::max(0, std::min({frame.right() - area.right(),
                                            frame.left() - area.left(), limit.width()})),
                      std::max(0, std::min({frame.bottom() - area.bottom(),
                                            frame.top() - area.top(), limit.height()})));
    if (!over.isNull())
        m_window.move(m_window.pos() - over);
}

void TPanels::keepOnScreen(QWidget& floating)
{
    const QScreen* screen = floating.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    QRect frame = floating.frameGeometry();
    const QSize border = frame.size() - floating.size();
    // The frame shrinks to the screen first, then moves inside it. QRect::right is left plus width
    // minus 1, hence the plus 1. On a screen 1920 wide, a 400-wide frame can start at 1520 at
    // most.
    frame.setWidth(std::min(frame.width(), room.width()));
    frame.setHeight(std::min(frame.height(), room.height()));
    frame.moveLeft(std::clamp(frame.left(), room.left(), room.right() + 1 - frame.width()));
    frame.moveTop(std::clamp(frame.top(), room.top(), room.bottom() + 1 - frame.height()));
    // The client is resized only if clamping changed its size, with the border removed from the
    // frame size.
    if (frame.size() - border != floating.size())
        floating.resize(frame.size() - border);
    floating.move(frame.topLeft());
}

void TPanels::restore(const IniFile& ini)
{
    for (Entry& entry : m_entries) {
        const QString name = entry.dock->objectName();
        const Qt::DockWidgetArea area =
            areaFrom(ini.readString(Section, name + QStringLiteral("Area"), QString()), entry.area);
        if (area != m_window.dockWidgetArea(entry.dock))
            m_window.addDockWidget(area, entry.dock);
        // Any stored Visible value, even false, marks the layout as kept, so it will be saved
        // again.
        m_kept = m_kept ||
                 !ini.readString(Section, name + QStringLiteral("Visible"), QString()).isEmpty();
        const bool floating = ini.readBool(Section, name + QStringLiteral("Floating"), false);
        const QRect place = rectFrom(ini.readString(Section, name + QStringLiteral("Place"), {}));
        const QSize docked(ini.readInteger(Section, name + QStringLiteral("Width"), 0),
                           ini.readInteger(Section, name + QStringLiteral("Height"), 0));
        // The stored docked size is taken only when both sides are positive.
        if (docked.width() > 0 && docked.height() > 0) {
            entry.docked = docked;
            entry.dock->resize(docked);
        }
        // Floating is set before the geometry so the stored place applies to the floating window
        // itself.
        entry.dock->setFloating(floating);
        if (floating && !place.isEmpty())
            entry.dock->setGeometry(place);
        if (ini.readBool(Section, name + QStringLiteral("Visible"), false)) {
            entry.dock->show();
            if (floating)
                keepOnScreen(*entry.dock);
            else
                keepStackOnScreen(entry.dock);
        }
    }
    followSides();
}

void TPanels::save(IniFile& ini) const
{
    bool any = m_kept;
    for (const Entry& entry : m_entries)
        any = any || !entry.dock->isHidden();
    // Nothing is written when no panel has been visible since startup and restore found no stored
    // visibility.
    if (!any)
        return;
    for (const Entry& entry : m_entries) {
        const QString name = entry.dock->objectName();
        QDockWidget* dock = entry.dock;
        const bool shown = !dock->isHidden();
        ini.writeBool(Section, name + QStringLiteral("Visible"), shown);
        ini.writeString(Section, name + QStringLiteral("Area"),
                        areaName(m_window.dockWidgetArea(dock)));
        ini.writeBool(Section, name + QStringLiteral("Floating"), dock->isFloating());
        // A floating panel stores its place. A visible docked panel stores its size, and a hidden
        // docked one stores neither.
        if (dock->isFloating())
            ini.writeString(Section, name + QStringLiteral("Place"), rectText(dock->geometry()));
        else if (shown) {
            ini.writeInteger(Section, name + QStringLiteral("Width"), dock->width());
            ini.writeInteger(Section, name + QStringLiteral("Height"), dock->height());
        }
    }
}

void TPanels::resetLayout()
{
    // The stacks first, then the panels of their own columns beside them.
    for (const bool columns : {false, true})
        for (Entry& entry : m_entries) {
            if (entry.dock->isHidden() || entry.ownColumn != columns)
                continue;
            entry.dock->setFloating(false);
            m_window.removeDockWidget(entry.dock);
            dockAtFirst(entry);
            entry.dock->show();
            keepStackOnScreen(entry.dock);
        }
    followSides();
}
