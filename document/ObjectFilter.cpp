/*
 * Parses a query typed as whitespace-separated words into terms and tests level objects against
 * them; an object matches only when every term holds. A word with a comparison tests type, param,
 * x, y, name, or a field the parameter schema knows for the object's type. Any other word is
 * tested against the type number and the object's name. A word that cannot be read is dropped and
 * only the first such fault is kept as the error, so the remaining terms still filter.
 */
#include "ObjectFilter.h"

#include <QRegularExpression>
#include <optional>

namespace {
std::optional<std::int64_t> readNumber(const QString& text)
{
    bool ok = false;
    // A hex number is read as 32 bits and taken as signed, so "0xffffffff" gives -1 and a value
    // over 32 bits is refused.
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const qulonglong bits = text.mid(2).toULongLong(&ok, 16);
        if (!ok || bits > 0xffffffffULL)
            return std::nullopt;
        return std::int64_t(std::int32_t(std::uint32_t(bits)));
    }
    const qlonglong value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

QString nameText(const QByteArray& name)
{
    return QString::fromUtf8(name);
}
} // namespace

TObjectFilter TObjectFilter::parse(const QString& text, const TParamSchema* schema)
{
    // The field part is lazy and two-character operators come first, so "param>=3" splits into
    // param, >= and 3 rather than reading the = as part of the value.
    static const QRegularExpression comparison(
        QStringLiteral("^([A-Za-z_][A-Za-z0-9_.-]*?)(!=|<=|>=|==|=|<|>)(.*)$"));
    TObjectFilter filter;
    filter.m_schema = schema;
    const QStringList words =
        text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        const QRegularExpressionMatch match = comparison.match(word);
        if (!match.hasMatch()) {
            Term term;
            term.text = word;
            if (const auto number = readNumber(word)) {
                term.number = *number;
                term.isNumber = true;
            }
            filter.m_terms.push_back(term);
            continue;
        }
        // Built-in field names match in any case and take precedence over a schema field of the
        // same name; a schema field keeps its case as typed.
        const QString field = match.captured(1).toLower();
        const QString op = match.captured(2);
        const QString value = match.captured(3);
        Term term;
        if (field == QLatin1String("type"))
            term.field = Field::Type;
        else if (field == QLatin1String("param"))
            term.field = Field::Param;
        else if (field == QLatin1String("x"))
            term.field = Field::X;
        else if (field == QLatin1String("y"))
            term.field = Field::Y;
        else if (field == QLatin1String("name"))
            term.field = Field::Name;
        else if (schema && schema->hasField(match.captured(1))) {
            term.field = Field::Schema;
            term.schemaField = match.captured(1);
        } else {
            if (filter.m_error.isEmpty())
                filter.m_error = QStringLiteral("No field %1 in %2").arg(match.captured(1), word);
            continue;
        }
        if (op == QLatin1String("=") || op == QLatin1String("=="))
            term.op = Op::Equal;
        else if (op == QLatin1String("!="))
            term.op = Op::NotEqual;
        else if (op == QLatin1String("<"))
            term.op = Op::Less;
        else if (op == QLatin1String("<="))
            term.op = Op::LessOrEqual;
        else if (op == QLatin1String(">"))
            term.op = Op::Greater;
        else
            term.op = Op::GreaterOrEqual;
        if (term.field == Field::Name) {
            if (term.op != Op::Equal && term.op != Op::NotEqual) {
                if (filter.m_error.isEmpty())
                    filter.m_error =
                        QStringLiteral("A name is compared with = or != only: %1").arg(word);
                continue;
            }
            term.text = value;
        } else if (term.field == Field::Schema) {
            // A number, or a name the field gives it: the type's field decides at the match.
            term.text = value;
            // A schema value that reads as a number compares numerically with any operator;
            // otherwise it is a name and allows only = or !=.
            if (const auto number = readNumber(value)) {
                term.number = *number;
                term.isNumber = true;
            } else if (term.op != Op::Equal && term.op != Op::NotEqual) {
                if (filter.m_error.isEmpty())
                    filter.m_error =
                        QStringLiteral("A name is compared with = or != only: %1").arg(word);
                continue;
            }
        } else {
            const auto number = readNumber(value);
            if (!number) {
                if (filter.m_error.isEmpty())
                    filter.m_error = QStringLiteral("Not a number: %1").arg(word);
                continue;
            }
            term.number = *number;
        }
        filter.m_terms.push_back(term);
    }
    return filter;
}

// True when a name or bare-word term exists, the terms for which matches reads the name.
bool TObjectFilter::readsName() const
{
    for (const Term& term : m_terms)
        if (term.field == Field::Name || term.field == Field::Word)
            return true;
    return false;
}

bool TObjectFilter::matches(const TLevelObject& object, const QByteArray& name) const
{
    QString decoded;
    bool haveName = false;
    // The name is decoded from UTF-8 only when a term first needs it, and at most once per call.
    const auto objectName = [&]() -> const QString& {
        if (!haveName) {
            decoded = nameText(name);
            haveName = true;
        }
        return decoded;
    };
    for (const Term& term : m_terms) {
        std::int64_t value = 0;
        switch (term.field) {
        case Field::Word:
            // A number word matches by type, and any word matches when the name contains it in any
            // case: the word 12 matches type 12 and also a name such as "Door12".
            if ((term.isNumber && object.Type == term.number) ||
                objectName().contains(term.text, Qt::CaseInsensitive))
                continue;
            return false;
        case Field::Name: {
            const bool same = objectName().compare(term.text, Qt::CaseInsensitive) == 0;
            // With "name!=door" and the name "Door", same is true and the op is not Equal, so the
            // object fails.
            if (same != (term.op == Op::Equal))
                return false;
            continue;
        }
        case Field::Schema:
            if (!meetsSchemaTerm(term, object))
                return false;
            continue;
        case Field::Type:
            value = object.Type;
            break;
        case Field::Param:
            value = object.Param;
            break;
        case Field::X:
            value = object.X;
            break;
        case Field::Y:
            value = object.Y;
            break;
        }
        bool met = false;
        switch (term.op) {
        case Op::Equal:
            met = value == term.number;
            break;
        case Op::NotEqual:
            met = value != term.number;
            break;
        case Op::Less:
            met = value < term.number;
            break;
        case Op::LessOrEqual:
            met = value <= term.number;
            break;
        case Op::Greater:
            met = value > term.number;
            break;
        case Op::GreaterOrEqual:
            met = value >= term.number;
            break;
        }
        if (!met)
            return false;
    }
    return true;
}

bool TObjectFilter::compare(std::int64_t value, Op op, std::int64_t number)
{
    switch (op) {
    case Op::Equal:
        return value == number;
    case Op::NotEqual:
        return value != number;
    case Op::Less:
        return value < number;
    case Op::LessOrEqual:
        return value <= number;
    case Op::Greater:
        return value > number;
    case Op::GreaterOrEqual:
        return value >= number;
    }
    return false;
}

bool TObjectFilter::meetsSchemaTerm(const Term& term, const TLevelObject& object) const
{
    const TParamTypeSchema* type = m_schema ? m_schema->forType(object.Type) : nullptr;
    const TParamField* field = type ? type->field(term.schemaField) : nullptr;
    // No schema, no description for the object's type, or no such field in it fails the term, for
    // != as well as =.
    if (!field)
        return false;
    // The schema field's value is decoded from Param before any comparison.
    const std::int64_t value = field->decode(object.Param);
    if (term.isNumber)
        return compare(value, term.op, term.number);
    const bool equal = term.op == Op::Equal;
    switch (field->kind) {
    case TParamField::Kind::Enum:
    case TParamField::Kind::Flags: {
        const TParamField::Name* name = field->findName(term.text);
        if (!name)
            return false;
        const bool has = field->kind == TParamField::Kind::Enum ? value == name->number
                                                                : (value >> name->number) & 1;
        return has == equal;
    }
    case TParamField::Kind::Bool: {
        const QString text = term.text.toLower();
        const bool on = text == QLatin1String("true") || text == QLatin1String("on") ||
                        text == QLatin1String("yes");
        // Only true, on, yes, false, off and no, in any case, are read; any other text fails the
        // term.
        if (!on && text != QLatin1String("false") && text != QLatin1String("off") &&
            text != QLatin1String("no"))
            return false;
        return ((value != 0) == on) == equal;
    }
    case TParamField::Kind::Int:
        // A name given for a plain number field never matches.
        return false;
    }
    return false;
}
