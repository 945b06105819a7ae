#include "SelectionSummary.h"

#include "LevelDocument.h"
#include "Selection.h"

#include <bit>

TSelectionSummary::TSelectionSummary(const TLevelDocument& document, const TSelection& selection,
                                     QObject* parent)
    : QObject(parent), m_document(document), m_selection(selection)
{
    m_document.listen(this, [this](const TDocumentChange& change) { follow(change); });
    connect(&selection, &TSelection::changed, this, &TSelectionSummary::selectionChanged);
    recount();
}

std::uint32_t TSelectionSummary::sharedBits(TObjectField field) const
{
    if (m_count == 0)
        return 0;
    std::uint32_t bits = 0;
    const auto& ones = m_ones[std::size_t(field)];
    for (int bit = 0; bit < 32; ++bit)
        if (ones[std::size_t(bit)] == 0 || ones[std::size_t(bit)] == m_count)
            bits |= std::uint32_t(1) << bit;
    return bits;
}

std::uint32_t TSelectionSummary::sharedValue(TObjectField field) const
{
    if (m_count == 0)
        return 0;
    std::uint32_t value = 0;
    const auto& ones = m_ones[std::size_t(field)];
    for (int bit = 0; bit < 32; ++bit)
        if (ones[std::size_t(bit)] == m_count)
            value |= std::uint32_t(1) << bit;
    return value;
}

std::optional<std::int32_t> TSelectionSummary::common(TObjectField field) const
{
    if (m_count == 0 || sharedBits(field) != ~std::uint32_t(0))
        return std::nullopt;
    return std::int32_t(sharedValue(field));
}

void TSelectionSummary::count(const TLevelObject& object, int by)
{
    m_count += by;
    for (int field = 0; field < ObjectFieldCount; ++field) {
        auto& ones = m_ones[std::size_t(field)];
        // Only the set bits: a type or a position has a few, and 10,000 objects are counted at
        // each new choice.
        for (std::uint32_t value = std::uint32_t(FieldOf(object, TObjectField(field))); value;
             value &= value - 1)
            ones[std::size_t(std::countr_zero(value))] += by;
    }
}

void TSelectionSummary::recount()
{
    m_choice = m_selection.objectChoice();
    m_count = 0;
    m_ones = {};
    for (int index : m_selection.objects())
        if (index < m_document.ObjectListCount())
            count(m_document.ObjectAt(index), 1);
}

void TSelectionSummary::selectionChanged()
{
    // The same choice following the list as objects come and go: the removals are counted out
    // as they are reported.
    if (m_selection.objectChoice() == m_choice)
        return;
    recount();
    Q_EMIT changed();
}

void TSelectionSummary::follow(const TDocumentChange& change)
{
    using Kind = TDocumentChange::Kind;
    switch (change.kind) {
    case Kind::ObjectReplaced:
        if (m_selection.holdsObject(change.index)) {
            count(change.object, -1);
            count(m_document.ObjectAt(change.index), 1);
            Q_EMIT changed();
        }
        break;
    case Kind::ObjectRemoved:
        // The selection, made before any summary, has heard of it first: a selected object leaves
        // it one shorter.
        if (int(m_selection.objects().size()) < m_count) {
            count(change.object, -1);
            Q_EMIT changed();
        }
        break;
    case Kind::ObjectsRemoved:
        // Many at once: which of them were selected the selection no longer says, so count again.
        if (int(m_selection.objects().size()) != m_count) {
            recount();
            Q_EMIT changed();
        }
        break;
    case Kind::Catalogue:
    case Kind::Reset:
        Q_EMIT changed();
        break;
    default:
        break;
    }
}
