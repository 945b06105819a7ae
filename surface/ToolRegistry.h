#pragma once

#include "Tool.h"

#include <memory>
#include <vector>

class TLevelView;
struct TSurfaceContext;

// A tool as the registry holds it: what it tells of itself, and how to make one.
struct TToolEntry
{
    const TToolTraits& traits;
    std::unique_ptr<TTool> (*create)(TSurfaceContext& context, TLevelView& view);
};

// Every tool of the level view, those of the Tools menu in its order.
const std::vector<TToolEntry>& RegisteredTools();
// The traits of the mode's tool; nullptr for a mode no tool claims (emIdle: the tool dropped).
const TToolTraits* ToolTraitsOf(int mode);

// The tools that paint with the current tile: the eyedropper hands back to one of them.
bool isTileMode(int mode);
// The tools that do one thing and hand back to the tool used before them.
bool isOneShot(int mode);
