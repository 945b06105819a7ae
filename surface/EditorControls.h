#pragma once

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
    // Checkable menu items; their ticks are the only record of these settings.
    QAction* viewLevelObject = nullptr;
    QAction* viewGrid = nullptr;
    QAction* vNone = nullptr;
    QAction* vTop = nullptr;
    QAction* vBottom = nullptr;
    QAction* hNone = nullptr;
    QAction* hLeft = nullptr;
    QAction* hRight = nullptr;
};
