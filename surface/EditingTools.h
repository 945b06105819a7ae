#pragma once

#include <QPoint>
#include <QString>
#include <Qt>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct TLevelObject;
struct TSurfaceContext;
class TBrushTool;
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
    bool objectBoxIsCurrent() const;

    void VNoneClick();
    void VTopClick();
    void VBottomClick();
    void HNoneClick();
    void HLeftClick();
    void HRightClick();

    // Ends what a tool has in progress (a stroke), so that it becomes a step of its own.
    void finishEdits();
    // Something besides the pointer changed what a tool shows (a scroll, a change of the level
    // or of a choice): the next movement reaches the tool whatever its position.
    void forgetPointer() { m_lastPosition.reset(); }

    static QString putTileText(int x, int y, int tile);
    static QString putObjectText(int x, int y, std::int32_t type, std::int32_t param);
    static QString deleteObjectText(const TLevelObject& object);
    static QString searchTargetText();

private:
    // The tool of the state's mode; a change of mode since the last call lets the old one go.
    TTool& activeTool();
    TTool& toolFor(int mode);

    TSurfaceContext& m_context;
    TLevelView& m_view;
    std::unique_ptr<TTool> m_none;
    std::unique_ptr<TBrushTool> m_brush;
    std::unique_ptr<TTool> m_putObject;
    std::unique_ptr<TTool> m_deleteObject;
    int m_activeMode = -1;
    TTool* m_pressed = nullptr; // the tool that received the left press being held
    std::optional<QPoint> m_lastPosition;
    std::uint64_t m_boxGeneration = 0; // the catalogue's, when the object box was filled
};
