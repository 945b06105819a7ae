/*
 * Reads and writes one of four fields of a level object, and builds a one-step edit of that field
 * over several objects. The constructor records, for each listed object whose masked bits differ
 * from the target, its index and whole field value; apply then writes either the merged value or
 * the recorded one back through the document.
 */
#include "ChangeObjectsCommand.h"

std::int32_t FieldOf(const TLevelObject& object, TObjectField field)
{
    switch (field) {
    case TObjectField::Type:
        return object.Type;
    case TObjectField::Param:
        return object.Param;
    case TObjectField::X:
        return object.X;
    case TObjectField::Y:
        return object.Y;
    }
    // Reached only for a value outside the four enumerators: it reads as 0.
    return 0;
}

void SetFieldOf(TLevelObject& object, TObjectField field, std::int32_t value)
{
    switch (field) {
    case TObjectField::Type:
        object.Type = value;
        break;
    case TObjectField::Param:
        object.Param = value;
        break;
    case TObjectField::X:
        object.X = value;
        break;
    case TObjectField::Y:
        object.Y = value;
        break;
    }
}

// value is masked once here, so the comparison and the merge both see only the bits of mask: with
// mask 0xFF00 and value 0x1234, m_value is 0x1200, and an object whose parameter was 0x56AB gets
// (0x56AB & ~0xFF00) | 0x1200 = 0x12AB.
TChangeObjectsCommand::TChangeObjectsCommand(TLevelDocument& document,
                                             const std::vector<int>& objects, TObjectField field,
                                             std::uint32_t mask, std::int32_t value)
    : TEditCommand(TStep::ObjectProperties), m_document(document), m_field(field), m_mask(mask),
      m_value(std::uint32_t(value) & mask)
{
    for (int index : objects) {
        // An index outside the list is skipped and takes no part in the step.
        if (index < 0 || index >= document.ObjectListCount())
            continue;
        const std::int32_t before = FieldOf(document.ObjectAt(index), field);
        // An object whose masked bits already match is not recorded, so an edit that matches every
        // object has nothing recorded and changesNothing() is true.
        if (((std::uint32_t(before) & mask) != m_value))
            m_before.emplace_back(index, before);
    }
}

void TChangeObjectsCommand::apply(bool forward)
{
    for (const auto& [index, before] : m_before) {
        // The object is read as a whole, one field changed, and the whole object replaced.
        TLevelObject object = m_document.ObjectAt(index);
        SetFieldOf(object, m_field,
                   forward ? std::int32_t((std::uint32_t(before) & ~m_mask) | m_value) : before);
        m_document.ReplaceObject(index, object);
    }
}
