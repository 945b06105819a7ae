#pragma once

#include "AutoTileRules.h"

#include <QRect>
#include <array>
#include <cstdint>
#include <vector>

// The rules compiled for passes over the map. Each pattern token is a set of the 256 tiles and
// a flag for "outside the map"; each tile value lists the rules whose middle token can match it,
// in file order, so that a cell tries only the rules that may apply. A pass reads the map as it
// was before the pass (from a copy of the region and its margin), so that its result does not
// depend on the order of the cells. The pick among a rule's tiles and its chance come from a
// fixed hash of the cell's position and the rule's number: the same rules on the same level give
// the same bytes every time.
class TAutoTiler
{
public:
    TAutoTiler() = default;
    // Throws EReadError for an unknown class or a token that is none, naming fileName, the rule
    // and the place.
    TAutoTiler(const TAutoTileRuleSet& rules, const QString& fileName);

    bool isEmpty() const { return m_rules.empty(); }
    // How far from a cell the largest enabled pattern reads: 0 to 3.
    int reach() const { return m_reach; }
    // Whether some rule's middle token names a class that covers tile.
    bool covers(std::uint8_t tile) const { return m_covered[tile] != 0; }

    struct TCounts
    {
        int changed = 0;
        int unmatched = 0;
    };
    // The tiles the rules give the cells of region (within the map), from map (the
    // 1024 x 1024 cells, row-major). out takes region's width() * height() tiles row by row: the
    // rule's tile, or the cell's own where no rule matches. mask, when given, names the cells of
    // region to decide (one byte each, row by row, non-zero: decide); the others keep their
    // tile. unmatched, when given, takes 1 for each cell that a middle class covers and no rule
    // matches, 0 for the others.
    TCounts run(const std::uint8_t* map, const QRect& region, std::uint8_t* out,
                const std::uint8_t* mask = nullptr, std::uint8_t* unmatched = nullptr) const;

    // The fixed hash of the picks and chances.
    static std::uint64_t hash(int x, int y, int rule, std::uint64_t salt);

private:
    static constexpr int Outside = 256;
    struct TCheck
    {
        int dx;
        int dy;
        int set; // index into m_sets
    };
    struct TRule
    {
        std::vector<TCheck> checks;    // the tokens other than the middle one and "anything"
        std::vector<double> cumulated; // the weights added up
        std::vector<std::uint8_t> tiles;
        std::uint64_t chanceBelow; // a match counts when the chance hash is below it
        bool always;
        int number; // the rule's index in the file
    };

    int setFor(const std::array<std::uint8_t, 257>& members);

    std::vector<std::array<std::uint8_t, 257>> m_sets; // 1 where the set holds the value
    std::vector<TRule> m_rules;
    std::array<std::vector<int>, 256> m_candidates; // per tile: indices into m_rules
    std::array<std::uint8_t, 256> m_covered{};
    int m_reach = 0;
};

// Where a rules file was refused or read, for the editor: the rules in force and their file.
struct TAutoTileState
{
    QString fileName;    // the rules file of the current tile bitmap
    bool loaded = false; // read and in force
    QString refusal;     // why it was not, when it exists and was refused
    TAutoTileRuleSet rules;
    TAutoTiler tiler;
};
