#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

struct TSurfaceContext;
class TLevelView;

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
    virtual void press(Qt::MouseButton) {}
    // The release of a press this tool received.
    virtual void release() {}
    virtual void click() {}
    virtual QString statusText() const { return {}; }
    // Another tool takes over: nothing of this one may stay on the view.
    virtual void leave();

protected:
    TSurfaceContext& m_context;
    TLevelView& m_view;
};

// No tool (emNone, emIdle): no painting, placing or deleting, an empty status text.
class TNoTool : public TTool
{
public:
    using TTool::TTool;
    void moved() override;
};
