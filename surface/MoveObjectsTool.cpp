/*
 * Turns pointer and key input into selection changes and object moves in the level document. A
 * press picks a drag mode (band, pressed or none), moved() updates it, and release() or
 * finishDrag() settles it; leave() cancels a move. During a drag, objects are rewritten live from
 * the records in m_before. The whole move becomes one history step only at the end, after the
 * objects are put back where they started. Overlay and status text read the drag state that these
 * calls leave behind.
 */
#include "MoveObjectsTool.h"

#include "BlockCommands.h"
#include "EditHistory.h"
#include "LevelBlock.h"
#include "ObjectHitTest.h"
#include "ObjectImage.h"
#include "ObjectIndex.h"
#include "Overlay.h"
#include "Selection.h"
#include "SurfaceContext.h"

#include <QApplication>
#include <algorithm>

namespace {

// The multiple of step nearest to value.
int nearestMultiple(int value, int step)
{
    // Rounds half up, using floor division so negatives work: value 13, step 8 gives twice 34,
    // quotient 2, result 16; value -5 gives twice -2, which C++ truncates to 0, so it is lowered
    // to -1 and the result is -8; value 4 gives 8.
    const qint64 twice = 2 * qint64(value) + step;
    const qint64 twiceStep = 2 * qint64(step);
    qint64 quotient = twice / twiceStep;
    if (twice % twiceStep != 0 && twice < 0)
        --quotient;
    return int(quotient * step);
}

// The offset brought back so that no object's corner leaves the map's pixels by it: the objects
// stop together at the edge, keeping their places to one another. One already outside (read so
// from a file) may come closer but goes no further away.
QPoint keptOnMap(const std::vector<TLevelObject>& objects, QPoint offset, const TViewport& viewport)
{
    if (objects.empty())
        return offset;
    const qint64 lastX = qint64(MapColumns) * viewport.tileWidth() - 1;
    const qint64 lastY = qint64(MapRows) * viewport.tileHeight() - 1;
    qint64 minX = objects.front().X, maxX = minX;
    qint64 minY = objects.front().Y, maxY = minY;
    for (const TLevelObject& object : objects) {
        minX = std::min<qint64>(minX, object.X);
        maxX = std::max<qint64>(maxX, object.X);
        minY = std::min<qint64>(minY, object.Y);
        maxY = std::max<qint64>(maxY, object.Y);
    }
    // Zero always lies in the range, so an offset of 0 always passes. An object at X = -3 gives
    // the range [0, most], so it may move right but not further left.
    const auto keep = [](qint64 by, qint64 least, qint64 most) {
        return int(std::clamp(by, std::min<qint64>(0, least), std::max<qint64>(0, most)));
    };
    return {keep(offset.x(), -minX, lastX - maxX), keep(offset.y(), -minY, lastY - maxY)};
}

} // namespace

QPoint TMoveObjectsTool::pointerPixel() const
{
    return m_context.previewLevel();
}

void TMoveObjectsTool::press(const TPointerEvent& event)
{
    if (event.button != Qt::LeftButton)
        return;
    TSurfaceContext& c = m_context;
    TSelection& selection = c.selection;
    const bool shift = event.modifiers & Qt::ShiftModifier;
    m_pressView = c.state.Pointer;
    // The press is kept twice: in view pixels for the drag-distance test, and in level pixels for
    // the move and the band.
    m_pressLevel = pointerPixel();
    const int hit = FindTopmostObjectAt(c.objects, c.pointerHitLevel());
    if (hit == -1) {
        m_drag = Drag::Band;
        m_bandAdds = shift;
        m_band = QRect(m_pressLevel, QSize(1, 1));
        return;
    }
    if (shift) {
        std::vector<int> objects = selection.objects();
        if (selection.holdsObject(hit))
            std::erase(objects, hit);
        else
            objects.push_back(hit);
        selection.setObjects(std::move(objects));
        m_drag = Drag::None;
        return;
    }
    // A press on an object that is already selected leaves the selection as it is, so that a drag
    // moves all of it. Only a click without a drag narrows the selection, in release().
    m_selectAloneOnRelease = selection.holdsObject(hit);
    if (!m_selectAloneOnRelease)
        selection.setObjects({hit});
    m_grabbed = hit;
    m_drag = Drag::Pressed;
}

void TMoveObjectsTool::moved()
{
    TSurfaceContext& c = m_context;
    switch (m_drag) {
    case Drag::None:
        return;
    case Drag::Band:
        m_band = QRect(QPoint(std::min(m_pressLevel.x(), pointerPixel().x()),
                              std::min(m_pressLevel.y(), pointerPixel().y())),
                       QPoint(std::max(m_pressLevel.x(), pointerPixel().x()),
                              std::max(m_pressLevel.y(), pointerPixel().y())));
        return;
    case Drag::Pressed: {
        // The threshold is measured in view pixels, so it does not change with zoom.
        const QPoint way = c.state.Pointer - m_pressView;
        if (way.manhattanLength() < QApplication::startDragDistance())
            return;
        // The selection and the records are snapshotted once. Every later offset is applied to
        // these records, so moves never add up and a cancel can restore them.
        m_indices = c.selection.objects();
        m_before.clear();
        for (int index : m_indices)
            m_before.push_back(c.document.ObjectAt(index));
        m_offset = QPoint();
        m_drag = Drag::Moving;
        [[fallthrough]];
    }
    case Drag::Moving:
        moveTo(snappedOffset());
        return;
    }
}

QPoint TMoveObjectsTool::snappedOffset() const
{
    TSurfaceContext& c = m_context;
    const QPoint way = pointerPixel() - m_pressLevel;
    const auto grabbed = std::find(m_indices.begin(), m_indices.end(), m_grabbed);
    // When the pressed object is not among the moved ones, nothing is snapped and the raw pointer
    // offset is used.
    if (grabbed == m_indices.end())
        return way;
    const TLevelObject& object = m_before[std::size_t(grabbed - m_indices.begin())];
    const QRect rect = c.objects.drawnRect(object);
    const TViewport viewport = c.viewport();
    const int tw = viewport.tileWidth();
    const int th = viewport.tileHeight();
    // The edge the setting names goes to the tile edge nearest to where the pointer takes it.
    QPoint at = rect.topLeft() + way;
    switch (c.state.VerticalAlign) {
    case TVerticalAlign::Top:
        at.setY(nearestMultiple(at.y(), th));
        break;
    case TVerticalAlign::Bottom:
        at.setY(nearestMultiple(at.y() + rect.height(), th) - rect.height());
        break;
    case TVerticalAlign::None:
        break;
    }
    switch (c.state.HorizontalAlign) {
    case THorizontalAlign::Left:
        at.setX(nearestMultiple(at.x(), tw));
        break;
    case THorizontalAlign::Right:
        at.setX(nearestMultiple(at.x() + rect.width(), tw) - rect.width());
        break;
    case THorizontalAlign::None:
        break;
    }
    return at - rect.topLeft();
}

void TMoveObjectsTool::moveTo(QPoint wanted)
{
    const QPoint offset = keptOnMap(m_before, wanted, m_context.viewport());
    // An unchanged offset rewrites nothing, so pointer moves inside one snap step cause no
    // document changes.
    if (offset == m_offset)
        return;
    m_offset = offset;
    for (std::size_t i = 0; i < m_indices.size(); ++i)
        m_context.document.ReplaceObject(m_indices[i], Offset(m_before[i], offset));
}

void TMoveObjectsTool::release()
{
    TSurfaceContext& c = m_context;
    switch (m_drag) {
    case Drag::None:
        break;
    case Drag::Pressed:
        // A click on an object of a larger selection selects it alone.
        if (m_selectAloneOnRelease)
            c.selection.setObjects({m_grabbed});
        break;
    case Drag::Moving:
        finishDrag();
        break;
    case Drag::Band: {
        std::vector<int> objects = m_bandAdds ? c.selection.objects() : std::vector<int>();
        std::vector<int> touched;
        c.objects.objectsMeeting(m_band, touched);
        objects.insert(objects.end(), touched.begin(), touched.end());
        c.selection.setObjects(std::move(objects));
        break;
    }
    }
    m_drag = Drag::None;
}

void TMoveObjectsTool::finishDrag()
{
    if (m_drag != Drag::Moving)
        return;
    // The mode is cleared first, so a second call (for example through finishEdit) returns at
    // once.
    m_drag = Drag::None;
    if (m_offset.isNull())
        return;
    // The drag showed the move as the pointer went; the step's redo makes it from where the
    // objects stood.
    std::vector<TLevelObject> after;
    for (const TLevelObject& object : m_before)
        after.push_back(Offset(object, m_offset));
    // The objects are restored before the push, so the document stands as it did before the step.
    // After the push, m_before has been moved from and is not read again until the next drag
    // refills it.
    for (std::size_t i = 0; i < m_indices.size(); ++i)
        m_context.document.ReplaceObject(m_indices[i], m_before[i]);
    m_offset = QPoint();
    m_context.history.push(new TMoveObjectsCommand(m_context.document, m_indices,
                                                   std::move(m_before), std::move(after)));
}

void TMoveObjectsTool::leave()
{
    if (m_drag == Drag::Moving) {
        // moveTo with a zero offset always rewrites the objects from m_before, unless they already
        // stand there.
        moveTo(QPoint()); // back where they were
    }
    m_drag = Drag::None;
}

bool TMoveObjectsTool::keyPress(int key, Qt::KeyboardModifiers modifiers)
{
    TSurfaceContext& c = m_context;
    const std::vector<int>& objects = c.selection.objects();
    // Returning false lets the key reach other handlers when there is nothing to move, or while a
    // pointer drag owns the objects.
    if (objects.empty() || m_drag == Drag::Moving)
        return false;
    const TViewport viewport = c.viewport();
    const bool cell = modifiers & Qt::ShiftModifier;
    const int dx = cell ? viewport.tileWidth() : 1;
    const int dy = cell ? viewport.tileHeight() : 1;
    QPoint by;
    switch (key) {
    case Qt::Key_Left:
        by = QPoint(-dx, 0);
        break;
    case Qt::Key_Right:
        by = QPoint(dx, 0);
        break;
    case Qt::Key_Up:
        by = QPoint(0, -dy);
        break;
    case Qt::Key_Down:
        by = QPoint(0, dy);
        break;
    default:
        return false;
    }
    std::vector<TLevelObject> now;
    for (int index : objects)
        now.push_back(c.document.ObjectAt(index));
    by = keptOnMap(now, by, viewport);
    // The key is still consumed, so it does not act elsewhere when the selection is already at the
    // edge.
    if (by.isNull())
        return true; // at the map's edge already
    std::vector<TLevelObject> after;
    for (const TLevelObject& object : now)
        after.push_back(Offset(object, by));
    c.history.push(TMoveObjectsCommand::nudge(c.document, objects, std::move(after),
                                              c.selection.objectChoice()));
    return true;
}

QString TMoveObjectsTool::statusText() const
{
    const TSurfaceContext& c = m_context;
    const int selected = int(c.selection.objects().size());
    QPoint at = pointerPixel();
    // While moving, the status shows where the grabbed object now stands rather than the pointer.
    // The index is checked against the list first.
    if (m_drag == Drag::Moving && m_grabbed >= 0 && m_grabbed < c.document.ObjectListCount()) {
        const TLevelObject& object = c.document.ObjectAt(m_grabbed);
        at = QPoint(object.X, object.Y);
    }
    return QString::asprintf("|Move objects     x=%d     y=%d     selected=%d", at.x(), at.y(),
                             selected);
}

void TMoveObjectsTool::addOverlay(TOverlay& overlay) const
{
    if (m_drag == Drag::Band)
        overlay.frames.push_back({m_band, TFrameStyle::Cells});
    // The object a press would take, while no drag goes on.
    const TSurfaceContext& c = m_context;
    // The hover fill is drawn only when idle, marking the object that a press would take.
    if (m_drag == Drag::None)
        if (const int i = FindTopmostObjectAt(c.objects, c.pointerHitLevel()); i != -1)
            overlay.pointerFills.push_back(
                {QRegion(c.objects.drawnRect(c.document.ObjectAt(i))), HoverFill});
}
