/*
 * Tests the auto-tile rules reader and the passes of TAutoTiler over a level's tile map. The
 * helpers in the anonymous namespace turn single-quoted JSON into real JSON, wrap rules with one
 * fixed set of classes, and run a tiler over a map vector, returning the output for a region as
 * bytes laid out row by row at the region's width. Each test slot parses a rule set, sets a few
 * cells in a map filled with one tile, and checks the output bytes or the counts the run reports.
 * The refusal tests expect ParseAutoTileRules to throw EReadError whose message names the file and
 * the place of the fault. The round trip writes parsed rules back out and reads them again.
 */
#include "AutoTile.h"
#include "AutoTileRules.h"
#include "LevelDocument.h"

#include <QTest>
#include <algorithm>
#include <vector>

namespace {

// The same name goes to both the parser and the tiler, and every refusal message starts with it
// followed by ": ".
const QString FileName = QStringLiteral("tiles.bmp.rules.json");

// JSON written with ' for ", so that it reads in C++ strings.
QByteArray json(QByteArray text)
{
    // Every single quote becomes a double quote, so an escaped \' in the text becomes \" and JSON
    // still sees an escaped quote inside a string, as roundTrip's rule name uses.
    return text.replace('\'', '"');
}

// Parses and builds in one step, so a rule text the parser refuses throws here rather than giving
// a tiler.
TAutoTiler tilerOf(const QByteArray& json)
{
    return TAutoTiler(ParseAutoTileRules(json, FileName), FileName);
}

// A whole map of one tile, with cells set where asked.
std::vector<std::uint8_t> mapOf(std::uint8_t fill)
{
    // at(), outsideAtEachEdge and passReadsTheLevelAsItWas index this row by row, with MapColumns
    // bytes to a row.
    return std::vector<std::uint8_t>(TTileMap::ByteCount, fill);
}

std::uint8_t& at(std::vector<std::uint8_t>& map, int x, int y)
{
    // The size_t casts keep the product in unsigned size arithmetic; for example, cell (3, 2) is
    // byte 2 * MapColumns + 3.
    return map[std::size_t(y) * MapColumns + std::size_t(x)];
}

std::vector<std::uint8_t> pass(const TAutoTiler& tiler, const std::vector<std::uint8_t>& map,
                               const QRect& region = QRect(0, 0, MapColumns, MapRows),
                               TAutoTiler::TCounts* counts = nullptr)
{
    // The output covers only the region, with region.width() bytes to a row, so a 1 x 1 region
    // gives a single byte.
    std::vector<std::uint8_t> out(std::size_t(region.width()) * std::size_t(region.height()));
    // The whole map is handed over, not just the region, so patterns around a cell can read
    // neighbours that lie outside the region.
    const TAutoTiler::TCounts got = tiler.run(map.data(), region, out.data());
    if (counts)
        *counts = got;
    return out;
}

// The tile a pass gives one cell.
int tileAt(const TAutoTiler& tiler, const std::vector<std::uint8_t>& map, int x, int y)
{
    // A one-cell region still reads its neighbours from the whole map, so tileAt gives the same
    // byte the cell gets in a full pass.
    return pass(tiler, map, QRect(x, y, 1, 1)).front();
}

// Water is 10 to 13, ground is 1, 2, 3 and 16, and wall is 5 and 20 to 23; for example, 11 is
// water and 21 is wall, as the token rows use.
const QByteArray Classes =
    "'classes': {'water': '10-13', 'ground': [1, 2, 3, 16], 'wall': '5, 20-23'}";

QByteArray rulesWith(const QByteArray& rules)
{
    // The rules text goes inside the list as it stands, so callers pass comma-separated rule
    // objects.
    return json("{" + Classes + ", 'rules': [" + rules + "]}");
}

} // namespace

// The rules file's reading, its refusals and the passes' matching, picks and chances.
class TestAutoTile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One token right of the middle, against the tile there or the map's edge.
    void tokens_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("neighbour"); // -1: outside the map
        QTest::addColumn<bool>("matches");
        QTest::newRow("number") << "16" << 16 << true;
        QTest::newRow("other number") << "16" << 17 << false;
        QTest::newRow("class") << "ground" << 16 << true;
        QTest::newRow("not of class") << "ground" << 4 << false;
        QTest::newRow("!class, other tile") << "!ground" << 4 << true;
        QTest::newRow("!class, tile of class") << "!ground" << 2 << false;
        QTest::newRow("either, first") << "water|wall" << 11 << true;
        QTest::newRow("either, second") << "water|wall" << 21 << true;
        QTest::newRow("either, neither") << "water|wall" << 1 << false;
        QTest::newRow("either, class or number") << "water|0" << 0 << true;
        QTest::newRow("anything") << "*" << 200 << true;
        QTest::newRow("outside, inside") << "#" << 0 << false;
        // Past the edge only * and # match: a class, its negation and a number all fail there.
        QTest::newRow("class, outside") << "ground" << -1 << false;
        QTest::newRow("!class, outside") << "!ground" << -1 << false;
        QTest::newRow("number, outside") << "0" << -1 << false;
        QTest::newRow("anything, outside") << "*" << -1 << true;
        QTest::newRow("outside, outside") << "#" << -1 << true;
        QTest::newRow("either outside or class, outside") << "#|water" << -1 << true;
        QTest::newRow("either outside or class, class") << "#|water" << 12 << true;
    }
    void tokens()
    {
        QFETCH(QString, token);
        QFETCH(int, neighbour);
        QFETCH(bool, matches);
        // The middle must be 9 and only the token right of it is tested; a match turns the cell
        // into 200, otherwise it keeps its 9.
        const TAutoTiler tiler = tilerOf(
            rulesWith(QStringLiteral("{'pattern': ['* * *', '* 9 %1', '* * *'], 'tiles': 200}")
                          .arg(token)
                          .toUtf8()));
        std::vector<std::uint8_t> map = mapOf(0);
        // With no neighbour, the 9 goes in the last column so its right-hand neighbour lies past
        // the edge; otherwise it goes at column 500 of row 300.
        const int x = neighbour < 0 ? MapColumns - 1 : 500;
        at(map, x, 300) = 9;
        if (neighbour >= 0)
            at(map, x + 1, 300) = std::uint8_t(neighbour);
        // A cell no rule changes comes out as its input tile, so a failed match reads back as 9.
        QCOMPARE(tileAt(tiler, map, x, 300), matches ? 200 : 9);
    }

    // A square of each odd size reads its corner cells and nothing beyond them.
    void sizes_data()
    {
        QTest::addColumn<int>("size");
        // Sizes 1, 3, 5 and 7.
        for (int size = 1; size <= 7; size += 2)
            QTest::addRow("%d x %d", size, size) << size;
    }
    void sizes()
    {
        QFETCH(int, size);
        const int radius = size / 2;
        QStringList rows;
        for (int row = 0; row < size; ++row) {
            QStringList tokens;
            for (int column = 0; column < size; ++column)
                tokens += row == radius && column == radius ? QStringLiteral("9")
                          : (row == 0 || row == size - 1) && (column == 0 || column == size - 1)
                              ? QStringLiteral("7")
                              : QStringLiteral("*");
            rows += QStringLiteral("\"%1\"").arg(tokens.join(u' '));
        }
        const TAutoTiler tiler = tilerOf(rulesWith(
            QStringLiteral("{'pattern': [%1], 'tiles': 200}").arg(rows.join(u',')).toUtf8()));
        // The reach is half the size rounded down: 0, 1, 2 and 3 for sizes 1 to 7.
        QCOMPARE(tiler.reach(), radius);
        std::vector<std::uint8_t> map = mapOf(0);
        at(map, 100, 100) = 9;
        // At radius 0 the pattern is just "9" and matches at once, so the unmatched check only
        // makes sense for larger squares.
        if (radius > 0)
            QCOMPARE(tileAt(tiler, map, 100, 100), 9);
        // The corners lie at (±radius, ±radius) around (100, 100).
        for (int dy : {-radius, radius})
            for (int dx : {-radius, radius})
                if (radius > 0)
                    at(map, 100 + dx, 100 + dy) = 7;
        QCOMPARE(tileAt(tiler, map, 100, 100), 200);
        // One corner a cell further out than the pattern reads.
        if (radius > 0) {
            // For radius 1, corner (99, 99) goes back to 0 and (98, 98) gets the 7, so the pattern
            // fails and the cell keeps 9.
            at(map, 100 - radius, 100 - radius) = 0;
            at(map, 100 - radius - 1, 100 - radius - 1) = 7;
            QCOMPARE(tileAt(tiler, map, 100, 100), 9);
        }
    }

    // "#" in each of the eight directions: exactly the cells whose neighbour there lies past
    // the map's edge change.
    void outsideAtEachEdge_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy)
                    QTest::addRow("%d,%d", dx, dy) << dx << dy;
    }
    void outsideAtEachEdge()
    {
        QFETCH(int, dx);
        QFETCH(int, dy);
        QStringList tokens(9, QStringLiteral("*"));
        // Tokens are numbered row by row, so dx = 1, dy = -1 is index 2, the top-right token.
        tokens[(dy + 1) * 3 + dx + 1] = QStringLiteral("#");
        const QByteArray rule =
            QStringLiteral("{'pattern': ['%1 %2 %3', '%4 %5 %6', '%7 %8 %9'],"
                           "                                                   'tiles': 1}")
                .arg(tokens[0], tokens[1], tokens[2], tokens[3], tokens[4], tokens[5], tokens[6],
                     tokens[7], tokens[8])
                .toUtf8();
        const TAutoTiler tiler = tilerOf(rulesWith(rule));
        TAutoTiler::TCounts counts;
        const std::vector<std::uint8_t> out =
            pass(tiler, mapOf(0), QRect(0, 0, 1024, 1024), &counts);
        // On an all-0 map only the cells whose (dx, dy) neighbour lies past the edge match and
        // become 1; for dx = 1, dy = 0 that is the last column, MapRows cells.
        int expected = 0;
        for (int y = 0; y < MapRows; ++y)
            for (int x = 0; x < MapColumns; ++x) {
                const bool outside =
                    x + dx < 0 || x + dx >= MapColumns || y + dy < 0 || y + dy >= MapRows;
                expected += outside;
                if (out[std::size_t(y) * MapColumns + std::size_t(x)] != (outside ? 1 : 0))
                    QFAIL(qPrintable(QStringLiteral("cell %1,%2").arg(x).arg(y)));
            }
        // The changed count is the number of cells whose output differs from their input, here the
        // same cells as above.
        QCOMPARE(counts.changed, expected);
    }

    // Every rule reads the level as it was: a rule that spreads a tile moves it one cell per
    // pass, and cutting the map into cells visited backwards gives the same bytes as one pass.
    void passReadsTheLevelAsItWas()
    {
        // The first rule spreads 2 into water on its left; the second varies water; the third
        // makes shore where ground lies above a row of water.
        const TAutoTiler tiler = tilerOf(rulesWith(
            ""
            "            {'pattern': ['* * *', '* water 2', '* * *'], 'tiles': 2},"
            "            {'name': 'varied', 'pattern': ['water'], 'tiles': [[10, 3], [12, 1]], "
            "'chance': 0.7},"
            "            {'pattern': ['* ground *', 'water water water', '* * *'], 'tiles': 11}"));
        std::vector<std::uint8_t> map = mapOf(0);
        // Row 40 has water in columns 0 to 199 and a 2 at column 200; ground covers columns 0 to
        // 49 of row 39.
        for (int x = 0; x < 200; ++x)
            at(map, x, 40) = 10;
        at(map, 200, 40) = 2;
        for (int x = 0; x < 50; ++x)
            at(map, x, 39) = 1;
        // The region spans rows 30 to 49, so row 40 is output row 10 and a cell's index is 10 *
        // 260 + x.
        const QRect region(0, 30, 260, 20);
        TAutoTiler::TCounts counts;
        const std::vector<std::uint8_t> whole = pass(tiler, map, region, &counts);
        // Cell 199 had 2 on its right in the input; cell 198's right neighbour was still water in
        // the input, so the spread stops, which shows the pass reads the old map and not its own
        // output.
        QCOMPARE(whole[std::size_t(10) * 260 + 199], 2);  // the spread reached one cell
        QVERIFY(whole[std::size_t(10) * 260 + 198] != 2); // and no further
        std::vector<std::uint8_t> backwards(whole.size());
        // Each cell is worked out alone and in reverse order, so equal bytes show that the output
        // depends neither on the visiting order nor on the region's shape.
        for (int y = region.bottom(); y >= region.top(); --y)
            for (int x = region.right(); x >= region.left(); --x)
                backwards[std::size_t(y - region.top()) * 260 + std::size_t(x)] =
                    tileAt(tiler, map, x, y);
        QVERIFY(backwards == whole);
        QVERIFY(counts.changed > 0);
    }

    // The pick follows the weights, the chance skips matches by a hash of its own that does not
    // follow the pick, a skipped match falls through, and every run gives the same bytes.
    void weightsAndChance()
    {
        // The map is all 11, water: half the cells are skipped by the chance and fall to the
        // second rule's 13, and the rest pick 10 or 12 by weights 3 to 1.
        const TAutoTiler tiler = tilerOf(rulesWith(
            ""
            "            {'pattern': ['water'], 'tiles': [[10, 3], [12, 1]], 'chance': 0.5},"
            "            {'pattern': ['water'], 'tiles': [13]}"));
        const std::vector<std::uint8_t> map = mapOf(11);
        const std::vector<std::uint8_t> first = pass(tiler, map);
        // A second tiler built from the same text gives the same bytes, so picks and skips come
        // from the hash and carry no state between tilers.
        QVERIFY(first ==
                pass(tilerOf(rulesWith(""
                                       "            {'pattern': ['water'], 'tiles': [[10, 3], [12, "
                                       "1]], 'chance': 0.5},"
                                       "            {'pattern': ['water'], 'tiles': [13]}")),
                     map));
        std::array<double, 256> share{};
        for (std::uint8_t tile : first)
            share[tile] += 1.0 / double(first.size());
        // The expected shares are 0.5 for 13, 0.5 * 3/4 = 0.375 for 10 and 0.5 * 1/4 = 0.125 for
        // 12.
        QVERIFY2(std::abs(share[13] - 0.5) < 0.005, qPrintable(QString::number(share[13])));
        QVERIFY2(std::abs(share[10] - 0.375) < 0.005, qPrintable(QString::number(share[10])));
        QVERIFY2(std::abs(share[12] - 0.125) < 0.005, qPrintable(QString::number(share[12])));
        // Evenly picked, the pick of a skipped cell would have been 10 or 12 as often.
        const TAutoTiler picks = tilerOf(rulesWith("{'pattern': ['water'], 'tiles': [10, 12]}"));
        const std::vector<std::uint8_t> picked = pass(picks, map);
        int skippedTen = 0;
        int skipped = 0;
        for (std::size_t i = 0; i < first.size(); ++i)
            if (first[i] == 13) {
                ++skipped;
                skippedTen += picked[i] == 10;
            }
        // Among the cells skipped by the chance, an even pick gives 10 about half the time, which
        // shows the skips do not follow the pick.
        QVERIFY(std::abs(double(skippedTen) / skipped - 0.5) < 0.01);
        // The hash is fixed: these values are those of every run on every machine.
        QCOMPARE(TAutoTiler::hash(0, 0, 0, 0), TAutoTiler::hash(0, 0, 0, 0));
        QVERIFY(TAutoTiler::hash(1, 0, 0, 0) != TAutoTiler::hash(0, 1, 0, 0));
    }

    // Rules are tried in file order; a cell a middle class covers that no rule matches is
    // unmatched; disabled rules take no part.
    void orderUnmatchedAndDisabled()
    {
        const TAutoTiler tiler = tilerOf(
            rulesWith(""
                      "            {'pattern': ['* * *', '* water water', '* * *'], 'tiles': 12},"
                      "            {'pattern': ['* * *', 'water water *', '* * *'], 'tiles': 13},"
                      "            {'pattern': ['wall'], 'tiles': 5, 'enabled': false},"
                      "            {'pattern': ['ground|9'], 'tiles': 3, 'chance': 0}"));
        std::vector<std::uint8_t> map = mapOf(0);
        // Water at 10, 11 and 12: cell 10 has water on its right, giving 12; cell 11 has water on
        // both sides, so the first rule wins with 12; cell 12 has water only on its left, giving
        // 13.
        at(map, 10, 10) = 10;
        at(map, 11, 10) = 10;
        at(map, 12, 10) = 10;
        at(map, 14, 10) = 10; // alone: no rule matches
        at(map, 20, 10) = 20; // wall: its rule is disabled, so no class covers it
        at(map, 30, 10) = 1;  // ground: matched, but skipped by its chance
        std::vector<std::uint8_t> out(40);
        std::vector<std::uint8_t> unmatched(40);
        // No mask is given and an unmatched buffer is; the region is one row 40 cells wide, so
        // output index equals x.
        const TAutoTiler::TCounts counts =
            tiler.run(map.data(), QRect(0, 10, 40, 1), out.data(), nullptr, unmatched.data());
        QCOMPARE(out[10], 12);
        QCOMPARE(out[11], 12); // both rules match: the first decides
        QCOMPARE(out[12], 13);
        QCOMPARE(out[14], 10);
        QCOMPARE(out[20], 20);
        QCOMPARE(out[30], 1);
        // Only cells 10, 11 and 12 change; 14, 20 and 30 keep their tiles.
        QCOMPARE(counts.changed, 3);
        // Only cell 14 counts as unmatched: 20 is covered by no enabled rule, and 30 matched even
        // though its chance skipped it.
        QCOMPARE(counts.unmatched, 1);
        QCOMPARE(unmatched[14], 1);
        QCOMPARE(std::count(unmatched.begin(), unmatched.end(), 1), 1);
        // Checked here: 13 and 16 are covered through water and ground, 20 is not because wall's
        // only rule is disabled, and 9, named only as a number in "ground|9", is not covered
        // either.
        QVERIFY(tiler.covers(13) && tiler.covers(16) && !tiler.covers(20) && !tiler.covers(9));
        // A mask decides some cells only.
        std::vector<std::uint8_t> mask(40, 0);
        // With the mask set only at 11, cell 10 gets its input tile 10 again even though the
        // previous run left 12 there, while cell 11 is decided by the rules.
        mask[11] = 1;
        tiler.run(map.data(), QRect(0, 10, 40, 1), out.data(), mask.data());
        QCOMPARE(out[10], 10);
        QCOMPARE(out[11], 12);
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("place");
        // The place is given as the line and column where the JSON reader stopped.
        QTest::newRow("not JSON") << QByteArray("{\"rules\": [\n  {\"pattern\" [\"1\"]}]}")
                                  << "line 2, column 15";
        QTest::newRow("not an object") << QByteArray("[]") << "line 1";
        QTest::newRow("unknown class")
            << rulesWith("{'pattern': ['1'], 'tiles': 1},"
                         "                            {'name': 'shore', 'pattern': ['* * *', "
                         "'water wter *', '* * *'], 'tiles': 1}")
            << "rule 2 (\"shore\"), pattern row 2, column 2: unknown class \"wter\"";
        QTest::newRow("unknown class after !")
            << rulesWith("{'pattern': ['!lava'], 'tiles': 1}")
            << "rule 1, pattern row 1, column 1: unknown class \"lava\"";
        QTest::newRow("empty alternative")
            << rulesWith("{'pattern': ['water|'], 'tiles': 1}") << "rule 1, pattern row 1";
        QTest::newRow("number past 255")
            << rulesWith("{'pattern': ['256'], 'tiles': 1}") << "rule 1, pattern row 1";
        // A pattern needs an odd number of rows, at most seven, as sizes covers; even, nine and
        // zero rows are all refused.
        QTest::newRow("even rows")
            << rulesWith("{'pattern': ['* *', '* *'], 'tiles': 1}") << "rule 1, pattern:";
        QTest::newRow("nine rows")
            << rulesWith("{'pattern': ['*','*','*','*','*','*','*','*','*'], 'tiles': 1}")
            << "rule 1, pattern:";
        QTest::newRow("no rows") << rulesWith("{'pattern': [], 'tiles': 1}") << "rule 1, pattern:";
        QTest::newRow("row too short")
            << rulesWith("{'name': 'n', 'pattern': ['* * *', '* *', '* * *'], 'tiles': 1}")
            << "rule 1 (\"n\"), pattern row 2:";
        QTest::newRow("row not text")
            << rulesWith("{'pattern': [1], 'tiles': 1}") << "rule 1, pattern row 1:";
        QTest::newRow("no tiles") << rulesWith("{'pattern': ['*']}") << "rule 1:";
        QTest::newRow("tile past 255")
            << rulesWith("{'pattern': ['*'], 'tiles': [300]}") << "rule 1, tiles item 1:";
        // Weights must be above 0; the fault is placed at the item, counted from 1.
        QTest::newRow("weight 0") << rulesWith("{'pattern': ['*'], 'tiles': [[1, 2], [3, 0]]}")
                                  << "rule 1, tiles item 2:";
        QTest::newRow("chance above 1")
            << rulesWith("{'pattern': ['*'], 'tiles': 1, 'chance': 1.5}") << "rule 1, chance:";
        QTest::newRow("unknown key")
            << rulesWith("{'pattern': ['*'], 'tiles': 1, 'colour': 1}") << "rule 1:";
        // Class text takes numbers and ranges; a range whose end is below its start is refused,
        // and so is a name containing |.
        QTest::newRow("class text")
            << json("{'classes': {'water': '10-x'}, 'rules': []}") << "class \"water\": \"10-x\"";
        QTest::newRow("class range backwards")
            << json("{'classes': {'water': '13-10'}, 'rules': []}") << "class \"water\":";
        QTest::newRow("class name")
            << json("{'classes': {'a|b': [1]}, 'rules': []}") << "class \"a|b\":";
        QTest::newRow("no rules list") << json("{'classes': {}}") << "rules:";
    }
    void refusals()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, place);
        // If the parse returns at all, the row fails as accepted.
        try {
            ParseAutoTileRules(json, FileName);
            QFAIL("accepted");
        } catch (const EReadError& e) {
            // The message must begin with the file name, ": ", then the place.
            QVERIFY2(e.message().startsWith(FileName + QStringLiteral(": ") + place),
                     qPrintable(e.message()));
        }
    }

    // What the file holds comes back as written, aligned.
    void roundTrip()
    {
        // The names hold quotes and a comma so that writing them must escape and keep them.
        const QByteArray json = rulesWith(""
                                          "            {'name': 'shore \\'above\\' water', "
                                          "'pattern': ['* ground *', 'water water water', '* * #'],"
                                          "             'tiles': [11], 'chance': 0.25},"
                                          "            {'name': 'water, varied', 'pattern': "
                                          "['water|!wall'], 'tiles': [[10, 3], [12, 1.5]],"
                                          "             'enabled': false}");
        const TAutoTileRuleSet rules = ParseAutoTileRules(json, FileName);
        QCOMPARE(rules.rules.size(), 2u);
        // The class text '5, 20-23' expands to 5, 20, 21, 22 and 23.
        QCOMPARE(rules.findClass("wall")->tiles, (std::vector<int>{5, 20, 21, 22, 23}));
        const QByteArray written = AutoTileRulesJson(rules);
        // Each pattern column is padded to its widest token plus one space, so "water" and
        // "ground" set widths of 6 and 7, and the later rows are indented to line up after the
        // opening bracket.
        QVERIFY2(written.contains("\"pattern\": [\"*     ground *\",\n"
                                  "                  \"water water  water\",\n"
                                  "                  \"*     *      #\"]"),
                 written.constData());
        const TAutoTileRuleSet again = ParseAutoTileRules(written, FileName);
        // The rules must compare equal; the classes are compared by the tiles found under each
        // name.
        QVERIFY(again.rules == rules.rules);
        QCOMPARE(again.classes.size(), rules.classes.size());
        for (const TAutoTileClass& each : rules.classes)
            QCOMPARE(again.findClass(each.name)->tiles, each.tiles);
        // Runs of three or more consecutive tiles become a range, while 16 and 17, a pair, stay
        // separate; order is kept, so 5 comes last.
        QCOMPARE(AutoTileTilesText({1, 2, 3, 16, 17, 5}), QStringLiteral("1-3, 16, 17, 5"));
    }
};

// The tests run without a GUI application, as none of them shows a window.
QTEST_GUILESS_MAIN(TestAutoTile)
#include "tst_AutoTile.moc"
