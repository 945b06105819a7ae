#pragma once

struct TEditorState;
class PaintBox;
class QAction;
class QComboBox;
class QScrollBar;

// The main window's controls the editing surface draws into and reads. The main window creates
// them, connects their events to TLevelEditor's handlers and keeps them alive as long as it.
struct TEditorControls
{
    PaintBox* paintBox = nullptr;          // PaintBox: the level view
    QScrollBar* bottomScrollBar = nullptr; // BottomScrollBar
    QScrollBar* rightScrollBar = nullptr;  // RightScrollBar
    PaintBox* itemBox = nullptr;           // ItemBox: the tile palette
    QScrollBar* itemScrollBar = nullptr;   // ItemScrollBar
    QComboBox* objectBox = nullptr;        // ObjectBox
    // Checkable menu items that mirror the view's settings in the editor state; any may be
    // missing.
    QAction* viewLevelObject = nullptr;
    QAction* viewGrid = nullptr;
    QAction* vNone = nullptr;
    QAction* vTop = nullptr;
    QAction* vBottom = nullptr;
    QAction* hNone = nullptr;
    QAction* hLeft = nullptr;
    QAction* hRight = nullptr;
};

// Ticks the menu items as the editor state's view settings say.
void mirrorViewSettings(const TEditorControls& controls, const TEditorState& state);
