#pragma once

#include "LevelDocument.h"

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Object types replaced through one table, all at once (A -> B with B -> A swaps them). Its text
// is that of a tile table (see ParseReplacePairs), with types of 32 bits.
class TTypeTable
{
public:
    using Pair = std::pair<std::int32_t, std::int32_t>;

    // Throws ETableError naming the line.
    static TTypeTable parse(const QByteArray& text);
    QByteArray text() const;
    // False (and nothing changes) when from has a pair already.
    bool add(std::int32_t from, std::int32_t to);
    const std::vector<Pair>& pairs() const { return m_pairs; }
    // The type an object of type from takes.
    std::int32_t operator[](std::int32_t from) const;
    bool changes(std::int32_t type) const { return (*this)[type] != type; }

private:
    std::vector<Pair> m_pairs;  // as given
    std::vector<Pair> m_sorted; // by from, for the look-up
};

// The objects an edit of many may change: every one in the list, or those named (indices,
// ascending), as the Objects panel's filter leaves them.
using TObjectChoice = std::optional<std::vector<int>>;

// Each object of the choice that the table changes, with what it becomes, in list order.
// The object's other fields stay; a field of the parameter set to a value is another such
// change of an object, and would be worked out here beside the type's.
std::vector<std::pair<int, TLevelObject>>
ObjectsThroughTable(const TLevelDocument& document, const TTypeTable& table,
                    const TObjectChoice& choice = std::nullopt);
// Makes those changes; how many objects changed.
int ReplaceObjectTypes(TLevelDocument& document, const TTypeTable& table,
                       const TObjectChoice& choice = std::nullopt);
