#pragma once

#include "ChangeObjectsCommand.h"

#include <QObject>
#include <array>
#include <cstdint>
#include <optional>

class TLevelDocument;
class TSelection;
struct TDocumentChange;

// What the selected objects have in common, field by field, for the Properties panel: for each
// bit of each field, how many selected objects have it set. A bit that none or all have is shared,
// and a part of a field (a byte of the parameter) shows one value when all its bits are shared.
// A change report of one object costs a search of the selection and 128 counts, whatever the
// selection's size; only a new choice of objects counts them all again. No object is copied.
class TSelectionSummary : public QObject
{
    Q_OBJECT
public:
    TSelectionSummary(const TLevelDocument& document, const TSelection& selection,
                      QObject* parent = nullptr);

    // The selected objects it summarises.
    int count() const { return m_count; }
    // The bits of the field that every selected object has alike (none when nothing is selected),
    // and their values.
    std::uint32_t sharedBits(TObjectField field) const;
    std::uint32_t sharedValue(TObjectField field) const;
    // The field's value when every selected object has the same.
    std::optional<std::int32_t> common(TObjectField field) const;

Q_SIGNALS:
    // What it summarises may differ: other objects, other values, other catalogue names.
    void changed();

private:
    void follow(const TDocumentChange& change);
    void selectionChanged();
    void recount();
    void count(const TLevelObject& object, int by);

    const TLevelDocument& m_document;
    const TSelection& m_selection;
    int m_count = 0;
    std::uint64_t m_choice = 0;
    // Per field, per bit: the selected objects that have it set.
    std::array<std::array<int, 32>, ObjectFieldCount> m_ones = {};
};
