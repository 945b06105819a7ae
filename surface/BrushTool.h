#pragma once

#include "CellChanges.h"
#include "Tool.h"

// Put-tile mode: a click or a drag with the left button writes the current tile into the cells
// under the pointer. One stroke, from press to release, is one step of the history.
class TBrushTool : public TTool
{
public:
    using TTool::TTool;

    QPoint track(QPoint view) override;
    void moved() override;
    void press(Qt::MouseButton button) override;
    void release() override;
    void click() override;
    QString statusText() const override;
    void leave() override;

    // Ends a stroke in progress: what it wrote becomes a step.
    void endStroke();

private:
    void paint();

    bool m_stroking = false;
    bool m_painted = false; // the stroke tried to write, even outside the map
    TCellChanges m_changes;
};
