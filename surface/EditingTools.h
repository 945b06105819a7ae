#pragma once

#include "EditorState.h"
#include "Overlay.h"
#include "PointerEvent.h"
#include "Viewport.h"

#include <QPoint>
#include <QString>
#include <Qt>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct TLevelBlock;
struct TLevelObject;
struct TSurfaceContext;
class TLevelView;
class TTool;
class TCellMarks;

// The level view's pointer events, each whole, handed to the tool the editor state's mode
// chooses, and what every mode shares: the left button's drag flag, the right button dropping
// the tool, the double click that opens an object's properties. Also the object box and the
// alignment settings. A tool chosen by a control (menu, key, tool bar, palette, delete button)
// is chosen in chooseTool.
class TEditingTools
{
public:
    TEditingTools(TSurfaceContext& context, TLevelView& view);
    ~TEditingTools();

    // Shows the object properties dialog for state.PropertiesIndex, modally.
    std::function<void()> showObjectProperties;
    // Shows the object description dialog, modally.
    std::function<void()> showObjectDescription;
    // Hears of each change of the tool in use, with the mode that chose it.
    std::function<void(int mode)> onToolChanged;

    // The view's pointer events, in the order the paint box gives them. A press or double
    // click at a place no movement told of is tracked there first; a release and its click act
    // where the last movement left the pointer, so that a drag reaches no further than it went.
    void press(const TPointerEvent& event);
    void release(const TPointerEvent& event);
    void move(const TPointerEvent& event);
    void click(const TPointerEvent& event);
    void doubleClick(const TPointerEvent& event);

    // Index of the first placed object whose rectangle, all four edges included, holds the
    // level pixel (x, y); -1 when none does.
    int findObjectAt(int x, int y);

    // The user's choice in the object box (connect to QComboBox::activated): the put-object
    // tool with the chosen type.
    void chooseObject();
    // Add Object: the object description dialog, then the object box filled anew.
    void addObject();
    void refillObjectBox();
    // Whether the object box's items stand for the catalogue's entries as they are.
    bool objectBoxIsCurrent() const { return !m_boxStale; }
    // The document reported other catalogue entries: the box's items may stand for nothing.
    void catalogueChanged() { m_boxStale = true; }

    // The alignment the put-object tool snaps to; the menu items mirror it.
    void setVerticalAlignment(TVerticalAlign alignment);
    void setHorizontalAlignment(THorizontalAlign alignment);

    // The one way to change the tool: the Tools menu, the tool keys, the tool bar, the palette
    // click and the delete button come here. The mode's tool takes over at once.
    void chooseTool(TEditMode mode);
    // Esc: drops the tool, as the right button does; a paste in progress is cancelled instead,
    // and the tool before it takes over again.
    void escape();
    // A key pressed while the view or the window has the focus; true when the tool took it.
    bool keyPress(int key, Qt::KeyboardModifiers modifiers);
    // Paste: the block follows the pointer, and each click puts a copy down, until Esc or the
    // right button.
    void startPaste(std::shared_ptr<const TLevelBlock> block);
    // Shows what the selection and the active tool draw over the level.
    void refreshOverlay();
    // Fills and frames that stay under the selection's and the tool's until replaced: the
    // differences from a level compared with (File > Compare With). Shown at once.
    void setStandingOverlay(std::vector<TOverlayFill> fills, std::vector<TOverlayFrame> frames);
    // Cells marked over the level whatever the tool (those a replace would change); null: none.
    void setMarks(std::shared_ptr<const TCellMarks> marks)
    {
        m_marks = std::move(marks);
        refreshOverlay();
    }
    const std::shared_ptr<const TCellMarks>& marks() const { return m_marks; }
    // Hears each new current tile (a palette click, the Tiles panel, the eyedropper) at the end
    // of the event that chose it.
    std::function<void(int)> onCurrentTileChosen;
    // The end of a command from outside the view (a menu item): the tool, the overlay and the
    // view follow what it did.
    void finishCommand() { finishEvent(); }

    // Ends what a tool has in progress (a stroke), so that it becomes a step of its own.
    void finishEdits();
    // Something besides the pointer changed what a tool shows (a scroll, a change of the level
    // or of a choice): the next movement reaches the tool whatever its position.
    void forgetPointer() { m_lastPosition.reset(); }
    // Tells the active tool's status text again, for the pointer where it last was: the words
    // changed (another language) while the pointer rested.
    void refreshStatus();
    // The view is being dragged (the closed hand) or a press would drag it (the open hand); none:
    // the tool's own pointer shape, the arrow beyond the map.
    void setPanCursor(std::optional<Qt::CursorShape> shape);
    // The pointer left the view: what follows it is taken away, unless a button is held.
    void pointerLeft();
    // The view moved or zoomed under the pointer: the tool hears of the level point now there.
    void viewMoved();
    // The pointer is at this view pixel, though no movement told it (a wheel turned, the view
    // dragged).
    void setPointer(QPoint pointer)
    {
        m_pointer = pointer;
        m_pointerOutside = false;
    }

    static QString putTileText(int x, int y, int tile);
    static QString putObjectText(int x, int y, std::int32_t type, std::int32_t param);
    static QString deleteObjectText(const TLevelObject& object);
    static QString searchTargetText();

private:
    // The tool of the state's mode. Every change of tool comes here: a change of mode since the
    // last call lets the old one go, and the new one takes over.
    TTool& activeTool();
    // The mode's tool; the no-tool (emNone's) for a mode no tool claims, as emIdle.
    TTool& toolFor(int mode);
    template <class Tool> Tool& tool() { return static_cast<Tool&>(toolFor(Tool::traits.mode)); }
    void dropTool();
    // The movement to the event's place, when none told of it.
    void trackTo(const TPointerEvent& event);
    // A movement of the pointer to this view pixel.
    void track(QPoint pointer);
    // Whether the pointer's last position lies over the map's cells.
    bool pointerOnMap() const;
    // The tool's status text into the main window's hint.
    void showStatus(const TTool& tool);
    // The end of every handler: the overlay follows the tool, and the view what changed.
    void finishEvent();
    // The view's pointer shape: the pan's, the tool's, or the arrow beyond the map.
    void updateCursor();

    TSurfaceContext& m_context;
    TLevelView& m_view;
    // One of each registered tool, in the registry's order.
    std::vector<std::unique_ptr<TTool>> m_tools;
    int m_activeMode = -1;
    // The last tool that was not one-shot: the one the selection belongs to.
    int m_selectingMode = -1;
    TTool* m_pressed = nullptr; // the tool that received the left press being held
    std::optional<QPoint> m_lastPosition;
    std::optional<QPoint> m_pointer; // the pointer's last position over the view
    std::optional<TViewport>
        m_pointerView;             // where the view stood when the tool last heard the pointer
    bool m_pointerOutside = false; // the pointer left the view since its last move there
    std::vector<TOverlayFill> m_standingFills;
    std::vector<TOverlayFrame> m_standingFrames;
    std::shared_ptr<const TCellMarks> m_marks;
    std::uint32_t m_toldChoices = 0; // the state's TileChoices onCurrentTileChosen last heard of
    bool m_offMap = false;           // the pointer's last position lay beyond the map
    bool m_boxStale = false;         // the catalogue changed since the object box was filled
    std::optional<Qt::CursorShape> m_panCursor;
};
