/*
 * Reads a JSON description of what the bits of each object type's param mean, and does the bit
 * arithmetic for those fields. TParamSchema::parse first checks that the text is JSON at all, then
 * walks types, fields and each field through TReader, which throws at the first problem with a
 * message naming the path of keys. Bounds, enum values and flag bits are checked against the
 * field's bits while reading, and fields of one type may not share a name or masked bits. The
 * TParamField methods then take a raw param apart (decode, valueText) and put a value back
 * (encode).
 */
#include "ParamSchema.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// Width 32 is handled apart because shifting a 32-bit value by 32 is undefined. Bits 8-9: width 2,
// ones 3, mask 0x300.
std::uint32_t bitsMask(int low, int high)
{
    const int width = high - low + 1;
    const std::uint32_t ones = width >= 32 ? 0xffffffffu : (std::uint32_t(1) << width) - 1;
    return ones << low;
}

// Refusals name the file and the place: a line and column for text that is no JSON, the path
// of keys otherwise (types."20".fields[1].bits).
class TReader
{
public:
    TReader(const QString& fileName) : m_fileName(fileName) {}

    [[noreturn]] void refuse(const QString& place, const QString& what) const
    {
        throw EParamSchemaError(QStringLiteral("%1: %2: %3").arg(m_fileName, place, what));
    }

    QJsonObject object(const QJsonValue& value, const QString& place) const
    {
        if (!value.isObject())
            refuse(place, QStringLiteral("an object was expected"));
        return value.toObject();
    }

    void onlyKeys(const QJsonObject& object, const QStringList& keys, const QString& place) const
    {
        for (auto it = object.begin(); it != object.end(); ++it)
            if (!keys.contains(it.key()))
                refuse(place, QStringLiteral("unknown key \"%1\"").arg(it.key()));
    }

    std::int64_t integer(const QJsonValue& value, const QString& place) const
    {
        const double number = value.toDouble();
        if (!value.isDouble() || number != std::floor(number) || std::fabs(number) > 4294967296.0)
            refuse(place, QStringLiteral("a whole number was expected"));
        return std::int64_t(number);
    }

    QString name(const QJsonValue& value, const QString& place) const
    {
        // Names are written in the filter field (`speed=3`): no spaces, no operators.
        static const QRegularExpression word(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$"));
        if (!value.isString() || !word.match(value.toString()).hasMatch())
            refuse(place, QStringLiteral("a name of letters, digits, _ . or - was expected"));
        return value.toString();
    }

    // The pattern admits only digits, so a negative bit is refused by it; "8" alone sets high to
    // low.
    void bits(const QJsonValue& value, const QString& place, TParamField& field) const
    {
        static const QRegularExpression range(
            QStringLiteral("^\\s*(\\d+)\\s*(?:-\\s*(\\d+)\\s*)?$"));
        const QRegularExpressionMatch match = range.match(value.toString());
        if (!value.isString() || !match.hasMatch())
            refuse(place,
                   QStringLiteral("bits are written \"low-high\" or \"bit\", such as \"8-9\""));
        field.low = match.captured(1).toInt();
        field.high = match.captured(2).isEmpty() ? field.low : match.captured(2).toInt();
        if (field.low > 31 || field.high > 31 || field.low > field.high)
            refuse(place, QStringLiteral("bits run from low to high within 0-31"));
    }

    // Name and bits are read before the kind, since the bounds and names of every kind are checked
    // against the bit width. Which keys are allowed depends on the kind.
    TParamField field(const QJsonValue& value, const QString& place) const
    {
        const QJsonObject object = this->object(value, place);
        TParamField field;
        field.name = name(object.value(QLatin1String("name")), place + QStringLiteral(".name"));
        bits(object.value(QLatin1String("bits")), place + QStringLiteral(".bits"), field);
        const QString kind = object.value(QLatin1String("kind")).toString();
        const QString kindPlace = place + QStringLiteral(".kind");
        if (kind == QLatin1String("int")) {
            field.kind = TParamField::Kind::Int;
            onlyKeys(object, {"name", "bits", "kind", "min", "max", "signed"}, place);
            const QJsonValue isSigned = object.value(QLatin1String("signed"));
            if (!isSigned.isUndefined() && !isSigned.isBool())
                refuse(place + QStringLiteral(".signed"), QStringLiteral("true or false"));
            // An absent signed gives false: the field is unsigned.
            field.isSigned = isSigned.toBool();
            for (const char* key : {"min", "max"}) {
                const QJsonValue bound = object.value(QLatin1String(key));
                if (bound.isUndefined())
                    continue;
                const QString boundPlace = place + QLatin1Char('.') + QLatin1String(key);
                const std::int64_t number = integer(bound, boundPlace);
                // A signed field of bits 4-7 holds -8..7, so a min of 9 is refused here.
                if (number < field.lowest() || number > field.highest())
                    refuse(boundPlace, QStringLiteral("%1 does not fit the bits (%2..%3)")
                                           .arg(number)
                                           .arg(field.lowest())
                                           .arg(field.highest()));
                (key[1] == 'i' ? field.min : field.max) = number;
            }
            if (field.min && field.max && *field.min > *field.max)
                refuse(place, QStringLiteral("min is above max"));
        } else if (kind == QLatin1String("enum") || kind == QLatin1String("flags")) {
            const bool isEnum = kind == QLatin1String("enum");
            field.kind = isEnum ? TParamField::Kind::Enum : TParamField::Kind::Flags;
            const char* key = isEnum ? "values" : "flags";
            onlyKeys(object, {"name", "bits", "kind", key}, place);
            const QString namesPlace = place + QLatin1Char('.') + QLatin1String(key);
            const QJsonObject names = this->object(object.value(QLatin1String(key)), namesPlace);
            if (names.isEmpty())
                refuse(namesPlace, QStringLiteral("no names are given"));
            for (auto it = names.begin(); it != names.end(); ++it) {
                const QString namePlace = namesPlace + QLatin1Char('.') + it.key();
                name(it.key(), namePlace);
                const std::int64_t number = integer(it.value(), namePlace);
                // An enum's value is counted within the field (0..highest), while a flag is a bit
                // number of the whole param and must lie within low..high.
                if (isEnum && (number < 0 || number > field.highest()))
                    refuse(namePlace, QStringLiteral("%1 does not fit the bits (0..%2)")
                                          .arg(number)
                                          .arg(field.highest()));
                if (!isEnum && (number < field.low || number > field.high))
                    refuse(namePlace, QStringLiteral("bit %1 lies outside the field's bits %2-%3")
                                          .arg(number)
                                          .arg(field.low)
                                          .arg(field.high));
                // A number may have only one name, so nameOf finds at most one.
                for (const TParamField::Name& other : field.names)
                    if (other.number == number)
                        refuse(namePlace,
                               QStringLiteral("%1 is also named %2").arg(number).arg(other.name));
                field.names.push_back({it.key(), number});
            }
            // Kept by number, so valueText lists flags from the lowest bit up.
            std::sort(field.names.begin(), field.names.end(),
                      [](const auto& a, const auto& b) { return a.number < b.number; });
        } else if (kind == QLatin1String("bool")) {
            field.kind = TParamField::Kind::Bool;
            onlyKeys(object, {"name", "bits", "kind"}, place);
            if (field.low != field.high)
                refuse(place + QStringLiteral(".bits"), QStringLiteral("a bool has one bit"));
        } else {
            refuse(kindPlace, QStringLiteral("kind is one of int, enum, flags, bool"));
        }
        return field;
    }

    // Each field is checked against every earlier one. A flags field's mask is only its named
    // bits, so two fields overlap only where bits actually in use meet.
    TParamTypeSchema type(const QJsonValue& value, const QString& place) const
    {
        const QJsonObject object = this->object(value, place);
        onlyKeys(object, {"fields"}, place);
        const QString fieldsPlace = place + QStringLiteral(".fields");
        const QJsonValue fields = object.value(QLatin1String("fields"));
        if (!fields.isArray())
            refuse(fieldsPlace, QStringLiteral("a list of fields was expected"));
        TParamTypeSchema type;
        const QJsonArray list = fields.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString fieldPlace = fieldsPlace + QStringLiteral("[%1]").arg(i);
            TParamField field = this->field(list[i], fieldPlace);
            for (const TParamField& other : type.fields) {
                if (other.name == field.name)
                    refuse(fieldPlace, QStringLiteral("a second field named %1").arg(field.name));
                if (other.mask() & field.mask())
                    refuse(fieldPlace, QStringLiteral("bits %1-%2 overlap those of field %3")
                                           .arg(field.low)
                                           .arg(field.high)
                                           .arg(other.name));
            }
            type.covered |= field.mask();
            type.fields.push_back(std::move(field));
        }
        return type;
    }

private:
    QString m_fileName;
};

QString lineAndColumn(const QByteArray& text, int offset)
{
    const QByteArray before = text.left(offset);
    const int line = int(before.count('\n')) + 1;
    const int column = int(before.size() - before.lastIndexOf('\n'));
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

} // namespace

std::uint32_t TParamField::rangeMask() const
{
    return bitsMask(low, high);
}

// A flags field covers only its named bits, so encode and decode leave any unnamed bit of its
// range alone.
std::uint32_t TParamField::mask() const
{
    if (kind != Kind::Flags)
        return rangeMask();
    std::uint32_t bits = 0;
    for (const Name& flag : names)
        bits |= std::uint32_t(1) << flag.number;
    return bits;
}

// For a signed int the top bit of the field is its sign: bits 4-7 of param 0xF0 give raw 15, whose
// bit 3 is set, so 15 - 16 = -1.
std::int64_t TParamField::decode(std::int32_t param) const
{
    const std::uint32_t bits = std::uint32_t(param);
    if (kind == Kind::Flags)
        return bits & mask();
    const std::uint32_t raw = (bits & rangeMask()) >> low;
    const int width = high - low + 1;
    if (isSigned && width < 64 && (raw >> (width - 1)) & 1)
        return std::int64_t(raw) - (std::int64_t(1) << width);
    return raw;
}

// An int is shifted into place and masked, so bits beyond the field are dropped: value 5 into bits
// 8-9 gives 0x500 & 0x300, that is 1. A negative value goes in as its two's complement bits: -1
// into bits 4-7 sets 0xF0. A flags value is already in place and only its named bits are taken.
std::int32_t TParamField::encode(std::int32_t param, std::int64_t value) const
{
    const std::uint32_t bits = kind == Kind::Flags
                                   ? std::uint32_t(value) & mask()
                                   : (std::uint32_t(std::uint64_t(value)) << low) & rangeMask();
    const std::uint32_t keep = kind == Kind::Flags ? ~mask() : ~rangeMask();
    return std::int32_t((std::uint32_t(param) & keep) | bits);
}

const TParamField::Name* TParamField::nameOf(std::int64_t number) const
{
    for (const Name& entry : names)
        if (entry.number == number)
            return &entry;
    return nullptr;
}

const TParamField::Name* TParamField::findName(const QString& wanted) const
{
    for (const Name& entry : names)
        if (entry.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

// high - low is width - 1, so a signed field of 4 bits starts at -8.
std::int64_t TParamField::lowest() const
{
    return isSigned ? -(std::int64_t(1) << (high - low)) : 0;
}

// 4 bits hold up to 15 unsigned or 7 signed; the shift is done in 64 bits, so width 32 gives 2^32
// - 1.
std::int64_t TParamField::highest() const
{
    const int width = high - low + 1;
    return (std::int64_t(1) << (isSigned ? width - 1 : width)) - 1;
}

// An enum value that has no name shows as its number; flags with none set show as "-", and several
// are joined with '|'.
QString TParamField::valueText(std::int32_t param) const
{
    const std::int64_t value = decode(param);
    switch (kind) {
    case Kind::Int:
        return QString::number(value);
    case Kind::Bool:
        return value ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Enum:
        if (const Name* entry = nameOf(value))
            return entry->name;
        return QString::number(value);
    case Kind::Flags: {
        QStringList set;
        for (const Name& flag : names)
            if (value & (std::int64_t(1) << flag.number))
                set.append(flag.name);
        return set.isEmpty() ? QStringLiteral("-") : set.join(QLatin1Char('|'));
    }
    }
    // Reached by no kind listed above; it gives the function a return on every path.
    return {};
}

// Matches in any case and takes the first in file order; parse compares names case by case, so
// "Speed" and "speed" may both be there.
const TParamField* TParamTypeSchema::field(const QString& name) const
{
    for (const TParamField& entry : fields)
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

QString TParamSchema::fileNameFor(const QString& catalogueFileName)
{
    return catalogueFileName + QStringLiteral(".params.json");
}

// A syntax error is placed by line and column, any later refusal by its path of keys.
TParamSchema TParamSchema::parse(const QByteArray& text, const QString& fileName)
{
    const TReader reader(fileName);
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        reader.refuse(lineAndColumn(text, error.offset), error.errorString());
    const QString top = QStringLiteral("the top");
    if (!json.isObject())
        reader.refuse(top, QStringLiteral("an object was expected"));
    const QJsonObject root = json.object();
    reader.onlyKeys(root, {"types"}, top);
    const QJsonObject types =
        reader.object(root.value(QLatin1String("types")), QStringLiteral("types"));
    TParamSchema schema;
    for (auto it = types.begin(); it != types.end(); ++it) {
        const QString place = QStringLiteral("types.\"%1\"").arg(it.key());
        bool ok = false;
        // A key must be the canonical decimal text of an int32: "020", "+5" or "1.0" do not come
        // back unchanged from QString::number and are refused.
        const std::int32_t type = it.key().toInt(&ok);
        if (!ok || it.key() != QString::number(type))
            reader.refuse(place, QStringLiteral("a type is a whole number"));
        schema.m_types[type] = reader.type(it.value(), place);
    }
    return schema;
}

TParamSchema TParamSchema::loadFor(const QString& catalogueFileName)
{
    // No file is no schema, not an error; an empty schema results.
    const QString name = fileNameFor(catalogueFileName);
    QFile file(name);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw EParamSchemaError(
            QStringLiteral("%1: cannot be read: %2").arg(name, file.errorString()));
    return parse(file.readAll(), name);
}

// A type the file does not name gives nullptr, not an empty field list.
const TParamTypeSchema* TParamSchema::forType(std::int32_t type) const
{
    const auto found = m_types.find(type);
    return found == m_types.end() ? nullptr : &found->second;
}
