#pragma once

#include "LevelDocument.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// What the object list's filter field asks for: terms separated by white space, all of which an
// object must meet. A term is a comparison of a field with a number (`type=20`, `param=0x10`,
// `x<0`, `y>=512`, with = != < <= > >=), `name=text` (the catalogue's name, whole, in any case),
// or a bare word: part of the catalogue's name in any case, or the type's number. A number is
// decimal or 0x hexadecimal; a hexadecimal one names the 32 bits themselves, so that
// `param=0xffffffff` finds the param -1.
class TObjectFilter
{
public:
    TObjectFilter() = default;
    // Never fails: a term it cannot read is left out and named in error().
    static TObjectFilter parse(const QString& text);

    bool isEmpty() const { return m_terms.empty(); }
    // The first term that could not be read and why, or empty.
    const QString& error() const { return m_error; }
    // name: the catalogue's name for the object's type, as its bytes (empty when none).
    bool matches(const TLevelObject& object, const QByteArray& name) const;
    // Whether any term reads the catalogue's name, so that a caller can skip looking it up.
    bool readsName() const;

private:
    enum class Field { Type, Param, X, Y, Name, Word };
    enum class Op { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };
    struct Term
    {
        Field field = Field::Word;
        Op op = Op::Equal;
        std::int64_t number = 0;
        bool isNumber = false; // a bare word that is also a number matches the type
        QString text;
    };

    std::vector<Term> m_terms;
    QString m_error;
};
