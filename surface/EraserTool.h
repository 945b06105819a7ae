#pragma once

#include "BrushTool.h"

// The eraser: a brush that paints tile 0, in strokes and Shift+click lines as the brush does,
// each stroke one step of the history.
class TEraserTool : public TBrushTool
{
public:
    TEraserTool(TSurfaceContext& context, TLevelView& view) : TBrushTool(context, view, 0) {}
    static constexpr TToolTraits traits{.mode = TEditMode(12),
                                        .name = "ToolEraser",
                                        .caption = QT_TRANSLATE_NOOP("TTool", "Er&aser"),
                                        .key = Qt::Key_E,
                                        .icon = ":/ordelin/tools/eraser.xpm",
                                        .cursor = Qt::CrossCursor};

    QString statusText() const override;
};
