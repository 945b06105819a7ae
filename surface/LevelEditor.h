#pragma once

#include "AutoTiling.h"
#include "CellColours.h"
#include "EditHistory.h"
#include "EditingTools.h"
#include "EditorControls.h"
#include "EditorState.h"
#include "LevelView.h"
#include "ObjectImage.h"
#include "ObjectIndex.h"
#include "Selection.h"
#include "SelectionCommands.h"
#include "SurfaceContext.h"
#include "TilePalette.h"
#include "TileSet.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QKeyEvent;
class TError;
class TLevelDocument;
class TObjectCatalogue;

// The editing surface of the main window: owns the tile set, the scratch object image, the
// editor state, the edit history, the view, the palette and the tools; connectControls wires the
// window's controls to them, and the window's own handlers call the part that does the work
// (tools(), palette(), view(), selectionCommands(), history()). Mouse wheel over
// the view scrolls it (as far as three cells at zoom 1 a notch, Shift for horizontal), with Ctrl
// it zooms around the pointer; over the palette it scrolls the palette. The middle button, or the
// left one while Space is held, drags the view. A click in the view gives it the keyboard focus;
// there, and in the window around it, Esc and the arrow keys reach the tools, while the object
// box keeps its own keys (and so the tool keys' letters) as long as it has the focus.
class TLevelEditor : public QObject
{
    Q_OBJECT
public:
    using HintSetter = std::function<void(const QString&)>;

    // drawingHelpers: threads that share large redraws of the view; < 0 picks as many as the
    // machine has processors to spare.
    TLevelEditor(TLevelDocument& document, const TEditorControls& controls, HintSetter setHint,
                 QObject* parent = nullptr, int drawingHelpers = -1);

    TTileSet& tileSet() { return m_tiles; }
    TEditorState& state() { return m_state; }
    TObjectImages& objectImages() { return m_images; }
    TObjectIndex& objectIndex() { return m_index; }
    // The level at one pixel per cell, for the overview.
    const TCellColours& cellColours() const { return m_cellColours; }
    QImage& objectImage() { return m_objectImage; }
    TLevelView& view() { return m_view; }
    TTilePalette& palette() { return m_palette; }
    TEditingTools& tools() { return m_tools; }
    TEditHistory& history() { return m_history; }
    TSelection& selection() { return m_selection; }
    TSelectionCommands& selectionCommands() { return m_commands; }
    TLevelDocument& document() { return m_context.document; }
    TAutoTiling& autoTiling() { return m_autoTiling; }

    void setShowObjectProperties(std::function<void()> show);
    void setShowObjectDescription(std::function<void()> show);
    // Hears of each object picture that cannot be read, once until its file changes, after
    // the redraw that met it; meanwhile the object shows as its number.
    void setPictureFailureHandler(std::function<void(const TError&)> report);

    // Edit > Delete Object (Del): in the rectangle-select tool with cells selected it erases them
    // as Erase Selection does, in the move tool with objects selected it deletes them, else it
    // chooses the delete tool as the button does.
    void deleteObject();

    // View > Zoom In, Zoom Out and Normal Size: the next step, around the view's middle.
    void zoomIn();
    void zoomOut();
    void zoomNormal();
    // Any step, around the view's middle.
    void setZoom(TZoom zoom);
    // The step the view was left at, before it is first drawn: no change to tell of.
    void restoreZoom(TZoom zoom);
    // View > Zoom to Level: the largest step that shows the level's stored width and height,
    // from its top-left corner.
    void zoomToLevel();
    // Moves the view so that the cell lies in its middle (the overview's click).
    void centreOnCell(QPoint cell);
    // What the status line says of a zoom step.
    static QString zoomText(TZoom zoom);

    // New's part: editor state back to its start (ObjectWidth, ObjectHeight, PaletteColumn,
    // PropertiesIndex and the view's settings stay), the object box emptied, since the
    // catalogue entries its items stood for are gone, and no history.
    void resetForNewLevel();

    // Wires the controls to the surface, once: the paint box's pointer events (through the
    // view's dragging) to the tools, its paint event and the scroll bars to the view, the palette
    // box and its scroll bar to the palette, the object box, the View items and the alignment
    // items. The main window, the tests and the benchmarks all call it.
    void connectControls();

Q_SIGNALS:
    // The view came to show another part of the level, or at another zoom.
    void viewMoved();
    // The zoom step changed (after the view was drawn at it).
    void zoomChanged(TZoom zoom);
    // The cell colours of these cells changed, or all of them.
    void cellColoursChanged(const QRect& cells);
    void cellColoursReset();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wheel(int delta, bool horizontal);
    void wheelZoom(int delta, QPoint at);
    bool keyPressed(const QKeyEvent& key);
    // The paint box's pointer events: the view's dragging takes what is its own, the tools the
    // rest.
    void pointerPressed(const TPointerEvent& event);
    void pointerReleased(const TPointerEvent& event);
    void pointerMoved(const TPointerEvent& event);
    void pointerClicked(const TPointerEvent& event);
    void pointerDoubleClicked(const TPointerEvent& event);
    // Whether a press belongs to dragging the view: the middle button, or the left one while
    // Space is held, with no other button down (that one's tool must hear its release); while a
    // drag goes on, every press waits for its end.
    bool pressDragsView(const TPointerEvent& event) const;
    void setSpaceHeld(bool held);
    void afterUndoOrRedo();
    void reportPictureFailures();

    TTileSet m_tiles;
    TEditorState m_state;
    QImage m_objectImage;
    TObjectImages m_images;
    // Before the view, so that it is up to date when the view hears of a change.
    TObjectIndex m_index;
    TCellColours m_cellColours;
    TEditHistory m_history;
    TSelection m_selection;
    TSurfaceContext m_context;
    TLevelView m_view;
    TTilePalette m_palette;
    TEditingTools m_tools;
    TSelectionCommands m_commands;
    TAutoTiling m_autoTiling;
    std::function<void(const TError&)> m_reportPictureFailure;
    QStringList m_pictureFailures; // met by a redraw, not told yet
    int m_wheelRemainderX = 0;
    int m_wheelRemainderY = 0;
    int m_zoomRemainder = 0;
    Qt::MouseButton m_dragButton = Qt::NoButton; // the button dragging the view
    bool m_leftPressDragged =
        false; // the last left press went to dragging: its click does not count
    QPoint m_dragFrom;
    bool m_spaceHeld = false;
    TZoom m_shownZoom;
    bool m_overlayQueued = false;
};
