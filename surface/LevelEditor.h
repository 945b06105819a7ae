#pragma once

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
// editor state, the edit history, the view, the palette and the tools, and has one method per
// main-window handler, so the window only forwards its controls' events here. Mouse wheel over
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

    void setShowObjectProperties(std::function<void()> show);
    void setShowObjectDescription(std::function<void()> show);
    // Hears of each object picture that cannot be read, once until its file changes, after
    // the redraw that met it; meanwhile the object shows as its number.
    void setPictureFailureHandler(std::function<void(const TError&)> report);

    // Level view (FormPaint forwards to PaintBoxPaint too).
    void PaintBoxPaint() { m_view.PaintBoxPaint(); }
    void BuildGridImage() { m_view.BuildGridImage(); }
    void ViewLevelObjectClick() { m_view.ViewLevelObjectClick(); }
    void ViewGridClick() { m_view.ViewGridClick(); }

    // Tile palette.
    void ItemBoxPaint() { m_palette.ItemBoxPaint(); }
    void ItemBoxMouseMove(int X) { m_palette.ItemBoxMouseMove(X); }
    void ItemBoxClick();

    // Tools.
    void PaintBoxMouseDown(Qt::MouseButton button) { m_tools.PaintBoxMouseDown(button); }
    void PaintBoxLeave() { m_tools.pointerLeft(); }
    void PaintBoxMouseUp() { m_tools.PaintBoxMouseUp(); }
    void PaintBoxMouseMove(int X, int Y) { m_tools.PaintBoxMouseMove(X, Y); }
    void PaintBoxClick() { m_tools.PaintBoxClick(); }
    void PaintBoxDblClick() { m_tools.PaintBoxDblClick(); }
    void ObjectBoxChange() { m_tools.ObjectBoxChange(); }
    void AddObjectSpeedButtonClick() { m_tools.AddObjectSpeedButtonClick(); }
    void DeleteObjectButtonClick() { m_tools.DeleteObjectButtonClick(); }
    void RefillObjectBox() { m_tools.RefillObjectBox(); }
    void VNoneClick() { m_tools.VNoneClick(); }
    void VTopClick() { m_tools.VTopClick(); }
    void VBottomClick() { m_tools.VBottomClick(); }
    void HNoneClick() { m_tools.HNoneClick(); }
    void HLeftClick() { m_tools.HLeftClick(); }
    void HRightClick() { m_tools.HRightClick(); }

    // Tools menu and the tool keys.
    void chooseTool(TEditMode mode) { m_tools.chooseTool(mode); }

    // Edit > Cut, Copy, Paste, Erase Selection, Select None.
    void EditCutClick() { m_commands.cut(); }
    void EditCopyClick() { m_commands.copy(); }
    void EditPasteClick() { m_commands.paste(); }
    void EditEraseSelectionClick() { m_commands.eraseSelection(); }
    void EditSelectNoneClick() { m_commands.selectNone(); }
    // Edit > Delete Object (Del): in the rectangle-select tool with cells selected it erases them
    // as Erase Selection does, in the move tool with objects selected it deletes them, else it
    // chooses the delete tool as the button does.
    void EditDeleteObjectClick();

    // Edit > Undo and Redo.
    void EditUndoClick() { m_history.undo(); }
    void EditRedoClick() { m_history.redo(); }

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

    // Connects every control's event to its handler, for a window that wants no wiring of its
    // own (tests, tools); the main window may do the same itself.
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
    // Dragging the view with the middle button, or the left one while Space is held; true when
    // the mouse event was taken for it.
    bool dragView(QEvent* event);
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
    std::function<void(const TError&)> m_reportPictureFailure;
    QStringList m_pictureFailures; // met by a redraw, not told yet
    int m_wheelRemainderX = 0;
    int m_wheelRemainderY = 0;
    int m_zoomRemainder = 0;
    Qt::MouseButton m_dragButton = Qt::NoButton; // the button dragging the view
    QPoint m_dragFrom;
    bool m_spaceHeld = false;
    TZoom m_shownZoom;
    bool m_overlayQueued = false;
};
