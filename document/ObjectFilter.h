#pragma once

#include "LevelDocument.h"
#include "ParamSchema.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// What the object list's filter field asks for: terms separated by white space, all of which an
// object must meet. A term is a comparison of a field with a number (`type=20`, `param=0x10`,
// `x<0`, `y>=512`, with = != < <= > >=), `name=text` (the catalogue's name, whole, in any case),
// or a bare word: part of the catalogue's name in any case, or the type's number. A number is
// decimal or 0x hexadecimal; a hexadecimal one names the 32 bits themselves, so that
// `param=0xffffffff` finds the param -1. With a param schema, a field of it is compared too:
// `speed=3`, `speed>2`, `direction=up` (an enum's name), `flags=boss` (a flag set), `lit=true`;
// an object whose type has no such field does not meet the term.
class TObjectFilter
{
public:
    TObjectFilter() = default;
    // Never fails: a term it cannot read is left out and named in error().
    // schema, when given, must outlive the filter.
    static TObjectFilter parse(const QString& text, const TParamSchema* schema = nullptr);

    bool isEmpty() const { return m_terms.empty(); }
    // The first term that could not be read and why, or empty.
    const QString& error() const { return m_error; }
    // name: the catalogue's name for the object's type, as its bytes (empty when none).
    bool matches(const TLevelObject& object, const QByteArray& name) const;
    // Whether any term reads the catalogue's name, so that a caller can skip looking it up.
    bool readsName() const;

private:
    enum class Field { Type, Param, X, Y, Name, Word, Schema };
    enum class Op { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };
    struct Term
    {
        Field field = Field::Word;
        Op op = Op::Equal;
        std::int64_t number = 0;
        bool isNumber = false; // a bare word that is also a number matches the type
        QString text;
        QString schemaField; // Schema: the field's name
    };
    bool meetsSchemaTerm(const Term& term, const TLevelObject& object) const;
    static bool compare(std::int64_t value, Op op, std::int64_t number);

    std::vector<Term> m_terms;
    QString m_error;
    const TParamSchema* m_schema = nullptr;
};
