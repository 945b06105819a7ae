#pragma once

#include <QtGlobal>
#include <cstdint>

// Division of non-negative numbers below 2^32 by one divisor many times over: a multiplication
// by its reciprocal, at most one too high and then mended, costs a fraction of a division.
class TDivider
{
public:
    explicit TDivider(std::uint32_t divisor = 1)
        : m_divisor(divisor), m_reciprocal((std::uint64_t(1) << 32) / divisor + 1)
    {
    }
    std::uint32_t divisor() const { return m_divisor; }
    std::uint32_t operator()(std::uint32_t n) const
    {
        std::uint64_t q = (std::uint64_t(n) * m_reciprocal) >> 32;
        if (q * m_divisor > n)
            --q;
        return std::uint32_t(q);
    }

private:
    std::uint32_t m_divisor;
    std::uint64_t m_reciprocal;
};
