#pragma once

#include "BrushTool.h"

// The terrain brush (T, as in Tiled): paints the first tile of the class chosen in the Rules
// panel and applies the rules around what it paints while the stroke goes on; the stroke's end
// leaves its whole reach as Apply Rules would. Where no rule matches, the class's first tile
// stays. Without rules it paints nothing.
class TTerrainBrushTool : public TBrushTool
{
public:
    TTerrainBrushTool(TSurfaceContext& context, TLevelView& view) : TBrushTool(context, view) {}
    static constexpr TToolTraits traits{.mode = TEditMode(17),
                                        .name = "ToolTerrainBrush",
                                        .caption = QT_TRANSLATE_NOOP("TTool", "&Terrain Brush"),
                                        .key = Qt::Key_T,
                                        .icon = ":/ordelin/tools/terrain-brush.xpm",
                                        .cursor = Qt::CrossCursor};

    void press(const TPointerEvent& event) override;
    void click() override;
    void addOverlay(TOverlay& overlay) const override;
    QString statusText() const override;

protected:
    std::optional<std::uint8_t> fixedTile() const override;
    bool appliesRules() const override;
};
