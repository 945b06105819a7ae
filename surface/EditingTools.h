#pragma once

#include "EditorState.h"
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

// The level view's pointer events, handed to the tool the editor state's mode chooses, and
// what every mode shares: the left button's drag flag, the right button dropping the tool, the
// double click that opens an object's properties. Also the object box and the alignment items.
class TEditingTools
{
public:
    TEditingTools(TSurfaceContext& context, TLevelView& view);
    ~TEditingTools();

    // Shows the object properties dialog for state.PropertiesIndex, modally.
    std::function<void()> showObjectProperties;
    // Shows the object description dialog, modally.
    std::function<void()> showObjectDescription;

    void PaintBoxMouseDown(Qt::MouseButton button);
    void PaintBoxMouseUp();
    void PaintBoxMouseMove(int X, int Y);
    void PaintBoxClick();
    void PaintBoxDblClick();

    // Index of the first placed object whose rectangle, all four edges included, holds the
    // level pixel (x, y); -1 when none does.
    int FindObjectAt(int x, int y);
    // Applies the alignment settings to PreviewX and PreviewY.
    void SnapPreview();

    // The user's choice in the object box (connect to QComboBox::activated).
    void ObjectBoxChange();
    void AddObjectSpeedButtonClick();
    void DeleteObjectButtonClick();
    void RefillObjectBox();
    // Whether the object box's items stand for the catalogue's entries as they are.
    bool objectBoxIsCurrent() const { return !m_boxStale; }
    // The document reported other catalogue entries: the box's items may stand for nothing.
    void catalogueChanged() { m_boxStale = true; }

    void VNoneClick();
    void VTopClick();
    void VBottomClick();
    void HNoneClick();
    void HLeftClick();
    void HRightClick();

    // The Tools menu and the tool keys: the mode's tool takes over, as a palette click or the
    // delete button choose theirs.
    void chooseTool(TEditMode mode);
    // Something besides the view set the state's mode: the mode's tool takes over at once.
    void modeChanged();
    // Esc: drops the tool, as the right button does; a paste in progress is cancelled instead,
    // and the tool before it takes over again.
    void escape();
    // A key pressed while the view or the window has the focus; true when the tool took it.
    bool keyPress(int key, Qt::KeyboardModifiers modifiers);
    // Paste: the block follows the pointer until a click puts it down.
    void startPaste(std::shared_ptr<const TLevelBlock> block);
    // Shows what the selection and the active tool draw over the level.
    void refreshOverlay();
    // The end of a command from outside the view (a menu item): the tool, the overlay and the
    // view follow what it did.
    void finishCommand() { finishEvent(); }
    // The keyboard modifiers of the pointer's event about to come.
    void setModifiers(Qt::KeyboardModifiers modifiers);

    // Ends what a tool has in progress (a stroke), so that it becomes a step of its own.
    void finishEdits();
    // Something besides the pointer changed what a tool shows (a scroll, a change of the level
    // or of a choice): the next movement reaches the tool whatever its position.
    void forgetPointer() { m_lastPosition.reset(); }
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
    // Whether the pointer's last position lies over the map's cells.
    bool pointerOnMap() const;
    // The tool's status text into the main window's hint.
    void showStatus(const TTool& tool);
    // The end of every handler: the overlay follows the tool, and the view what changed.
    void finishEvent();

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
    bool m_offMap = false;         // the pointer's last position lay beyond the map
    bool m_boxStale = false;       // the catalogue changed since the object box was filled
};
