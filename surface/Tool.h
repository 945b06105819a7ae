#pragma once

#include "EditorState.h"
#include "PointerEvent.h"

#include <QPoint>
#include <QString>
#include <Qt>

struct TOverlay;
struct TSurfaceContext;
class TLevelView;

// What a tool tells of itself, as the static member traits of its class. The registry lists the
// tools, and the Tools menu shows those with a caption in the registry's order.
struct TToolTraits
{
    // The editor state's mode that chooses the tool. A tool beyond the modes of TEditMode takes
    // a number of its own from 12 on; the registry refuses two tools of one mode.
    TEditMode mode = emNone;
    const char* name = nullptr;    // the object name of its Tools item
    const char* caption = nullptr; // the Tools item's caption (context "TTool"); none: no item
    int key = 0;                   // its key (a Qt::Key), which works anywhere in the main window
    const char* icon = nullptr;    // a resource path of its picture; none: a caption alone
    bool tileTool = false;         // paints with the current tile: the eyedropper hands back to it
    bool oneShot = false;          // does one thing, then hands back to the tool before it
    // The pointer's shape over the map while the tool is in use (beyond the map: the arrow).
    Qt::CursorShape cursor = Qt::ArrowCursor;
};

// A tool of the level view, chosen by the editor state's mode. The editing tools hand it the
// pointer's events; it changes the level only through commands of the edit history.
class TTool
{
public:
    TTool(TSurfaceContext& context, TLevelView& view) : m_context(context), m_view(view) {}
    virtual ~TTool() = default;
    TTool(const TTool&) = delete;
    TTool& operator=(const TTool&) = delete;

    // At every pointer movement, after the editor state took the pointer's view position:
    // puts what the tool derives from it (a snapped place) into the state and returns the
    // position that matters to the tool, in level terms (a cell, a snapped level point).
    virtual QPoint track(QPoint view);
    // That position changed since the tool last heard of the pointer.
    virtual void moved() {}
    // A press of a button over the map, after the movement to its place was tracked.
    virtual void press(const TPointerEvent&) {}
    // The release of a press this tool received.
    virtual void release() {}
    virtual void click() {}
    virtual QString statusText() const { return {}; }
    // What the tool shows over the level now.
    virtual void addOverlay(TOverlay&) const {}
    // A key the tool may take (the move tool's arrows); true when taken.
    virtual bool keyPress(int /*key*/, Qt::KeyboardModifiers) { return false; }
    // Another tool takes over: what this one has in progress ends, and it shows nothing more.
    virtual void leave() {}
    // A change is about to come from elsewhere: what the tool has in progress (a stroke, a drag)
    // becomes a step of its own first.
    virtual void finishEdit() {}

protected:
    // The level cell under the pointer's last position.
    QPoint pointerCell() const;

    TSurfaceContext& m_context;
    TLevelView& m_view;
};

// A tool that works on the cell under the pointer: it hears of the pointer when the cell changes.
class TCellTool : public TTool
{
public:
    using TTool::TTool;
    QPoint track(QPoint view) override;
};

// No tool (emNone, emIdle): no painting, placing or deleting, an empty status text.
class TNoTool : public TTool
{
public:
    using TTool::TTool;
    static constexpr TToolTraits traits{.mode = emNone};
};
