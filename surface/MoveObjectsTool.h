#pragma once

#include "LevelDocument.h"
#include "Tool.h"

#include <QRect>
#include <vector>

// The move tool: a click selects the object under the pointer that is drawn on top, Shift+click
// adds it to the selection or takes it out, a drag on empty ground selects the objects a rubber
// band touches (with Shift, adds them). Dragging a selected object moves all selected objects,
// snapped as the alignment settings say; the arrow keys move them a pixel, with Shift a cell.
// Moved objects keep their places in the list, and their corners on the map's pixels: the
// selection stops at the map's edge as a whole.
class TMoveObjectsTool : public TTool
{
public:
    using TTool::TTool;
    static constexpr TToolTraits traits{.mode = emMoveObjects,
                                        .name = "ToolMoveObjects",
                                        .caption = QT_TRANSLATE_NOOP("TTool", "&Move Objects"),
                                        .key = Qt::Key_M,
                                        .icon = ":/ordelin/tools/move-objects.xpm",
                                        .cursor = Qt::PointingHandCursor};

    void moved() override;
    void press(const TPointerEvent& event) override;
    void release() override;
    QString statusText() const override;
    void addOverlay(TOverlay& overlay) const override;
    bool keyPress(int key, Qt::KeyboardModifiers modifiers) override;
    // A drag in progress is called off: the objects go back where they were.
    void leave() override;

    void finishEdit() override { finishDrag(); }

    // Ends a drag in progress: the objects stay where they are, as one step.
    void finishDrag();

private:
    enum class Drag {
        None,
        Pressed, // on a selected object, not yet moved beyond the drag distance
        Moving,
        Band,
    };
    QPoint pointerPixel() const;
    // How far the objects move for the pointer's way since the press: the object pressed on
    // lands where the alignment settings snap it.
    QPoint snappedOffset() const;
    // Moves the objects by the offset, or as far as the map's edge lets them go.
    void moveTo(QPoint wanted);

    Drag m_drag = Drag::None;
    QPoint m_pressView;  // view pixels
    QPoint m_pressLevel; // level pixels
    int m_grabbed = -1;  // index of the object pressed on
    bool m_selectAloneOnRelease = false;
    std::vector<int> m_indices;         // the objects being moved
    std::vector<TLevelObject> m_before; // their records when the drag began
    QPoint m_offset;                    // where they stand now from there
    QRect m_band;                       // level pixels
    bool m_bandAdds = false;
};
