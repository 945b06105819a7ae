#pragma once

#include <QImage>

// The tool bar's pictures, drawn in code. In each the bottom-left pixel holds the colour that
// the button draws transparent.
enum class ToolbarPicture {
    BlankPage,
    PageWithLines,
    SaveToDiskette,
    Go,
    Add,
    Del,
    AlignMiddle,
    AlignTop,
    AlignBottom,
    AlignLeft,
    AlignRight,
    SmilingFace,
    BlueGrid,
};

QImage toolbarPicture(ToolbarPicture picture);
