/*
 * Ticks the main window's view and alignment menu items from the editor state; each alignment item
 * is ticked only when it names the state's current alignment.
 */
#include "EditorControls.h"

#include "EditorState.h"

#include <QAction>

namespace {

void tick(QAction* item, bool ticked)
{
    // A null item is skipped, since any of these menu items may be missing.
    if (item)
        item->setChecked(ticked);
}

} // namespace

void mirrorViewSettings(const TEditorControls& k, const TEditorState& s)
{
    tick(k.viewLevelObject, s.ShowObjects);
    tick(k.viewGrid, s.ShowGrid);
    tick(k.vNone, s.VerticalAlign == TVerticalAlign::None);
    tick(k.vTop, s.VerticalAlign == TVerticalAlign::Top);
    tick(k.vBottom, s.VerticalAlign == TVerticalAlign::Bottom);
    tick(k.hNone, s.HorizontalAlign == THorizontalAlign::None);
    tick(k.hLeft, s.HorizontalAlign == THorizontalAlign::Left);
    tick(k.hRight, s.HorizontalAlign == THorizontalAlign::Right);
}
