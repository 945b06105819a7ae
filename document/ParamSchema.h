#pragma once

#include "Error.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

// The meaning of the bits of a placed object's param, per object type, as a catalogue's
// `.params.json` file gives it. Each field is an inclusive range of the 32 bits (0 the lowest).
struct TParamField
{
    enum class Kind { Int, Enum, Flags, Bool };
    // A name with the number it stands for: an enum's value (counted within the field) or a
    // flag's bit (numbered as in the param).
    struct Name
    {
        QString name;
        std::int64_t number = 0;
    };

    QString name;
    Kind kind = Kind::Int;
    int low = 0;  // lowest bit
    int high = 0; // highest bit, low..31
    bool isSigned = false;
    std::optional<std::int64_t> min;
    std::optional<std::int64_t> max;
    std::vector<Name> names; // an enum's values or the flags, by number

    // The bits of the range, and those the field covers (a flags field only its named bits).
    std::uint32_t rangeMask() const;
    std::uint32_t mask() const;
    // The field's bits as a number: sign-extended for a signed int, the bits of the range
    // shifted down otherwise; for flags the param's bits in place, masked to the named ones.
    std::int64_t decode(std::int32_t param) const;
    // The param with the field's bits set from value (as decode gives it), the others kept.
    std::int32_t encode(std::int32_t param, std::int64_t value) const;
    // The name standing for number, or nullptr.
    const Name* nameOf(std::int64_t number) const;
    const Name* findName(const QString& name) const;
    // The smallest and largest value the bits hold (min and max left aside).
    std::int64_t lowest() const;
    std::int64_t highest() const;
    // The decoded field as a user reads it: "3", "up", "hidden|boss", "true".
    QString valueText(std::int32_t param) const;
};

struct TParamTypeSchema
{
    std::vector<TParamField> fields;
    std::uint32_t covered = 0; // every field's mask together

    const TParamField* field(const QString& name) const;
};

// A schema file that cannot be taken: its message names the file and the place in it.
class EParamSchemaError : public EReadError
{
public:
    using EReadError::EReadError;
};

class TParamSchema
{
public:
    // The schema file beside a catalogue file: "objects.lbj" -> "objects.lbj.params.json".
    static QString fileNameFor(const QString& catalogueFileName);

    // Parses the file's text; fileName only names it in a refusal. Throws EParamSchemaError for
    // text that is no JSON, a field that is not as the format says, or fields of one type whose
    // bits overlap.
    static TParamSchema parse(const QByteArray& text, const QString& fileName);
    // The schema beside the catalogue: none (empty) when there is no such file; throws
    // EParamSchemaError as parse does, or for a file that is there but cannot be read.
    static TParamSchema loadFor(const QString& catalogueFileName);

    bool isEmpty() const { return m_types.empty(); }
    int typeCount() const { return int(m_types.size()); }
    // The fields of a type, or nullptr when the schema says nothing of it.
    const TParamTypeSchema* forType(std::int32_t type) const;

private:
    std::unordered_map<std::int32_t, TParamTypeSchema> m_types;
};
