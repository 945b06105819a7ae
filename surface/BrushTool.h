#pragma once

#include "Stamp.h"
#include "TileTools.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Put-tile mode: a click or a drag with the left button writes the current tile into the cells
// under the pointer, and into every cell on the straight line between two successive pointer
// positions, so that a fast drag leaves no gap; Shift+click paints the line from the cell
// painted last. One stroke, from press to release, is one step of the history: each piece of it
// is pushed as it is painted, and joins the stroke's step.
class TRulesStroke;

// With rules applied while painting, each piece of a stroke has the rules applied around it, and
// the stroke's end decides its whole reach again (see TRulesStroke).
class TBrushTool : public TTileTool
{
public:
    TBrushTool(TSurfaceContext& context, TLevelView& view);
    ~TBrushTool() override;
    static constexpr TToolTraits traits{.mode = emPutTile,
                                        .name = "ToolBrush",
                                        .caption = QT_TRANSLATE_NOOP("TTool", "&Brush"),
                                        .key = Qt::Key_B,
                                        .icon = ":/ordelin/tools/brush.xpm",
                                        .tileTool = true,
                                        .cursor = Qt::CrossCursor};

    void moved() override;
    void press(const TPointerEvent& event) override;
    void release() override;
    void click() override;
    QString statusText() const override;
    // What a click would paint, translucent at the cell under the pointer, framed; random mode
    // frames the stamp's cells alone. Nothing while a stroke paints.
    void addOverlay(TOverlay& overlay) const override;
    void leave() override;

    void finishEdit() override { endStroke(); }

    // Ends a stroke in progress: what it wrote becomes a step.
    void endStroke();

protected:
    // A brush that always paints this tile, whatever is current; Alt+click picks nothing then.
    TBrushTool(TSurfaceContext& context, TLevelView& view, std::uint8_t tile);
    // The tile painted whatever is current, if any.
    virtual std::optional<std::uint8_t> fixedTile() const { return m_fixedTile; }
    // Whether the rules are applied as the stroke paints.
    virtual bool appliesRules() const;

private:
    // Paints the cells of the line from..to; from itself only when asked.
    void paintLine(QPoint from, QPoint to, bool withFrom);
    // The cells with their tiles that the stamp (or random mode) lays along the line.
    std::vector<TStampCell> stampLine(const std::vector<QPoint>& line, bool withFrom);
    // Pushes one piece of the stroke.
    void pushPiece(const std::vector<QPoint>& cells, std::uint8_t tile);

    bool m_stroking = false;
    std::uint32_t m_stroke = 0;   // the stroke that tried to write, even outside the map; 0: none
    bool m_pushing = false;       // a piece of the stroke is being pushed
    std::optional<QPoint> m_last; // the cell painted last, by this stroke or an earlier one
    std::optional<std::uint8_t> m_fixedTile;
    std::optional<QPoint> m_placed;    // where the stroke laid its stamp last
    std::optional<QPoint> m_pressedAt; // the cell the last press painted, until a click
    TTilePreview m_preview;
    std::unique_ptr<TRulesStroke> m_rules; // while a stroke applies rules
};

// The cells of the straight line from..to, both included, in order: each next to the one before
// it, also diagonally.
std::vector<QPoint> LineCells(QPoint from, QPoint to);
