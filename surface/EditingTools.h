#pragma once

#include <QString>
#include <Qt>
#include <cstdint>
#include <functional>

struct TLevelObject;
struct TSurfaceContext;
class TLevelView;

// The tools on the level view, the object box and the alignment items.
class TEditingTools
{
public:
    TEditingTools(TSurfaceContext& context, TLevelView& view);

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
    // Applies the ticked alignments to PreviewX and PreviewY.
    void SnapPreview();

    // The user's choice in the object box (connect to QComboBox::activated).
    void ObjectBoxChange();
    void AddObjectSpeedButtonClick();
    void DeleteObjectButtonClick();
    void RefillObjectBox();

    void VNoneClick();
    void VTopClick();
    void VBottomClick();
    void HNoneClick();
    void HLeftClick();
    void HRightClick();

    static QString putTileText(int x, int y, int tile);
    static QString putObjectText(int x, int y, std::int32_t type, std::int32_t param);
    static QString deleteObjectText(const TLevelObject& object);
    static QString searchTargetText();

private:
    bool cellInMap(int col, int row) const;
    void putCurrentTile();
    void outline(int x, int y, int width, int height);

    TSurfaceContext& m_context;
    TLevelView& m_view;
};
