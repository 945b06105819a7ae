#pragma once

#include "EditCommands.h"

#include <cstdint>
#include <utility>
#include <vector>

// The four fields of a placed object that the Properties panel edits.
enum class TObjectField { Type, Param, X, Y };
inline constexpr int ObjectFieldCount = 4;

std::int32_t FieldOf(const TLevelObject& object, TObjectField field);
void SetFieldOf(TLevelObject& object, TObjectField field, std::int32_t value);

// One field of several objects set at once, as one step: the bits of mask take value's, the
// others keep each object's own, so that a byte of the parameter changes alone. Undone, each
// object gets its own value back.
class TChangeObjectsCommand : public TEditCommand
{
public:
    // objects: indices into the list; the value of each as it stands is what undo restores.
    TChangeObjectsCommand(TLevelDocument& document, const std::vector<int>& objects,
                          TObjectField field, std::uint32_t mask, std::int32_t value);
    bool changesNothing() const override { return m_before.empty(); }
    // How many objects the edit changes.
    int changedCount() const { return int(m_before.size()); }

private:
    void apply(bool forward) override;
    TLevelDocument& m_document;
    TObjectField m_field;
    std::uint32_t m_mask;
    std::uint32_t m_value;
    // Each object the edit changes: its index and the field's value before.
    std::vector<std::pair<int, std::int32_t>> m_before;
};
