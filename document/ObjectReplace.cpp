/*
 * Turns a text table of object types into a look-up and applies it to a level's objects. parse
 * feeds each pair that ParseReplacePairs reads, bounded to 32 bits, to add. add keeps two vectors:
 * m_pairs in the order given, which text writes back, and m_sorted by from, which operator[]
 * binary-searches. ObjectsThroughTable maps every chosen object's type exactly once, reading only
 * the unchanged document, and ReplaceObjectTypes then writes the results; so A -> B beside B -> A
 * swaps the two types instead of chaining them.
 */
#include "ObjectReplace.h"

#include "TileReplace.h"

#include <algorithm>
#include <limits>

TTypeTable TTypeTable::parse(const QByteArray& text)
{
    TTypeTable table;
    // The int32 bounds make the narrowing casts exact; add's false for a from seen before is
    // ignored here.
    for (const auto& [from, to] : ParseReplacePairs(text, std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max()))
        table.add(std::int32_t(from), std::int32_t(to));
    return table;
}

QByteArray TTypeTable::text() const
{
    std::vector<std::pair<std::int64_t, std::int64_t>> pairs(m_pairs.begin(), m_pairs.end());
    return ReplacePairsText(pairs);
}

bool TTypeTable::add(std::int32_t from, std::int32_t to)
{
    // Only first is compared, so the probe's 0 never matters; at is where from would go to keep
    // m_sorted ordered.
    const auto at =
        std::lower_bound(m_sorted.begin(), m_sorted.end(), Pair{from, 0},
                         [](const Pair& a, const Pair& b) { return a.first < b.first; });
    if (at != m_sorted.end() && at->first == from)
        return false;
    m_sorted.insert(at, {from, to});
    m_pairs.emplace_back(from, to);
    return true;
}

std::int32_t TTypeTable::operator[](std::int32_t from) const
{
    const auto at =
        std::lower_bound(m_sorted.begin(), m_sorted.end(), Pair{from, 0},
                         [](const Pair& a, const Pair& b) { return a.first < b.first; });
    // A type without a pair maps to itself: with {5 -> 7}, [5] is 7 and [6] is 6.
    return at != m_sorted.end() && at->first == from ? at->second : from;
}

std::vector<std::pair<int, TLevelObject>> ObjectsThroughTable(const TLevelDocument& document,
                                                              const TTypeTable& table,
                                                              const TObjectChoice& choice)
{
    std::vector<std::pair<int, TLevelObject>> changes;
    const auto consider = [&](int index) {
        TLevelObject object = document.ObjectAt(index);
        const std::int32_t type = table[object.Type];
        // Objects the table leaves as they are are not recorded, so the count returned later is
        // only of real changes.
        if (type == object.Type)
            return;
        object.Type = type;
        changes.emplace_back(index, object);
    };
    if (choice) {
        // An index outside the list is skipped.
        for (int index : *choice)
            if (index >= 0 && index < document.ObjectListCount())
                consider(index);
    } else {
        for (int index = 0; index < document.ObjectListCount(); ++index)
            consider(index);
    }
    return changes;
}

int ReplaceObjectTypes(TLevelDocument& document, const TTypeTable& table,
                       const TObjectChoice& choice)
{
    // Every change is worked out before the first is written.
    const auto changes = ObjectsThroughTable(document, table, choice);
    for (const auto& [index, object] : changes)
        document.ReplaceObject(index, object);
    return int(changes.size());
}
