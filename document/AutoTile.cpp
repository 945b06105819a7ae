/*
 * Compiles a parsed rule set into lookup tables and applies them to a region of the tile map. The
 * constructor turns each pattern token into a 257-entry membership set: the 256 tile values plus
 * one entry for outside the map. These sets are deduplicated in m_sets, and each enabled rule is
 * listed under every tile its middle token admits. run copies the region and a margin of m_reach
 * cells, then flattens each rule's checks into offsets into that copy. For each cell it tries the
 * candidate rules in file order, and the first rule whose checks all pass and whose chance allows
 * it writes the cell.
 */
#include "AutoTile.h"

#include "LevelDocument.h"

#include <algorithm>

namespace {

// Two distinct salts make the chance hash and the pick hash of the same cell and rule independent
// of each other.
constexpr std::uint64_t PickSalt = 0x5049434bu;   // "PICK"
constexpr std::uint64_t ChanceSalt = 0x4348414eu; // "CHAN"

using TMembers = std::array<std::uint8_t, 257>;

// Builds the message as "file: place: what", the same form the rules parser throws.
[[noreturn]] void refuse(const QString& fileName, const QString& place, const QString& what)
{
    throw EReadError(QStringLiteral("%1: %2: %3").arg(fileName, place, what));
}

// Only text starting with a digit counts, so "+5" and "-1" are not numbers. A digit-led text
// outside 0 to 255 returns false and is later refused as no token, because class names cannot
// start with a digit.
bool tokenNumber(const QString& text, int& tile)
{
    if (text.isEmpty() || !text.front().isDigit())
        return false;
    bool ok = false;
    tile = text.toInt(&ok, 10);
    return ok && tile >= 0 && tile <= 255;
}

// A token as the values it matches (256: outside the map). names: the classes it names as such.
TMembers tokenMembers(const QString& token, const TAutoTileRuleSet& rules, const QString& fileName,
                      const QString& place, QStringList* names)
{
    // Parts joined by "|" form a union: "1|2|!water" holds tiles 1 and 2 and every tile that water
    // lacks.
    TMembers members{};
    for (const QString& part : token.split(u'|')) {
        const bool negated = part.startsWith(u'!');
        const QString body = negated ? part.mid(1) : part;
        TMembers one{};
        int tile = 0;
        // Only a plain "*" or "#" is accepted. "!*" and "!#" fall past these branches and are
        // refused below as no token.
        if (body == u"*" && !negated) {
            one.fill(1);
        } else if (body == u"#" && !negated) {
            one[256] = 1;
        } else if (tokenNumber(body, tile)) {
            one[std::size_t(tile)] = 1;
        } else if (const TAutoTileClass* named = rules.findClass(body)) {
            for (int each : named->tiles)
                one[std::size_t(each)] = 1;
            if (names && !negated)
                names->append(body);
        } else if (body.isEmpty() || body == u"*" || body == u"#" || body.front().isDigit()) {
            refuse(fileName, place, QStringLiteral("\"%1\" is no token").arg(token));
        } else {
            refuse(fileName, place, QStringLiteral("unknown class \"%1\"").arg(body));
        }
        // The flip covers entries 0 to 255, and the outside entry is then cleared: "!3" holds the
        // 255 other tiles and never a cell outside the map.
        if (negated) {
            for (int value = 0; value < 256; ++value)
                one[std::size_t(value)] ^= 1;
            one[256] = 0; // a class's complement is still a tile inside the map
        }
        for (std::size_t value = 0; value < members.size(); ++value)
            members[value] |= one[value];
    }
    return members;
}

// The splitmix64 finalizer spreads every input bit over the whole 64-bit result, so neighbouring
// cells get unrelated hashes.
std::uint64_t splitmix64(std::uint64_t z)
{
    z += 0x9e3779b97f4a7c15u;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

} // namespace

std::uint64_t TAutoTiler::hash(int x, int y, int rule, std::uint64_t salt)
{
    // x and y keep their low 16 bits and rule its low 32, packed into one key, so distinct map
    // cells and rule numbers give distinct keys. The salt is mixed on its own first, so each salt
    // gives a different function of the same key.
    const std::uint64_t key = std::uint64_t(std::uint16_t(x)) |
                              std::uint64_t(std::uint16_t(y)) << 16 |
                              std::uint64_t(std::uint32_t(rule)) << 32;
    return splitmix64(key ^ splitmix64(salt));
}

// Identical sets share one entry, so a token repeated across rules uses one table. The search is
// linear over all the sets so far.
int TAutoTiler::setFor(const TMembers& members)
{
    const auto found = std::find(m_sets.begin(), m_sets.end(), members);
    if (found != m_sets.end())
        return int(found - m_sets.begin());
    m_sets.push_back(members);
    return int(m_sets.size()) - 1;
}

TAutoTiler::TAutoTiler(const TAutoTileRuleSet& rules, const QString& fileName)
{
    // Tokens are compiled even for disabled rules, so building a tiler checks every token of the
    // file before any rule is skipped.
    for (std::size_t index = 0; index < rules.rules.size(); ++index) {
        const TAutoTileRule& source = rules.rules[index];
        const QString name =
            source.name.isEmpty()
                ? QStringLiteral("rule %1").arg(index + 1)
                : QStringLiteral("rule %1 (\"%2\")").arg(index + 1).arg(source.name);
        // For size 5 the radius is 2: offsets run from -2 to 2 and the middle token sits at row 2,
        // column 2.
        const int radius = source.size / 2;
        TRule rule;
        TMembers middle{};
        QStringList middleNames;
        for (int row = 0; row < source.size; ++row) {
            for (int column = 0; column < source.size; ++column) {
                // value() gives an empty string past the list's end, which tokenMembers refuses as
                // no token.
                const QString& token = source.tokens.value(row * source.size + column);
                const QString place = QStringLiteral("%1, pattern row %2, column %3")
                                          .arg(name)
                                          .arg(row + 1)
                                          .arg(column + 1);
                const bool isMiddle = row == radius && column == radius;
                const TMembers members =
                    tokenMembers(token, rules, fileName, place, isMiddle ? &middleNames : nullptr);
                if (isMiddle)
                    middle = members;
                else if (std::count(members.begin(), members.end(), 1) < 257)
                    rule.checks.push_back({column - radius, row - radius, setFor(members)});
            }
        }
        // Disabled rules stop here, after their tokens have been checked.
        if (!source.enabled)
            continue;
        // Weights 1 and 3 give cumulated 1 and 4. run then picks the first tile whose running
        // total exceeds a point in [0, 4).
        double total = 0;
        for (const TAutoTileChoice& choice : source.tiles) {
            total += choice.weight;
            rule.cumulated.push_back(total);
            rule.tiles.push_back(std::uint8_t(choice.tile));
        }
        rule.always = source.chance >= 1;
        // chance is scaled to 53 bits, the width of a hash once its low 11 bits are shifted off.
        // Chance 0.25 gives 2^51, so about a quarter of the hashes fall below it. A chance of 0
        // never lets the rule write.
        rule.chanceBelow = std::uint64_t(std::max(0.0, source.chance) * double(1ull << 53));
        rule.number = int(index);
        // The nearer cells first: they tell most rules apart.
        std::stable_sort(rule.checks.begin(), rule.checks.end(),
                         [](const TCheck& a, const TCheck& b) {
                             // The distance is the larger of |dx| and |dy|. The stable sort keeps
                             // row-major order among checks at the same distance.
                             return std::max(std::abs(a.dx), std::abs(a.dy)) <
                                    std::max(std::abs(b.dx), std::abs(b.dy));
                         });
        // A rule without tiles is not kept, so it is never a candidate and its middle class marks
        // no tile as covered.
        if (rule.tiles.empty())
            continue;
        // Rules enter m_rules in file order, so each candidate list is in file order and run takes
        // the first rule that fits.
        const int ruleIndex = int(m_rules.size());
        m_rules.push_back(std::move(rule));
        for (int value = 0; value < 256; ++value)
            if (middle[std::size_t(value)])
                m_candidates[std::size_t(value)].push_back(ruleIndex);
        for (const QString& className : middleNames)
            for (int tile : rules.findClass(className)->tiles)
                m_covered[std::size_t(tile)] = 1;
        // Only kept rules widen the reach, so the margin that run copies fits the largest enabled
        // pattern.
        m_reach = std::max(m_reach, radius);
    }
}

TAutoTiler::TCounts TAutoTiler::run(const std::uint8_t* map, const QRect& region, std::uint8_t* out,
                                    const std::uint8_t* mask, std::uint8_t* unmatched) const
{
    TCounts counts;
    Q_ASSERT(QRect(0, 0, MapColumns, MapRows).contains(region) || region.isEmpty());
    if (region.isEmpty())
        return counts;
    // The region and its margin as they are now, outside the map as its own value.
    const int margin = m_reach;
    // A 10 x 4 region at (0, 0) with reach 1 gives a 12 x 6 copy starting at (-1, -1). Its first
    // row and column lie outside the map and stay Outside.
    const int stride = region.width() + 2 * margin;
    const int rows = region.height() + 2 * margin;
    std::vector<std::uint16_t> copy(std::size_t(stride) * std::size_t(rows), Outside);
    const int left = region.left() - margin;
    const int top = region.top() - margin;
    const int firstColumn = std::max(left, 0);
    // Columns beyond the map are clipped, so only existing map bytes are read.
    const int lastColumn = std::min(left + stride, MapColumns); // one past
    for (int row = 0; row < rows; ++row) {
        const int y = top + row;
        if (y < 0 || y >= MapRows || firstColumn >= lastColumn)
            continue;
        const std::uint8_t* from = map + std::size_t(y) * MapColumns;
        // The pointer is shifted by -left so that to[x] addresses map column x. With left = -1,
        // to[0] is the copy's column 1.
        std::uint16_t* to = copy.data() + std::size_t(row) * std::size_t(stride) - left;
        for (int x = firstColumn; x < lastColumn; ++x)
            to[x] = from[x];
    }
    // Each rule's checks as offsets into the copy and their sets' tables.
    struct TFlatCheck
    {
        // offset is dy * stride + dx, so here[offset] is the neighbour in the copy; the margin of
        // m_reach keeps it inside the copy.
        std::ptrdiff_t offset;
        const std::uint8_t* members;
    };
    std::vector<TFlatCheck> flat;
    // begins[r] to begins[r + 1] bounds rule r's checks in flat. The extra end entry lets the last
    // rule use the same form.
    std::vector<std::size_t> begins(m_rules.size() + 1);
    for (std::size_t r = 0; r < m_rules.size(); ++r) {
        begins[r] = flat.size();
        for (const TCheck& check : m_rules[r].checks)
            flat.push_back({std::ptrdiff_t(check.dy) * stride + check.dx,
                            m_sets[std::size_t(check.set)].data()});
    }
    begins[m_rules.size()] = flat.size();

    const int width = region.width();
    for (int row = 0; row < region.height(); ++row) {
        const int y = region.top() + row;
        const std::uint16_t* source =
            copy.data() + std::size_t(row + margin) * std::size_t(stride) + margin;
        std::uint8_t* target = out + std::size_t(row) * std::size_t(width);
        const std::uint8_t* decide = mask ? mask + std::size_t(row) * std::size_t(width) : nullptr;
        std::uint8_t* lost =
            unmatched ? unmatched + std::size_t(row) * std::size_t(width) : nullptr;
        for (int column = 0; column < width; ++column) {
            const std::uint16_t value = source[column];
            if (lost)
                lost[column] = 0;
            if (value == Outside) // a region reaching past the map's edge
                continue;
            // The cell's own tile is written first, so a masked or unmatched cell keeps it.
            target[column] = std::uint8_t(value);
            if (decide && !decide[column])
                continue;
            const std::uint16_t* here = source + column;
            bool matched = false;
            for (int r : m_candidates[value]) {
                const TFlatCheck* check = flat.data() + begins[std::size_t(r)];
                const TFlatCheck* end = flat.data() + begins[std::size_t(r) + 1];
                // A check fails when its set lacks the neighbour's value. An Outside neighbour
                // indexes entry 256.
                while (check != end && check->members[here[check->offset]])
                    ++check;
                if (check != end)
                    continue;
                // A matching pattern marks the cell as matched even when the chance then refuses.
                // Such a cell is not counted as unmatched, and the next candidate is tried.
                matched = true;
                const TRule& rule = m_rules[std::size_t(r)];
                const int x = region.left() + column;
                if (!rule.always && (hash(x, y, rule.number, ChanceSalt) >> 11) >= rule.chanceBelow)
                    continue;
                std::uint8_t tile = rule.tiles.front();
                if (rule.tiles.size() > 1) {
                    // pick is uniform in [0, total), and upper_bound returns the first running
                    // total above it. With cumulated 1 and 4, a pick of 2.5 chooses the second
                    // tile. The min keeps the index in range if the bound lands at the end.
                    const double pick = double(hash(x, y, rule.number, PickSalt) >> 11) *
                                        (1.0 / double(1ull << 53)) * rule.cumulated.back();
                    const auto at =
                        std::upper_bound(rule.cumulated.begin(), rule.cumulated.end(), pick);
                    tile = rule.tiles[std::min(std::size_t(at - rule.cumulated.begin()),
                                               rule.tiles.size() - 1)];
                }
                target[column] = tile;
                break;
            }
            // changed counts cells whose tile differs, so a rule that writes the cell's own tile
            // adds nothing.
            if (target[column] != value)
                ++counts.changed;
            // A cell is unmatched when no candidate's pattern matched yet its tile lies in a
            // middle class. Masked cells and outside cells never reach this point.
            if (!matched && m_covered[value]) {
                ++counts.unmatched;
                if (lost)
                    lost[column] = 1;
            }
        }
    }
    return counts;
}
