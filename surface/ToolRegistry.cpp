/*
 * Builds the level view's table of tools once, on the first call of RegisteredTools, and answers
 * questions about a mode from it. Each entry pairs a tool class's static traits with a function
 * that makes that tool for a context and a view. The table is checked before it is kept: no two
 * entries may share a mode, and one entry must have mode emNone. ToolTraitsOf searches the table
 * in order, and isTileMode and isOneShot read one flag of what it finds, giving false for a mode
 * no tool claims.
 */
#include "ToolRegistry.h"

#include "BrushTool.h"
#include "EraserTool.h"
#include "MoveObjectsTool.h"
#include "ObjectTools.h"
#include "SelectionTools.h"
#include "TerrainBrushTool.h"
#include "TileTools.h"

#include <algorithm>
#include <stdexcept>

namespace {

template <class Tool> TToolEntry registration()
{
    // The lambda captures nothing, so it converts to the plain function pointer that
    // TToolEntry::create holds.
    return {Tool::traits, [](TSurfaceContext& context, TLevelView& view) -> std::unique_ptr<TTool> {
                return std::make_unique<Tool>(context, view);
            }};
}

std::vector<TToolEntry> registeredTools()
{
    std::vector<TToolEntry> tools{
        registration<TNoTool>(),
        registration<TBrushTool>(),
        registration<TRectangleFillTool>(),
        registration<TFloodFillTool>(),
        registration<TEyedropperTool>(),
        registration<TRectangleSelectTool>(),
        registration<TMoveObjectsTool>(),
        registration<TEraserTool>(),
        registration<TPutObjectTool>(),
        registration<TDeleteObjectTool>(),
        registration<TPasteTool>(),
        registration<TTerrainBrushTool>(),
    };
    // Compares each entry only with those before it, so every pair is checked once and a repeated
    // mode throws.
    for (auto tool = tools.begin(); tool != tools.end(); ++tool)
        for (auto other = tools.begin(); other != tool; ++other)
            if (other->traits.mode == tool->traits.mode)
                throw std::logic_error("two tools of one mode");
    // The modes that no tool claims fall back to this one.
    if (std::none_of(tools.begin(), tools.end(),
                     [](const TToolEntry& tool) { return tool.traits.mode == emNone; }))
        throw std::logic_error("no tool of mode emNone");
    return tools;
}

} // namespace

const std::vector<TToolEntry>& RegisteredTools()
{
    // The function-local static is built by the first call; if a check throws, it stays unbuilt
    // and the next call builds and checks again.
    static const std::vector<TToolEntry> tools = registeredTools();
    return tools;
}

const TToolTraits* ToolTraitsOf(int mode)
{
    for (const TToolEntry& tool : RegisteredTools())
        if (tool.traits.mode == mode)
            return &tool.traits;
    return nullptr;
}

bool isTileMode(int mode)
{
    const TToolTraits* traits = ToolTraitsOf(mode);
    return traits && traits->tileTool;
}

bool isOneShot(int mode)
{
    const TToolTraits* traits = ToolTraitsOf(mode);
    return traits && traits->oneShot;
}
