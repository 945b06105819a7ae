#pragma once

#include "LevelDocument.h"
#include "ParamSchema.h"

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

// A field of the parameter schema set to a value in the objects of a type: value as the field's
// decode() gives it (for flags the bits in place).
struct TFieldSetting
{
    std::int32_t type = 0;
    QString field;
    std::int64_t value = 0;

    friend bool operator==(const TFieldSetting&, const TFieldSetting&) = default;
};

// A field's value as a user writes it: a number (decimal or 0x), an enum's name, flags' names
// joined by | (- for none), true or false; nothing for text the field cannot hold.
std::optional<std::int64_t> ParseFieldValue(const TParamField& field, const QString& text);

// Each object of the choice that the table or the settings change, with what it becomes, in list
// order. Both act on the object as it stood: a setting is for the objects of its type before the
// table's; a setting whose field the schema does not give that type does nothing. The object's
// other fields stay.
std::vector<std::pair<int, TLevelObject>>
ObjectsThroughTable(const TLevelDocument& document, const TTypeTable& table,
                    const TObjectChoice& choice = std::nullopt,
                    const std::vector<TFieldSetting>& settings = {});
// Makes those changes; how many objects changed.
int ReplaceObjectTypes(TLevelDocument& document, const TTypeTable& table,
                       const TObjectChoice& choice = std::nullopt,
                       const std::vector<TFieldSetting>& settings = {});
