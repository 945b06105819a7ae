/*
 * Reads, checks and writes the JSON rules file that goes with a tile bitmap. Parsing walks the top
 * object, its classes and each rule through small checkers. Each checker throws EReadError naming
 * the file, a place such as a rule and pattern row, and the problem, so the first error stops the
 * read. ParseAutoTileRules ends by building a TAutoTiler and discarding it, only for the token
 * checks its constructor makes. AutoTileRulesJson writes the set back in a fixed layout that the
 * parser reads again, with class tiles as range text and defaults left out, and SaveAutoTileRules
 * stores that text through TSafeSaveFile.
 */
#include "AutoTileRules.h"

#include "AutoTile.h"
#include "LevelPaths.h"
#include "SafeSaveFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

[[noreturn]] void refuse(const QString& fileName, const QString& place, const QString& what)
{
    throw EReadError(QStringLiteral("%1: %2: %3").arg(fileName, place, what));
}

// Rules are counted from 1 in messages. The name is shown only once it has been read.
QString rulePlace(int index, const QString& name)
{
    return name.isEmpty() ? QStringLiteral("rule %1").arg(index + 1)
                          : QStringLiteral("rule %1 (\"%2\")").arg(index + 1).arg(name);
}

// A tile number: an integer 0 to 255, as a JSON number or as text.
bool tileNumber(const QJsonValue& value, int& tile)
{
    // Only a JSON number passes, and a string gives false here; text forms go through tileText.
    // 7.0 gives 7, while 7.5 and 256 give false.
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (number != std::floor(number) || number < 0 || number > 255)
        return false;
    tile = int(number);
    return true;
}

bool tileText(const QString& text, int& tile)
{
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    // toInt accepts a sign, so "+5" and "-0" are refused explicitly, and only plain digits name a
    // tile.
    if (!ok || number < 0 || number > 255 || text.startsWith(u'+') || text.startsWith(u'-'))
        return false;
    tile = number;
    return true;
}

// "5, 20-23": numbers and ranges, by commas or spaces.
std::vector<int> tilesFromText(const QString& text, const QString& fileName, const QString& place)
{
    std::vector<int> tiles;
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    for (const QString& item : text.split(separators, Qt::SkipEmptyParts)) {
        // The dash is looked for from the second character on, so a leading "-" never starts a
        // range. "-3" then fails as a number and is refused.
        const qsizetype dash = item.indexOf(u'-', 1);
        int first = 0;
        int last = 0;
        // "20-23" reads 20 and 23, and "7" reads 7 alone. "5-" fails because its empty right side
        // is no number.
        if (dash < 0 ? !tileText(item, first)
                     : !tileText(item.left(dash), first) || !tileText(item.mid(dash + 1), last))
            refuse(fileName, place,
                   QStringLiteral("\"%1\" is no tile number (0 to 255) or range").arg(item));
        if (dash < 0)
            last = first;
        // "23-20" is refused here rather than read as an empty range.
        if (last < first)
            refuse(fileName, place, QStringLiteral("the range \"%1\" runs backwards").arg(item));
        // Repeats across items are kept here; classTiles removes them.
        for (int tile = first; tile <= last; ++tile)
            tiles.push_back(tile);
    }
    return tiles;
}

std::vector<int> classTiles(const QJsonValue& value, const QString& fileName, const QString& place)
{
    std::vector<int> tiles;
    if (value.isString()) {
        tiles = tilesFromText(value.toString(), fileName, place);
    } else if (value.isArray()) {
        for (const QJsonValue& item : value.toArray()) {
            int tile = 0;
            if (!tileNumber(item, tile))
                refuse(fileName, place, QStringLiteral("a tile is a number from 0 to 255"));
            tiles.push_back(tile);
        }
    } else {
        refuse(fileName, place,
               QStringLiteral("a class is a list of tile numbers or a text such as \"1-3, 16\""));
    }
    if (tiles.empty())
        refuse(fileName, place, QStringLiteral("the class has no tiles"));
    // Each tile once, in the order first written.
    std::vector<int> unique;
    for (int tile : tiles)
        if (std::find(unique.begin(), unique.end(), tile) == unique.end())
            unique.push_back(tile);
    return unique;
}

std::vector<TAutoTileChoice> ruleTiles(const QJsonValue& value, const QString& fileName,
                                       const QString& place)
{
    std::vector<TAutoTileChoice> choices;
    int tile = 0;
    // A lone number is shorthand for one tile of weight 1.
    if (tileNumber(value, tile))
        return {{tile, 1}};
    if (!value.isArray())
        refuse(fileName, place + QStringLiteral(", tiles"),
               QStringLiteral("tiles is a tile, a list of tiles or of [tile, weight] pairs"));
    const QJsonArray list = value.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString itemPlace = QStringLiteral("%1, tiles item %2").arg(place).arg(i + 1);
        const QJsonValue item = list[i];
        TAutoTileChoice choice;
        if (item.isArray()) {
            const QJsonArray pair = item.toArray();
            // A pair needs exactly two entries: a tile first, then a number.
            if (pair.size() != 2 || !tileNumber(pair[0], choice.tile) || !pair[1].isDouble())
                refuse(fileName, itemPlace,
                       QStringLiteral("a weighted tile is [tile, weight], the tile 0 to 255"));
            choice.weight = pair[1].toDouble();
            // The negated test also refuses NaN, and infinite weights are refused, so the running
            // totals in TAutoTiler stay finite.
            if (!(choice.weight > 0) || !std::isfinite(choice.weight))
                refuse(fileName, itemPlace, QStringLiteral("a weight is a number above 0"));
        } else if (!tileNumber(item, choice.tile)) {
            refuse(fileName, itemPlace, QStringLiteral("a tile is a number from 0 to 255"));
        }
        choices.push_back(choice);
    }
    if (choices.empty())
        refuse(fileName, place + QStringLiteral(", tiles"), QStringLiteral("no tiles to write"));
    return choices;
}

TAutoTileRule parseRule(const QJsonValue& value, int index, const QString& fileName)
{
    // The place starts without the name, since a name of the wrong type cannot be shown.
    QString place = rulePlace(index, {});
    if (!value.isObject())
        refuse(fileName, place, QStringLiteral("a rule is an object"));
    const QJsonObject object = value.toObject();
    TAutoTileRule rule;
    if (object.contains(u"name")) {
        if (!object[u"name"].isString())
            refuse(fileName, place, QStringLiteral("name is a text"));
        rule.name = object[u"name"].toString();
        // From here on, every message carries the rule's name.
        place = rulePlace(index, rule.name);
    }
    // Any key other than the five known ones is refused, so a misspelt key is reported rather than
    // ignored.
    for (auto key = object.begin(); key != object.end(); ++key)
        if (key.key() != u"name" && key.key() != u"pattern" && key.key() != u"tiles" &&
            key.key() != u"chance" && key.key() != u"enabled")
            refuse(fileName, place, QStringLiteral("unknown key \"%1\"").arg(key.key()));

    const QJsonValue pattern = object[u"pattern"];
    if (!pattern.isArray())
        refuse(fileName, place + QStringLiteral(", pattern"),
               QStringLiteral("a pattern is a list of rows, each a text of tokens"));
    const QJsonArray rows = pattern.toArray();
    rule.size = int(rows.size());
    // An empty pattern has size 0, which is even and so refused. Sizes 1, 3, 5 and 7 pass.
    if (rule.size % 2 == 0 || rule.size > AutoTileMaxSize)
        refuse(fileName, place + QStringLiteral(", pattern"),
               QStringLiteral("a pattern is a square of odd size from 1 x 1 to 7 x 7, not %1 rows")
                   .arg(rule.size));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    for (int row = 0; row < rule.size; ++row) {
        const QString rowPlace = QStringLiteral("%1, pattern row %2").arg(place).arg(row + 1);
        if (!rows[row].isString())
            refuse(fileName, rowPlace, QStringLiteral("a row is a text of tokens"));
        // Tokens are split at any run of whitespace, and leading or trailing space is dropped: "a
        // b c" is three tokens.
        const QStringList tokens = rows[row].toString().split(spaces, Qt::SkipEmptyParts);
        if (tokens.size() != rule.size)
            refuse(fileName, rowPlace,
                   QStringLiteral("%1 tokens in a pattern of %2 rows: the pattern is no square")
                       .arg(tokens.size())
                       .arg(rule.size));
        // Rows are appended in order, giving the row-major list of size * size tokens that
        // TAutoTiler reads.
        rule.tokens += tokens;
    }
    if (!object.contains(u"tiles"))
        refuse(fileName, place, QStringLiteral("the rule has no tiles"));
    rule.tiles = ruleTiles(object[u"tiles"], fileName, place);
    if (object.contains(u"chance")) {
        const QJsonValue chance = object[u"chance"];
        // Both ends are allowed: 1 makes the rule always write, and 0 lets its pattern match but
        // never write.
        if (!chance.isDouble() || !(chance.toDouble() >= 0 && chance.toDouble() <= 1))
            refuse(fileName, place + QStringLiteral(", chance"),
                   QStringLiteral("chance is a number from 0 to 1"));
        rule.chance = chance.toDouble();
    }
    if (object.contains(u"enabled")) {
        if (!object[u"enabled"].isBool())
            refuse(fileName, place + QStringLiteral(", enabled"),
                   QStringLiteral("enabled is true or false"));
        rule.enabled = object[u"enabled"].toBool();
    }
    return rule;
}

QByteArray jsonString(const QString& text)
{
    // A one-element array lets QJsonDocument do the quoting and escaping. Dropping the first and
    // last byte removes the brackets, so ["a\"b"] becomes "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray jsonNumber(double number)
{
    // Whole numbers under 1e15 in size are written without a fraction, 2 as "2". Other numbers use
    // 17 significant digits, enough for a double to read back unchanged.
    if (number == std::floor(number) && std::fabs(number) < 1e15)
        return QByteArray::number(qint64(number));
    return QByteArray::number(number, 'g', 17);
}

} // namespace

const TAutoTileClass* TAutoTileRuleSet::findClass(const QString& name) const
{
    // The search is linear by name and takes the first match. The pointer refers into classes and
    // holds only while that vector is not resized.
    for (const TAutoTileClass& each : classes)
        if (each.name == name)
            return &each;
    return nullptr;
}

QString AutoTileRulesFileName(const QString& tileBitmapFileName)
{
    // "tiles.png" gives "tiles.png.rules.json".
    return tileBitmapFileName + QStringLiteral(".rules.json");
}

QString AutoTileRulesFileForLevel(const QString& tileBitmapFileName, const QString& levelFileName)
{
    // A level without a tile bitmap has no rules file, and the empty result stands for none.
    if (tileBitmapFileName.isEmpty())
        return {};
    // The bitmap name is first resolved against the level file by ResolveLevelPath, so the rules
    // are looked for beside the bitmap as read.
    return AutoTileRulesFileName(ResolveLevelPath(tileBitmapFileName, levelFileName));
}

TAutoTileRuleSet ParseAutoTileRules(const QByteArray& json, const QString& fileName)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        // The place as line and column, counted from 1.
        const QByteArray before = json.left(error.offset);
        const qsizetype line = before.count('\n') + 1;
        // Both are counted in bytes. With "{\n  x" and the error at offset 4, before holds one
        // newline, so the line is 2. The last newline is at index 1, so the column is 4 - 2 + 1 =
        // 3.
        const qsizetype column = error.offset - (before.lastIndexOf('\n') + 1) + 1;
        refuse(fileName, QStringLiteral("line %1, column %2").arg(line).arg(column),
               error.errorString());
    }
    if (!document.isObject())
        refuse(fileName, QStringLiteral("line 1"),
               QStringLiteral("the file holds an object with \"classes\" and \"rules\""));
    const QJsonObject top = document.object();
    // Only "classes" and "rules" may appear at the top.
    for (auto key = top.begin(); key != top.end(); ++key)
        if (key.key() != u"classes" && key.key() != u"rules")
            refuse(fileName, QStringLiteral("the top object"),
                   QStringLiteral("unknown key \"%1\"").arg(key.key()));

    TAutoTileRuleSet rules;
    const QJsonValue classes = top[u"classes"];
    // classes may be absent. toObject then gives an empty object, and there are no classes.
    if (!classes.isUndefined() && !classes.isObject())
        refuse(fileName, QStringLiteral("classes"),
               QStringLiteral("classes is an object of named tile lists"));
    const QJsonObject classObject = classes.toObject();
    // No space or "|", which separate tokens and their parts, and no leading "!", "*", "#" or
    // digit. So a class name never reads as a negation, wildcard, outside mark or tile number.
    static const QRegularExpression nameForm(QStringLiteral("^[^\\s|!*#0-9][^\\s|]*$"));
    for (auto each = classObject.begin(); each != classObject.end(); ++each) {
        const QString place = QStringLiteral("class \"%1\"").arg(each.key());
        if (!nameForm.match(each.key()).hasMatch())
            refuse(fileName, place,
                   QStringLiteral("a class name has no spaces or |, and begins with none of "
                                  "!, *, # or a digit"));
        rules.classes.push_back({each.key(), classTiles(each.value(), fileName, place)});
    }
    const QJsonValue list = top[u"rules"];
    // rules is required, though it may be an empty list.
    if (!list.isArray())
        refuse(fileName, QStringLiteral("rules"), QStringLiteral("rules is a list of rules"));
    const QJsonArray ruleArray = list.toArray();
    for (qsizetype i = 0; i < ruleArray.size(); ++i)
        rules.rules.push_back(parseRule(ruleArray[i], int(i), fileName));
    // The tokens: known classes, tile numbers.
    TAutoTiler(rules, fileName);
    return rules;
}

TAutoTileRuleSet LoadAutoTileRules(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError::forFile(fileName);
    return ParseAutoTileRules(file.readAll(), fileName);
}

QString AutoTileTilesText(const std::vector<int>& tiles)
{
    QStringList parts;
    // Runs of consecutive values: three or more become "a-b", two are written as two numbers, and
    // one stays alone. {1, 2, 3, 16, 17} gives "1-3, 16, 17", which tilesFromText reads back as
    // the same list.
    for (std::size_t i = 0; i < tiles.size();) {
        std::size_t end = i + 1;
        while (end < tiles.size() && tiles[end] == tiles[end - 1] + 1)
            ++end;
        parts += end - i >= 3 ? QStringLiteral("%1-%2").arg(tiles[i]).arg(tiles[end - 1])
                              : QString::number(tiles[i]);
        if (end - i == 2)
            parts += QString::number(tiles[i + 1]);
        i = end;
    }
    return parts.join(QStringLiteral(", "));
}

QByteArray AutoTileRulesJson(const TAutoTileRuleSet& rules)
{
    // The text is built piece by piece, which fixes the layout: one class per line, its tiles as
    // range text, and each rule's fields in a set order.
    QByteArray text = "{\n  \"classes\": {";
    for (std::size_t i = 0; i < rules.classes.size(); ++i) {
        const TAutoTileClass& each = rules.classes[i];
        text += i ? ",\n    " : "\n    ";
        text += jsonString(each.name) + ": " + jsonString(AutoTileTilesText(each.tiles));
    }
    // With no classes, the output is "classes": {} on one line.
    text += rules.classes.empty() ? "},\n  \"rules\": [" : "\n  },\n  \"rules\": [";
    for (std::size_t r = 0; r < rules.rules.size(); ++r) {
        const TAutoTileRule& rule = rules.rules[r];
        text += r ? ",\n    {" : "\n    {";
        if (!rule.name.isEmpty())
            text += "\n      \"name\": " + jsonString(rule.name) + ',';
        // The tokens of each column padded to the widest, so that the square shows.
        std::vector<qsizetype> widths(std::size_t(rule.size), 0);
        // widths holds each column's longest token. A column holding "a", "ccc" and "bb" is 3
        // wide.
        for (qsizetype t = 0; t < rule.tokens.size(); ++t)
            widths[std::size_t(t % rule.size)] =
                std::max(widths[std::size_t(t % rule.size)], rule.tokens[t].size());
        text += "\n      \"pattern\": [";
        for (int row = 0; row < rule.size; ++row) {
            QString line;
            for (int column = 0; column < rule.size; ++column) {
                const QString& token = rule.tokens.value(row * rule.size + column);
                // Every column but the last is padded to its width plus one space. The last is
                // left bare, so rows end without spaces.
                line += column + 1 < rule.size
                            ? token.leftJustified(widths[std::size_t(column)] + 1, u' ')
                            : token;
            }
            // Later rows are indented to sit under the first, which follows "pattern": [ on the
            // same line.
            text += (row ? ",\n                  " : "") + jsonString(line);
        }
        text += "],\n      \"tiles\": [";
        // If any weight differs from 1, every tile is written as a [tile, weight] pair. Otherwise
        // plain numbers are written, which the parser reads as weight 1. A single tile is still
        // written as a list.
        const bool weighted = std::any_of(rule.tiles.begin(), rule.tiles.end(),
                                          [](const TAutoTileChoice& c) { return c.weight != 1; });
        for (std::size_t t = 0; t < rule.tiles.size(); ++t) {
            text += t ? ", " : "";
            text += weighted ? '[' + QByteArray::number(rule.tiles[t].tile) + ", " +
                                   jsonNumber(rule.tiles[t].weight) + ']'
                             : QByteArray::number(rule.tiles[t].tile);
        }
        text += ']';
        // chance and enabled are left out at 1 and true, the values parseRule keeps when the keys
        // are absent.
        if (rule.chance != 1)
            text += ",\n      \"chance\": " + jsonNumber(rule.chance);
        if (!rule.enabled)
            text += ",\n      \"enabled\": false";
        text += "\n    }";
    }
    // With no rules, the output is "rules": [] on one line.
    text += rules.rules.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return text;
}

void SaveAutoTileRules(const TAutoTileRuleSet& rules, const QString& fileName)
{
    const QByteArray text = AutoTileRulesJson(rules);
    // The file is opened only after the whole text has been built.
    TSafeSaveFile out(fileName);
    out.write(text.constData(), text.size());
    out.commit();
}
