#include "ObjectReplace.h"

#include "TileReplace.h"

#include <algorithm>
#include <limits>

TTypeTable TTypeTable::parse(const QByteArray& text)
{
    TTypeTable table;
    for (const auto& [from, to] : ParseReplacePairs(text, std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max()))
        table.add(std::int32_t(from), std::int32_t(to));
    return table;
}

QByteArray TTypeTable::text() const
{
    std::vector<std::pair<std::int64_t, std::int64_t>> pairs(m_pairs.begin(), m_pairs.end());
    return ReplacePairsText(pairs);
}

bool TTypeTable::add(std::int32_t from, std::int32_t to)
{
    const auto at =
        std::lower_bound(m_sorted.begin(), m_sorted.end(), Pair{from, 0},
                         [](const Pair& a, const Pair& b) { return a.first < b.first; });
    if (at != m_sorted.end() && at->first == from)
        return false;
    m_sorted.insert(at, {from, to});
    m_pairs.emplace_back(from, to);
    return true;
}

std::int32_t TTypeTable::operator[](std::int32_t from) const
{
    const auto at =
        std::lower_bound(m_sorted.begin(), m_sorted.end(), Pair{from, 0},
                         [](const Pair& a, const Pair& b) { return a.first < b.first; });
    return at != m_sorted.end() && at->first == from ? at->second : from;
}

std::optional<std::int64_t> ParseFieldValue(const TParamField& field, const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    std::int64_t number = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                              ? t.mid(2).toLongLong(&ok, 16)
                              : t.toLongLong(&ok);
    switch (field.kind) {
    case TParamField::Kind::Bool:
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return 1;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return 0;
        break;
    case TParamField::Kind::Enum:
        if (const TParamField::Name* name = field.findName(t))
            return name->number;
        break;
    case TParamField::Kind::Flags:
        if (ok)
            return (number & ~std::int64_t(field.mask())) == 0 ? std::optional(number)
                                                               : std::nullopt;
        if (t == QLatin1String("-"))
            return 0;
        number = 0;
        for (const QString& part : t.split(QLatin1Char('|'))) {
            const TParamField::Name* flag = field.findName(part.trimmed());
            if (!flag)
                return std::nullopt;
            number |= std::int64_t(1) << flag->number;
        }
        return number;
    case TParamField::Kind::Int:
        break;
    }
    if (!ok || number < field.lowest() || number > field.highest())
        return std::nullopt;
    return number;
}

std::vector<std::pair<int, TLevelObject>>
ObjectsThroughTable(const TLevelDocument& document, const TTypeTable& table,
                    const TObjectChoice& choice, const std::vector<TFieldSetting>& settings)
{
    std::vector<std::pair<int, TLevelObject>> changes;
    const TParamSchema& schema = document.paramSchema();
    const auto consider = [&](int index) {
        const TLevelObject& was = document.ObjectAt(index);
        TLevelObject object = was;
        object.Type = table[was.Type];
        for (const TFieldSetting& setting : settings) {
            if (setting.type != was.Type)
                continue;
            const TParamTypeSchema* fields = schema.forType(was.Type);
            if (const TParamField* field = fields ? fields->field(setting.field) : nullptr)
                object.Param = field->encode(object.Param, setting.value);
        }
        if (object != was)
            changes.emplace_back(index, object);
    };
    if (choice) {
        for (int index : *choice)
            if (index >= 0 && index < document.ObjectListCount())
                consider(index);
    } else {
        for (int index = 0; index < document.ObjectListCount(); ++index)
            consider(index);
    }
    return changes;
}

int ReplaceObjectTypes(TLevelDocument& document, const TTypeTable& table,
                       const TObjectChoice& choice, const std::vector<TFieldSetting>& settings)
{
    const auto changes = ObjectsThroughTable(document, table, choice, settings);
    for (const auto& [index, object] : changes)
        document.ReplaceObject(index, object);
    return int(changes.size());
}
