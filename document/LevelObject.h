#pragma once

#include <cstdint>

// One placed object; X and Y are level pixels of its top-left corner.
struct TLevelObject
{
    std::int32_t Type = 0;
    std::int32_t Param = 0;
    std::int32_t X = 0;
    std::int32_t Y = 0;

    friend bool operator==(const TLevelObject&, const TLevelObject&) = default;
};

static_assert(sizeof(TLevelObject) == 16);
