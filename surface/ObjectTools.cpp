/*
 * Implements the put-object and delete-object tools. For putting, track turns the pointer's view
 * position into the state's PreviewX and PreviewY and snaps them, moved frames the object's size
 * there, and click pushes a place command. These all read the preview back through previewLevel,
 * so track must run before the others. When the snapped place is off the map, there is no outline,
 * no status text and no placement. For deleting, moved and click each look up the topmost object
 * under the pointer anew, outline its drawn rectangle, and remove it through the history.
 */
#include "ObjectTools.h"

#include "EditCommands.h"
#include "EditHistory.h"
#include "EditingTools.h"
#include "Error.h"
#include "LevelDocument.h"
#include "LevelFile.h"
#include "LevelView.h"
#include "ObjectHitTest.h"
#include "ObjectImage.h"
#include "ObjectIndex.h"
#include "Overlay.h"
#include "PaintBox.h"
#include "Refusal.h"
#include "SurfaceContext.h"

#include <QCoreApplication>

QPoint TPutObjectTool::track(QPoint view)
{
    TEditorState& s = m_context.state;
    // fromCorner counts from the scroll cell's corner. snapPreview then changes these fields in
    // place, and previewLevel turns the snapped values back into level pixels.
    const QPoint fromCorner = m_context.viewport().fromCorner(view);
    s.PreviewX = fromCorner.x();
    s.PreviewY = fromCorner.y();
    snapPreview(m_context);
    return m_context.previewLevel();
}

namespace {

// Whether an object's corner lies on the map's pixels, where the view draws it and the tools
// find it.
bool onMapPixels(const TSurfaceContext& context, QPoint level)
{
    const TViewport viewport = context.viewport();
    // Widened to 64 bits so that the map's size in pixels, columns times tile width, cannot
    // overflow an int. The far edges are exclusive.
    return level.x() >= 0 && level.y() >= 0 &&
           qint64(level.x()) < qint64(MapColumns) * viewport.tileWidth() &&
           qint64(level.y()) < qint64(MapRows) * viewport.tileHeight();
}

} // namespace

void TPutObjectTool::moved()
{
    const TEditorState& s = m_context.state;
    const QPoint at = m_context.previewLevel();
    // Snapped past the map's edge, there is no place to put it.
    m_outline =
        onMapPixels(m_context, at) ? QRect(at, QSize(s.ObjectWidth, s.ObjectHeight)) : QRect();
}

void TPutObjectTool::addOverlay(TOverlay& overlay) const
{
    if (!m_outline.isEmpty())
        overlay.pointerFrames.push_back({m_outline, TFrameStyle::Plain});
}

void TPutObjectTool::click()
{
    const TEditorState& s = m_context.state;
    const QPoint at = m_context.previewLevel();
    if (!onMapPixels(m_context, at))
        return;
    TLevelDocument& document = m_context.document;
    // At the limit the click is refused with a message, and the history is not touched.
    if (document.ObjectListCount() >= MaxLevelObjects) {
        RefuseAfterEvent(m_context.controls.paintBox,
                         TError(QCoreApplication::translate(
                                    "TPutObjectTool", "The level holds %1 objects, the most a "
                                                      "level file holds. No object is placed.")
                                    .arg(document.ObjectListCount())));
        return;
    }
    // Placed as one history step, at the snapped level pixel, with the type and param chosen in
    // the state.
    m_context.history.push(TObjectListCommand::place(
        document, TLevelObject{s.ObjectType, s.ObjectParam, at.x(), at.y()}));
}

QString TPutObjectTool::statusText() const
{
    const TEditorState& s = m_context.state;
    // Off the map there is no status text, which matches click doing nothing there.
    if (!onMapPixels(m_context, m_context.previewLevel()))
        return {};
    // Shows the scroll-relative preview position, not the level pixel.
    return TEditingTools::putObjectText(s.PreviewX, s.PreviewY, s.ObjectType, s.ObjectParam);
}

void TPutObjectTool::snapPreview(TSurfaceContext& context)
{
    TEditorState& s = context.state;
    const TViewport viewport = context.viewport();
    const int tw = viewport.tileWidth();
    const int th = viewport.tileHeight();
    // Positions count from the scroll cell's corner, a whole number of tiles, so snapping them is
    // snapping level pixels. The remainder takes the sign of the position.
    if (s.VerticalAlign == TVerticalAlign::Top)
        s.PreviewY -= s.PreviewY % th;
    if (s.HorizontalAlign == THorizontalAlign::Left)
        s.PreviewX -= s.PreviewX % tw;
    if (s.VerticalAlign == TVerticalAlign::Bottom)
        s.PreviewY = s.PreviewY + th - (s.PreviewY + s.ObjectHeight) % th;
    if (s.HorizontalAlign == THorizontalAlign::Right)
        s.PreviewX = s.PreviewX + tw - (s.PreviewX + s.ObjectWidth) % tw;
}

void TDeleteObjectTool::moved()
{
    TSurfaceContext& c = m_context;
    // Takes the last hit, the object drawn on top, so the outline matches what the user sees under
    // the pointer.
    const int i = FindTopmostObjectAt(c.objects, c.pointerHitLevel());
    if (i == -1) {
        m_outline = QRect();
        m_text = TEditingTools::searchTargetText();
        return;
    }
    const TLevelObject& object = c.document.ObjectAt(i);
    // Uses drawnRect, the rectangle the view draws, rather than the placement rectangle, so the
    // outline frames the picture.
    m_outline = c.objects.drawnRect(object);
    m_text = TEditingTools::deleteObjectText(object);
}

void TDeleteObjectTool::click()
{
    TSurfaceContext& c = m_context;
    const int i = FindTopmostObjectAt(c.objects, c.pointerHitLevel());
    if (i == -1)
        return;
    // The outlined object is about to go. Clearing the outline stops the overlay from framing a
    // stale rectangle until the next move finds a new target.
    m_outline = QRect();
    c.history.push(TObjectListCommand::remove(c.document, i));
}

void TDeleteObjectTool::addOverlay(TOverlay& overlay) const
{
    if (m_outline.isEmpty())
        return;
    // A translucent delete tint under a plain frame, both in level pixels; drawOverlay converts
    // them to view pixels.
    overlay.pointerFills.push_back({QRegion(m_outline), DeleteFill});
    overlay.pointerFrames.push_back({m_outline, TFrameStyle::Plain});
}
