// export-tmx and import-tmx, run as a user runs them.
#include "ToolRun.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The source tree's path, given at build time through ORDELIN_SOURCE_DIR. Used as the working
// folder wherever a level's relative names such as examples/tiles.bmp must resolve.
const QString sourceDir = QStringLiteral(ORDELIN_SOURCE_DIR);

// The level that the tmx_*.tmx fixtures were made from (by export-tmx, then saved by Tiled in
// each of its layer formats).
const QByteArray fixtureMapLevel = R"({
  "header": {"prefix": "0102030405060708", "fixedWidth": 0, "fixedHeight": 1, "spare": "0a0b",
             "tileWidth": 16, "tileHeight": 16, "tilesPerRow": 4, "width": 6, "height": 3,
             "tileBitmapFile": "examples/tiles.bmp", "objectFile": "", "trailer": "deadbeef"},
  "rows": [[0, 1, 2, 3, 4, 5], [255, 254, 0, 0, 7, 0], [9, 9, 9, 0, 0, 1]],
  "objects": [{"type": 1, "param": -5, "x": 16, "y": 8},
              {"type": 20, "param": 2147483647, "x": -4, "y": 40}]
})";

// Returns the 128-byte name field at offset, up to its first NUL byte, or all 128 bytes if there
// is none. The tests use offsets 36 and 164; 36 + 128 = 164, and 164 + 128 = 292, where the 4-byte
// trailer begins.
QByteArray nameField(const QByteArray& level, int offset)
{
    const QByteArray field = level.mid(offset, 128);
    const qsizetype end = field.indexOf('\0');
    return end < 0 ? field : field.left(end);
}

// A fixture with each pair of edits (a text to find, the text to put in its place) applied;
// empty when a text to find is not there.
QByteArray editedFixture(const QString& name, const QList<QByteArray>& edits)
{
    // Edits are read in pairs; a last unpaired entry is skipped because i + 1 must stay below the
    // size. replace swaps every occurrence, and each pair sees the text left by the pairs before
    // it.
    QByteArray text = fileBytes(fixture(name));
    for (qsizetype i = 0; i + 1 < edits.size(); i += 2) {
        // Returning empty rather than the unedited text lets callers fail with QVERIFY instead of
        // testing a map the edit never reached.
        if (!text.contains(edits[i]))
            return {};
        text.replace(edits[i], edits[i + 1]);
    }
    return text;
}

QString hex(const QByteArray& bytes)
{
    // toHex writes lowercase digits, which the map properties must match.
    return QString::fromLatin1(bytes.toHex());
}

QString absoluteIn(const QString& folder, const QString& name)
{
    // cleanPath folds "." and ".." parts and doubled slashes, so two names for the same file
    // compare equal.
    return QDir::cleanPath(QDir(folder).absoluteFilePath(name));
}

// A property's text inside depth nested elements, split between the innermost two.
QByteArray nestedText(int depth, const QByteArray& outer, const QByteArray& inner)
{
    // Depth counts <e> elements. For example, depth 2 with "dead" and "beef" gives
    // "<e>dead<e>beef</e></e>", and the property's text is the joined "deadbeef".
    return QByteArray("<e>").repeated(depth - 1) + outer + "<e>" + inner + "</e>" +
           QByteArray("</e>").repeated(depth - 1);
}

} // namespace

// One QTemporaryDir serves every test function and row. That lets expectedFixtureLevel keep its
// imported level, and it is why folder names carry the data tag.
class TestTmx : public QObject
{
    Q_OBJECT

private slots:
    void exportFollowsTmxRules_data();
    void exportFollowsTmxRules();
    void importReadsEachEncoding_data();
    void importReadsEachEncoding();
    void importReadsWhatTiledUsersWrite_data();
    void importReadsWhatTiledUsersWrite();
    void importedTileBitmapName_data();
    void importedTileBitmapName();
    void misfitIsRefused_data();
    void misfitIsRefused();
    void tilesetFileSizeIsCapped_data();
    void tilesetFileSizeIsCapped();
    void objectCountIsCapped_data();
    void objectCountIsCapped();
    void roundTripIsResave_data();
    void roundTripIsResave();
    void commandErrors_data();
    void commandErrors();
    void helpNamesTheCommands();

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // A new empty folder in the temporary one.
    QString folder(const QString& name) const
    {
        const QString made = path(name);
        QDir().mkpath(made);
        return made;
    }
    // The level that fixtureMapLevel imports to, as `import` writes it.
    QByteArray expectedFixtureLevel();
};

// The JSON is imported once, and later calls read the stored fixture-map.lev. Returns empty if
// writing or importing fails, which callers check with QVERIFY, except tilesetFileSizeIsCapped.
QByteArray TestTmx::expectedFixtureLevel()
{
    const QString json = path("fixture-map.json");
    const QString level = path("fixture-map.lev");
    // The && short-circuits, so the JSON is written and imported only while the level file is
    // absent.
    if (!QFile::exists(level) &&
        (!writeFileBytes(json, fixtureMapLevel) || runTool({"import", json, level}).exitCode != 0))
        return {};
    return fileBytes(level);
}

// fromSourceDir runs the tool in the source tree instead of a new folder. catalogue, if given, is
// copied there as objects.lbj. objects holds "name|width|height" per object. The last two columns
// name the optional map properties this level must carry.
void TestTmx::exportFollowsTmxRules_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("fromSourceDir");
    QTest::addColumn<QString>("catalogue");
    // Per object: name, width and height in the map.
    QTest::addColumn<QStringList>("objects");
    QTest::addColumn<QStringList>("fieldProperties");
    QTest::addColumn<QStringList>("metricProperties");

    // Run in the source tree so that the example's relative bitmap name resolves to a real image.
    QTest::newRow("example level")
        << sourceDir + "/examples/level.lev" << true << QString()
        << QStringList{"Player start|24|24", "Coin|24|24", "Coin|24|24",   "Coin|24|24",
                       "Spikes|24|24",       "Door|16|32", "Trigger|16|16"}
        << QStringList() << QStringList();
    // The catalogue gives each object its size; the empty name before the first bar means the
    // exported object's name is empty.
    QTest::newRow("carried bytes, undescribed types")
        << fixture("level_carried_bytes.lev") << false << "catalogue_two.lbj"
        << QStringList{"|32|24", "|32|24"} << QStringList{"tileBitmapFileField", "objectFileField"}
        << QStringList();
    QTest::newRow("non-UTF-8 name, fixed sizes")
        << fixture("level_tmx_names.lev") << false << QString() << QStringList{"|8|12", "|8|12"}
        << QStringList{"tileBitmapFileField", "objectFileField"} << QStringList();
    // The raw metrics appear as properties, while the map's own attributes show them clamped by
    // shown below.
    QTest::newRow("metrics a map cannot show")
        << fixture("level_zero_metrics.lev") << false << QString() << QStringList() << QStringList()
        << QStringList{"tileWidth", "tileHeight", "tilesPerRow"};
}

void TestTmx::exportFollowsTmxRules()
{
    QFETCH(QString, level);
    QFETCH(bool, fromSourceDir);
    QFETCH(QString, catalogue);
    QFETCH(QStringList, objects);
    QFETCH(QStringList, fieldProperties);
    QFETCH(QStringList, metricProperties);
    // Spaces in the data tag become dashes so the tag can serve as a folder name.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
    const QString current = fromSourceDir ? sourceDir : folder(tag + "-current");
    if (!catalogue.isEmpty())
        QVERIFY(QFile::copy(fixture(catalogue), current + "/objects.lbj"));
    // Elsewhere than the current folder, so that names relative to one are not to the other.
    const QString mapFolder = folder(tag + "-maps/sub");
    const QString tmx = mapFolder + "/level.tmx";
    // The export runs in current, so the level's relative names are resolved against that folder.
    const TToolRun run = runTool({"export-tmx", level, tmx}, current);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // Success must come with no warnings on standard error either.
    QVERIFY(run.err.isEmpty());

    // The checks read the level's bytes directly. Bytes 0 to 7 are the prefix, 8 and 9 the fixed
    // flags, 10 and 11 spare, and the ints at 12, 16, 20, 24, 28 and 32 are tile width, tile
    // height, tiles per row, width, height and object count. Name fields sit at 36 and 164, the
    // trailer at 292, and cells from 296.
    const QByteArray stored = fileBytes(level);
    const int width = int32At(stored, 24);
    const int height = int32At(stored, 28);
    // Clamps to the range a map can show. For example, a tile width of 0 is expected as "1", and
    // one of 5000 as "4096".
    auto shown = [](int metric) { return QString::number(qBound(1, metric, 4096)); };
    // A null root means the tool wrote something that did not parse as XML; it is checked before
    // use.
    const std::shared_ptr<TXmlNode> root = parseXml(fileBytes(tmx));
    QVERIFY(root);
    const TXmlNode& map = *root;
    QCOMPARE(map.name, "map");
    QCOMPARE(map["version"], "1.8");
    QCOMPARE(map["orientation"], "orthogonal");
    QCOMPARE(map["renderorder"], "right-down");
    QCOMPARE(map["infinite"], "0");
    QCOMPARE(map["width"], QString::number(width));
    QCOMPARE(map["height"], QString::number(height));
    QCOMPARE(map["tilewidth"], shown(int32At(stored, 12)));
    QCOMPARE(map["tileheight"], shown(int32At(stored, 16)));

    // Header fields without a place in TMX.
    const QHash<QString, const TXmlNode*> properties = map.properties();
    // "<missing>" lets an absent property compare as a distinct string instead of matching an
    // empty value.
    auto property = [&](const QString& name) {
        const TXmlNode* found = properties.value(name);
        return found ? (*found)["value"] : QStringLiteral("<missing>");
    };
    QCOMPARE(property("prefix"), hex(stored.mid(0, 8)));
    // The quint8 cast prints a stored byte 200 as 200 rather than as a negative char.
    QCOMPARE(property("fixedWidth"), QString::number(quint8(stored[8])));
    QCOMPARE(property("fixedHeight"), QString::number(quint8(stored[9])));
    // Checked before the next line dereferences value() directly, which would otherwise be a null
    // pointer.
    QVERIFY(properties.contains("fixedWidth"));
    QCOMPARE((*properties.value("fixedWidth"))["type"], "int");
    QCOMPARE(property("spare"), hex(stored.mid(10, 2)));
    QCOMPARE(property("trailer"), hex(stored.mid(292, 4)));
    QCOMPARE(property("tileBitmapFile"), QFile::decodeName(nameField(stored, 36)));
    QCOMPARE(property("objectFile"), QFile::decodeName(nameField(stored, 164)));
    // The 128-byte field is expected in hex only for rows that list it; for every other row the
    // property must be absent.
    for (const auto& [name, offset] :
         {std::pair{"tileBitmapFileField", 36}, {"objectFileField", 164}})
        QCOMPARE(property(name), fieldProperties.contains(name) ? hex(stored.mid(offset, 128))
                                                                : QStringLiteral("<missing>"));
    // A raw metric becomes a property only for rows that list it; otherwise the map attributes
    // alone carry it.
    for (const auto& [name, offset] :
         {std::pair{"tileWidth", 12}, {"tileHeight", 16}, {"tilesPerRow", 20}})
        QCOMPARE(property(name), metricProperties.contains(name)
                                     ? QString::number(int32At(stored, offset))
                                     : QStringLiteral("<missing>"));

    // One tileset of 256 tiles, cut as the view cuts them, its image named from the map.
    const QList<const TXmlNode*> tilesets = map.all("tileset");
    QCOMPARE(tilesets.size(), 1);
    const TXmlNode& tileset = *tilesets.first();
    QCOMPARE(tileset["firstgid"], "1");
    // Always 256: one tile for each value a cell byte can hold.
    QCOMPARE(tileset["tilecount"], "256");
    QCOMPARE(tileset["columns"], shown(int32At(stored, 20)));
    QCOMPARE(tileset["tilewidth"], map["tilewidth"]);
    QCOMPARE(tileset["tileheight"], map["tileheight"]);
    const QString bitmap = QFile::decodeName(nameField(stored, 36));
    const TXmlNode* image = tileset.first("image");
    // The image element exists exactly when the level names a bitmap.
    QCOMPARE(image != nullptr, !bitmap.isEmpty());
    if (image) {
        QVERIFY(QDir::isRelativePath((*image)["source"]));
        // The source is relative to the map's folder, while the level's name is relative to the
        // working folder. Both must resolve to the same file.
        QCOMPARE(absoluteIn(mapFolder, (*image)["source"]), absoluteIn(current, bitmap));
    }

    // One tile layer in CSV, a line per row, gid = tile + firstgid.
    const QList<const TXmlNode*> layers = map.all("layer");
    QCOMPARE(layers.size(), 1);
    QCOMPARE((*layers.first())["width"], map["width"]);
    QCOMPARE((*layers.first())["height"], map["height"]);
    const TXmlNode* data = layers.first()->first("data");
    QVERIFY(data);
    QCOMPARE((*data)["encoding"], "csv");
    QVERIFY(!data->attributes.contains("compression"));
    // The CSV is framed by a newline at each end, which mid strips before splitting into rows.
    QVERIFY(data->text.startsWith('\n') && data->text.endsWith('\n'));
    const QStringList lines = data->text.mid(1, data->text.size() - 2).split('\n');
    // With width 0 the framed text is "\n\n", which leaves one empty line. The loop below then
    // checks no cells.
    QCOMPARE(lines.size(), width > 0 ? height : 1);
    for (int y = 0; y < height && width > 0; ++y) {
        QString line = lines[y];
        // Every line but the last ends with a comma.
        QCOMPARE(line.endsWith(','), y + 1 < height);
        if (y + 1 < height)
            line.chop(1);
        const QStringList gids = line.split(',');
        QCOMPARE(gids.size(), width);
        for (int x = 0; x < width; ++x)
            QCOMPARE(gids[x], QString::number(quint8(stored[296 + y * width + x]) + 1));
    }

    // One object layer, the records in list order.
    const QList<const TXmlNode*> groups = map.all("objectgroup");
    QCOMPARE(groups.size(), 1);
    const QList<const TXmlNode*> placed = groups.first()->all("object");
    QCOMPARE(placed.size(), int32At(stored, 32));
    QCOMPARE(placed.size(), objects.size());
    for (int i = 0; i < placed.size(); ++i) {
        const TXmlNode& object = *placed[i];
        // Objects follow the cells, 16 bytes each: type, param, x and y at offsets 0, 4, 8 and 12.
        // For example, in a 6 × 3 level object 1 starts at 296 + 18 + 16 = 330.
        const int record = 296 + width * height + 16 * i;
        const QStringList expected = objects[i].split('|');
        QCOMPARE(object["name"], expected[0]);
        QCOMPARE(object["width"], expected[1]);
        QCOMPARE(object["height"], expected[2]);
        QCOMPARE(object["x"], QString::number(int32At(stored, record + 8)));
        QCOMPARE(object["y"], QString::number(int32At(stored, record + 12)));
        const QHash<QString, const TXmlNode*> own = object.properties();
        // Exactly two properties, so no other data travels on an object.
        QCOMPARE(own.size(), 2);
        QVERIFY(own.contains("type") && own.contains("param"));
        QCOMPARE((*own.value("type"))["value"], QString::number(int32At(stored, record)));
        QCOMPARE((*own.value("param"))["value"], QString::number(int32At(stored, record + 4)));
        QCOMPARE((*own.value("type"))["type"], "int");
        QCOMPARE((*own.value("param"))["type"], "int");
    }
}

// All six fixtures hold the same level, stored with each layer encoding or with the tileset in its
// own file. Each must import to exactly the bytes that importing fixtureMapLevel gives.
void TestTmx::importReadsEachEncoding_data()
{
    QTest::addColumn<QString>("map");
    QTest::newRow("CSV") << "tmx_csv.tmx";
    QTest::newRow("base64") << "tmx_base64.tmx";
    QTest::newRow("base64 and zlib") << "tmx_zlib.tmx";
    QTest::newRow("base64 and gzip") << "tmx_gzip.tmx";
    QTest::newRow("base64 and zstd") << "tmx_zstd.tmx";
    QTest::newRow("external tileset") << "tmx_external.tmx";
}

void TestTmx::importReadsEachEncoding()
{
    QFETCH(QString, map);
    const QString out = path("imported-" + map + ".lev");
    const TToolRun run = runTool({"import-tmx", fixture(map), out}, sourceDir);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // A successful import prints nothing on either stream.
    QVERIFY(run.err.isEmpty() && run.out.isEmpty());
    const QByteArray expected = expectedFixtureLevel();
    QVERIFY(!expected.isEmpty());
    QCOMPARE(fileBytes(out), expected);
}

// After each row's edits the import must still equal the fixture level, so each row shows a form
// that reads the same.
void TestTmx::importReadsWhatTiledUsersWrite_data()
{
    // Edits of tmx_csv.tmx, pairs of text to find and to put in its place, that leave the level
    // as it was.
    QTest::addColumn<QList<QByteArray>>("edits");
    // Row 1 holds tiles 255, 254, 0, 0, 7, 0, written as gids 256,255,1,1,8,1. Turning the first
    // gid 1 into 0 must still give tile 0.
    QTest::newRow("an empty cell is tile 0")
        << QList<QByteArray>{"256,255,1,1,8,1", "256,255,0,1,8,1"};
    QTest::newRow("a comma after the last gid")
        << QList<QByteArray>{"10,10,10,1,1,2\n", "10,10,10,1,1,2,\n"};
    // Positions are rounded to the nearest pixel: 15.5 gives 16 and 8.49 gives 8.
    QTest::newRow("positions snap to whole pixels")
        << QList<QByteArray>{R"(x="16" y="8")", R"(x="15.5" y="8.49")"};
    // With 16-pixel tiles, a tile object at y 24 is read back as y 24 − 16 = 8.
    QTest::newRow("a tile object stands on its bottom edge") << QList<QByteArray>{
        R"(<object id="1" x="16" y="8")", R"(<object id="1" gid="3" x="16" y="24")"};
    // The int property type is removed from object 1, and Tiled's type attribute gives the same
    // type instead.
    QTest::newRow("Tiled's object type for a missing property")
        << QList<QByteArray>{"    <property name=\"type\" type=\"int\" value=\"1\"/>\n", "",
                             R"(<object id="1")", R"(<object id="1" type="1")"};
    QTest::newRow("a string property as text")
        << QList<QByteArray>{R"(<property name="trailer" value="deadbeef"/>)",
                             R"(<property name="trailer">deadbeef</property>)"};
    // Sixteen levels of nesting are still read; seventeen are refused in misfitIsRefused.
    QTest::newRow("a property's text in elements 16 deep") << QList<QByteArray>{
        R"(<property name="trailer" value="deadbeef"/>)",
        R"(<property name="trailer">)" + nestedText(16, "dead", "beef") + "</property>"};
    // An editorsettings element and an extra map property are ignored and leave no trace in the
    // level.
    QTest::newRow("properties and elements of the user's own") << QList<QByteArray>{
        " <tileset ",
        " <editorsettings><export target=\"x.json\" format=\"json\"/>"
        "</editorsettings>\n <tileset ",
        "<properties>", "<properties><property name=\"author\" value=\"me\"/>"};
    // Opacity, offset and visibility of the tile layer do not reach the level.
    QTest::newRow("layer offsets and opacity")
        << QList<QByteArray>{R"(<layer id="1" name="Tiles")",
                             R"(<layer id="1" name="Tiles" opacity="0.5" offsetx="3" visible="0")"};
}

void TestTmx::importReadsWhatTiledUsersWrite()
{
    QFETCH(QList<QByteArray>, edits);
    // The edited map lies elsewhere; it names the same image.
    edits << "../../examples/tiles.bmp" << QFile::encodeName(sourceDir + "/examples/tiles.bmp");
    // The source-relative image edit is appended last, so it applies after the row's own edits.
    const QByteArray text = editedFixture("tmx_csv.tmx", edits);
    QVERIFY(!text.isEmpty());
    const QString tmx = path("edited.tmx");
    const QString out = path("edited.lev");
    QVERIFY(writeFileBytes(tmx, text));
    // Removed first, so a file left by an earlier row cannot pass for this row's output.
    QFile::remove(out);
    const TToolRun run = runTool({"import-tmx", tmx, out}, sourceDir);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QByteArray expected = expectedFixtureLevel();
    QVERIFY(!expected.isEmpty());
    QCOMPARE(fileBytes(out), expected);
}

// The bitmap name stored depends on the working folder. It is relative when the image lies below
// that folder and absolute when it does not.
void TestTmx::importedTileBitmapName_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("the level's own name, which still names the image")
        << sourceDir << QByteArray("examples/tiles.bmp");
    QTest::newRow("relative below the current folder")
        << sourceDir + "/examples" << QByteArray("tiles.bmp");
    QTest::newRow("absolute outside it")
        << sourceDir + "/tests" << QFile::encodeName(sourceDir + "/examples/tiles.bmp");
}

void TestTmx::importedTileBitmapName()
{
    QFETCH(QString, current);
    QFETCH(QByteArray, name);
    // Both the inline and the external tileset must give the same stored name.
    for (const QString map : {"tmx_csv.tmx", "tmx_external.tmx"}) {
        const QString out = path("named.lev");
        QFile::remove(out);
        const TToolRun run = runTool({"import-tmx", fixture(map), out}, current);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QByteArray level = fileBytes(out);
        QCOMPARE(nameField(level, 36), name);
        // The rest of the field is zero-filled. For example, "tiles.bmp" takes 9 bytes, so bytes
        // 45 to 163 must all be 0.
        QCOMPARE(level.mid(36 + name.size(), 128 - name.size()), QByteArray(128 - name.size(), 0));
    }
}

void TestTmx::misfitIsRefused_data()
{
    // fault need only occur somewhere in the one-line message; misfitIsRefused checks the common
    // start separately.
    QTest::addColumn<QString>("base");
    // Pairs of text to find in the base fixture and to put in its place.
    QTest::addColumn<QList<QByteArray>>("edits");
    QTest::addColumn<QByteArray>("fault");
    // The fixture's layer data: its three rows as gids, each tile plus 1.
    const QByteArray csv = "1,2,3,4,5,6,\n256,255,1,1,8,1,\n10,10,10,1,1,2\n";
    auto row = [](const char* tag, const char* base, QList<QByteArray> edits, const char* fault) {
        QTest::newRow(tag) << QString::fromLatin1(base) << edits << QByteArray(fault);
    };
    row("two tile layers", "tmx_csv.tmx",
        {"</layer>", "</layer>\n <layer id=\"9\" name=\"More\" width=\"6\" height=\"3\">"
                     "<data encoding=\"csv\">" +
                         csv + "</data></layer>"},
        "it has more than one tile layer; a level has one");
    row("two object layers", "tmx_csv.tmx",
        {"</objectgroup>", "</objectgroup>\n <objectgroup id=\"7\" name=\"More\"/>"},
        "it has more than one object layer; a level has one");
    row("an image layer", "tmx_csv.tmx",
        {" <layer id=\"1\"", " <imagelayer id=\"5\" name=\"bg\"/>\n <layer id=\"1\""},
        "it has an image layer");
    row("a group layer", "tmx_csv.tmx",
        {" <layer id=\"1\"", " <group id=\"5\"/>\n <layer id=\"1\""}, "it has a group layer");
    row("no tile layer", "tmx_csv.tmx", {"<layer", "<ignored", "</layer>", "</ignored>"},
        "it has no tile layer");
    row("two tilesets", "tmx_csv.tmx",
        {" <layer id=\"1\"", " <tileset firstgid=\"257\" name=\"b\" tilewidth=\"16\" "
                             "tileheight=\"16\" tilecount=\"1\" columns=\"1\"/>\n <layer id=\"1\""},
        "it has more than one tileset; a level uses one");
    row("no tileset", "tmx_external.tmx",
        {" <tileset firstgid=\"1\" source=\"tmx_tilesets/tiles.tsx\"/>\n", ""},
        "it has no tileset; a level uses one");
    row("more tiles", "tmx_csv.tmx", {"tilecount=\"256\"", "tilecount=\"257\""},
        "its tileset has 257 tiles; a level uses at most 256");
    row("more tiles than a tile bitmap's rows hold", "tmx_csv.tmx",
        {"tilecount=\"256\" columns=\"4\"", "tilecount=\"271\" columns=\"9\""},
        "its tileset has 271 tiles; a level uses at most 256");
    // With 261 tiles, gid 258 at the last cell of row 2 is inside the tileset but is its tile 257,
    // past the 0 to 255 a cell byte holds.
    row("a tile past 255", "tmx_csv.tmx",
        {"tilecount=\"256\" columns=\"4\"", "tilecount=\"261\" columns=\"9\"", "1,1,2\n",
         "1,1,258\n"},
        "its cell (5, 2) holds tile 257 of its tileset; a level has tiles 0 to 255");
    // 2147483903 is 2147483648 + 255: gid 255 with bit 31 set, which TMX uses for a horizontal
    // flip.
    row("a flipped tile", "tmx_csv.tmx", {"256,255,1", "256,2147483903,1"},
        "its cell (1, 1) is flipped or rotated");
    // 268435458 is 268435456 + 2: gid 2 with bit 28 set.
    row("a tile rotated by 120 degrees", "tmx_csv.tmx", {"1,1,2\n", "1,1,268435458\n"},
        "its cell (5, 2) is flipped or rotated");
    row("infinite", "tmx_csv.tmx", {"infinite=\"0\"", "infinite=\"1\""},
        "it is an infinite map; a level has a fixed size");
    row("isometric", "tmx_csv.tmx", {"orientation=\"orthogonal\"", "orientation=\"isometric\""},
        "its orientation is isometric; a level is orthogonal");
    row("1025 columns", "tmx_csv.tmx", {"width=\"6\" height=\"3\"", "width=\"1025\" height=\"3\""},
        "it is 1025 × 3 cells; a level holds at most 1024 × 1024");
    row("1025 rows", "tmx_zlib.tmx", {"width=\"6\" height=\"3\"", "width=\"6\" height=\"1025\""},
        "it is 6 × 1025 cells; a level holds at most 1024 × 1024");
    row("unknown encoding", "tmx_csv.tmx", {"encoding=\"csv\"", "encoding=\"hex\""},
        "its layer data has the encoding \"hex\"");
    row("unknown compression", "tmx_zlib.tmx", {"compression=\"zlib\"", "compression=\"lzma\""},
        "its layer data has the compression \"lzma\"");
    row("compressed CSV", "tmx_csv.tmx",
        {"encoding=\"csv\"", "encoding=\"csv\" compression=\"zlib\""},
        "its CSV layer data has the compression \"zlib\"");
    row("XML tile elements", "tmx_csv.tmx",
        {"<data encoding=\"csv\">\n" + csv + "</data>", "<data><tile gid=\"1\"/></data>"},
        "its layer data is stored as XML <tile> elements");
    // Unlike the 261-tile row, the tileset here has 256 tiles, so gid 257 is outside it.
    row("a gid past the tileset", "tmx_csv.tmx", {"1,1,2\n", "1,1,257\n"},
        "its cell (5, 2) holds gid 257, outside its tileset (gids 1 to 256)");
    // Moving firstgid to 2 shifts the tileset's gids to 2 to 257, leaving cell (0, 0)'s gid 1
    // outside.
    row("a gid before the tileset", "tmx_csv.tmx", {"firstgid=\"1\"", "firstgid=\"2\""},
        "its cell (0, 0) holds gid 1, outside its tileset (gids 2 to 257)");
    // Removing one gid leaves 17 of the 18 cells in 6 × 3.
    row("a cell missing", "tmx_csv.tmx", {"1,1,2\n", "1,1\n"},
        "its CSV layer data holds 17 gids for the 6 × 3 cells of the layer");
    row("a cell too many", "tmx_csv.tmx", {"1,1,2\n", "1,1,2,3\n"},
        "its CSV layer data holds more gids than the 6 × 3 cells");
    row("a word for a gid", "tmx_csv.tmx", {"10,10,10", "10,x,10"},
        "its CSV layer data holds \"x\" where a gid belongs");
    row("a layer smaller than the map", "tmx_csv.tmx",
        {"<layer id=\"1\" name=\"Tiles\" width=\"6\"",
         "<layer id=\"1\" name=\"Tiles\" width=\"5\""},
        "its tile layer is 5 × 3 cells, the map 6 × 3 cells");
    row("bad base64", "tmx_base64.tmx", {"AQAAAAIAAAAD", "AQAA*AIAAAAD"},
        "its layer data is not valid base64");
    row("a broken zlib stream", "tmx_zlib.tmx", {"AwA09wFD", "AwA09wFE"},
        "its layer data cannot be decompressed (zlib: incorrect data check)");
    // Base64 data holds 4 bytes per gid: 6 × 2 × 4 = 48 bytes expected, while the stream still
    // holds 6 × 3 × 4 = 72.
    row("more zlib data than cells", "tmx_zlib.tmx",
        {"width=\"6\" height=\"3\"", "width=\"6\" height=\"2\""},
        "its layer data holds more than 48 bytes; the 6 × 2 cells of the layer take 48");
    // The reverse case: 72 bytes against 6 × 4 × 4 = 96.
    row("less gzip data than cells", "tmx_gzip.tmx",
        {"width=\"6\" height=\"3\"", "width=\"6\" height=\"4\""},
        "its layer data holds 72 bytes; the 6 × 4 cells of the layer take 96");
    row("a broken zstd frame", "tmx_zstd.tmx", {"KLUv/SBI", "KLUv/SBX"},
        "its layer data cannot be decompressed (zstd: ");
    // Only the start "line " is required, since the parser's message after it is not fixed here.
    row("not XML", "tmx_csv.tmx", {"</map>", "</mop>"}, "line ");
    row("not a map", "tmx_csv.tmx", {"<map ", "<world ", "</map>", "</world>"},
        "it is not a TMX map: its first element is <world>");
    row("an object without a type", "tmx_csv.tmx",
        {"    <property name=\"type\" type=\"int\" value=\"1\"/>\n", ""},
        "object 1 has no property type with a 32-bit integer value");
    row("a param that is no number", "tmx_csv.tmx", {"value=\"-5\"", "value=\"five\""},
        "object 1 has the property param \"five\", not a 32-bit integer");
    // −3e9 lies below the −2147483648 a 32-bit position allows; the message prints it as −3e+09.
    row("an object far away", "tmx_csv.tmx", {"x=\"-4\"", "x=\"-3e9\""},
        "object 2 lies at x -3e+09, outside a level's 32-bit positions");
    // A non-hexadecimal digit in an otherwise 16-character prefix is refused.
    row("a prefix that is not hexadecimal", "tmx_csv.tmx", {"0102030405060708", "01020304050607zz"},
        "its map property prefix is \"01020304050607zz\"; it must be 16 hexadecimal digits");
    row("a fixed flag past a byte", "tmx_csv.tmx",
        {"name=\"fixedHeight\" type=\"int\" value=\"1\"", "name=\"fixedHeight\" value=\"256\""},
        "its map property fixedHeight is \"256\"; it must be an integer from 0 to 255");
    row("a tileset of another tile size", "tmx_csv.tmx",
        {"tilewidth=\"16\" tileheight=\"16\" tilecount",
         "tilewidth=\"32\" tileheight=\"16\" tilecount"},
        "its tileset's tiles are 32 × 16 pixels, the map's 16 × 16");
    row("spacing between tiles", "tmx_csv.tmx", {"columns=\"4\"", "columns=\"4\" spacing=\"1\""},
        "its tileset image has a spacing of 1 and a margin of 0 pixels");
    row("an embedded image", "tmx_csv.tmx",
        {"<image source=\"../../examples/tiles.bmp\" width=\"64\" height=\"1024\"/>",
         "<image format=\"png\"><data encoding=\"base64\">AAAA</data></image>"},
        "its tileset image is embedded in the map");
    // A tileset of separate tile images has 0 columns, below the 1 to 4096 a tile bitmap allows.
    row("a collection of images", "tmx_csv.tmx",
        {"columns=\"4\"", "columns=\"0\"",
         "<image source=\"../../examples/tiles.bmp\" width=\"64\" height=\"1024\"/>",
         "<tile id=\"0\"><image source=\"a.png\" width=\"16\" height=\"16\"/></tile>"},
        "its tileset has 0 columns; a tile bitmap has 1 to 4096");
    row("a missing external tileset", "tmx_external.tmx",
        {"tmx_tilesets/tiles.tsx", "tmx_tilesets/none.tsx"}, "its tileset file ");
    // A device path stands for a tileset file that never ends.
    row("a device for an external tileset", "tmx_external.tmx",
        {"tmx_tilesets/tiles.tsx", "/dev/zero"}, "its tileset file /dev/zero cannot be opened");
    const QByteArray param = R"(<property name="param" type="int" value="-5"/>)";
    row("a property's text in elements 17 deep", "tmx_csv.tmx",
        {param, R"(<property name="param" type="int">)" + nestedText(17, "-", "5") + "</property>"},
        R"(its property "param" on line 25 holds elements nested more than 16 deep)");
    // Read by recursion, such a property overflowed the stack.
    row("a property's text in elements 100000 deep", "tmx_csv.tmx",
        {param,
         R"(<property name="param" type="int">)" + nestedText(100000, "-", "5") + "</property>"},
        R"(its property "param" on line 25 holds elements nested more than 16 deep)");
}

// Runs in the test's own working folder; no fixture here depends on it for a successful import.
// The error must be exactly one line beginning with the map's name, and no level may be written.
void TestTmx::misfitIsRefused()
{
    QFETCH(QString, base);
    QFETCH(QList<QByteArray>, edits);
    QFETCH(QByteArray, fault);
    const QByteArray text = editedFixture(base, edits);
    QVERIFY(!text.isEmpty());
    const QString tmx = path("misfit.tmx");
    const QString out = path("misfit.lev");
    QVERIFY(writeFileBytes(tmx, text));
    const TToolRun run = runTool({"import-tmx", tmx, out});
    QCOMPARE(run.exitCode, 1);
    // The prefix names the map exactly as it was passed, encoded as file names are.
    const QByteArray start = "ordelin-tool: Cannot import map " + QFile::encodeName(tmx) + ": ";
    QVERIFY2(run.err.startsWith(start), run.err.constData());
    QVERIFY2(run.err.contains(fault), run.err.constData());
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY(!QFile::exists(out));
}

// The cap is 4 MiB, 4 << 20 = 4194304 bytes. A tileset file of exactly that size is read; one byte
// more is refused.
void TestTmx::tilesetFileSizeIsCapped_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("4 MiB") << qint64(4) * 1024 * 1024;
    QTest::newRow("4 MiB and a byte") << qint64(4) * 1024 * 1024 + 1;
    // Read whole, such a file took 20 GB of memory until the kernel ended the tool.
    QTest::newRow("8 GiB") << qint64(8) * 1024 * 1024 * 1024;
}

void TestTmx::tilesetFileSizeIsCapped()
{
    QFETCH(qint64, size);
    // The fixture's tileset, with the image named absolutely, filled up to the size with white
    // space, whose lengths past the cap stay a hole in the file.
    const QByteArray tileset = editedFixture(
        "tmx_tilesets/tiles.tsx",
        {"../../../examples/tiles.bmp", QFile::encodeName(sourceDir + "/examples/tiles.bmp")});
    QVERIFY(!tileset.isEmpty());
    const QString tsx = path("large.tsx");
    // Spaces fill the file up to the smaller of size and 4 MiB, and QFile::resize extends it to
    // size. For 8 GiB the bytes past the cap are never written.
    QVERIFY(writeFileBytes(tsx, tileset +
                                    QByteArray(qMin<qint64>(size, 4 << 20) - tileset.size(), ' ')));
    QVERIFY(QFile::resize(tsx, size));
    const QString tmx = path("large.tmx");
    QVERIFY(writeFileBytes(tmx, editedFixture("tmx_external.tmx",
                                              {"tmx_tilesets/tiles.tsx", QFile::encodeName(tsx)})));
    const QString out = path("large.lev");
    QFile::remove(out);

    const TToolRun run = runTool({"import-tmx", tmx, out}, sourceDir);
    // At or below the cap, the import must match the JSON fixture; above it, the exact one-line
    // message is required and no level appears.
    if (size <= 4 << 20) {
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(fileBytes(out), expectedFixtureLevel());
    } else {
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromUtf8(run.err),
                 "ordelin-tool: Cannot import map " + tmx + ": its tileset file " + tsx +
                     " is larger than 4 MiB, the most a tileset file may take\n");
        QVERIFY(!QFile::exists(out));
    }
    // Removed at once, so an 8 GiB file does not remain until the folder goes.
    QFile::remove(tsx);
}

// 1048576 is 1024 × 1024, the most objects the message allows.
void TestTmx::objectCountIsCapped_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("as many objects as a level holds") << 1048576;
    QTest::newRow("one more") << 1048577;
}

void TestTmx::objectCountIsCapped()
{
    QFETCH(int, count);
    // The fixture's two objects, and the rest as short as an object with a type can be.
    const QByteArray text = editedFixture(
        "tmx_csv.tmx", {"</objectgroup>", QByteArray(R"(<object type="7"/>)").repeated(count - 2) +
                                              "</objectgroup>"});
    QVERIFY(!text.isEmpty());
    const QString tmx = path("objects.tmx");
    QVERIFY(writeFileBytes(tmx, text));
    const QString folder = this->folder("objects");
    const QString out = folder + "/objects.lev";
    // A file already at the output path must keep its bytes when the import is refused.
    const QByteArray previous = "the previous file";
    QVERIFY(writeFileBytes(out, previous));

    const TToolRun run = runTool({"import-tmx", tmx, out}, sourceDir);
    if (count <= 1048576) {
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QByteArray level = fileBytes(out);
        // 296 header bytes, 6 × 3 cells, then 16 bytes per object. For 1048576 objects that is
        // 16777530 bytes.
        QCOMPARE(level.size(), 296 + 6 * 3 + count * 16);
        QCOMPARE(int32At(level, 32), count);
        // The last added object has no param, x or y, so it is stored as type 7 followed by zeros.
        QCOMPARE(level.right(16), QByteArray::fromHex("07000000000000000000000000000000"));
        // What import-tmx writes, the reader takes.
        const TToolRun resave = runTool({"resave", out, folder + "/again.lev"});
        QVERIFY2(resave.exitCode == 0, resave.err.constData());
        QCOMPARE(fileBytes(folder + "/again.lev"), level);
        QFile::remove(folder + "/again.lev");
    } else {
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromUtf8(run.err),
                 "ordelin-tool: Cannot import map " + tmx +
                     ": its object layer holds more than the 1048576 objects a level may hold\n");
        QCOMPARE(fileBytes(out), previous);
    }
    // Hidden files are listed too, so a temporary file left by the save would show up beside
    // objects.lev.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"objects.lev"});
    QFile::remove(out);
    QFile::remove(tmx);
}

// For each level, export-tmx then import-tmx must give the same bytes that resave writes. A level
// is either a file or imported here from json.
void TestTmx::roundTripIsResave_data()
{
    QTest::addColumn<QString>("level"); // a level file, or empty for the JSON
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("current"); // empty: a folder of its own
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("mapFolder"); // relative to the current folder

    // Row 1 has 1024 cells: 1023 zeros, then 7 in column 1023, the last one a level holds.
    QByteArray farCell = R"({"header": {"fixedHeight": 1, "height": 3}, "rows": [[], [)";
    for (int x = 0; x < 1023; ++x)
        farCell += "0,";
    farCell += "7]]}";
    // 16 rows of 16 cells hold 255 down to 0, so every tile value occurs once. The first row runs
    // from 255 to 240.
    QByteArray everyTile = R"({"header": {"tileWidth": 8, "tileHeight": 12, "tilesPerRow": 9},
                               "objects": [{"type": 5, "param": 1, "x": 0, "y": 0}], "rows": [)";
    for (int y = 0; y < 16; ++y) {
        everyTile += y ? ",[" : "[";
        for (int x = 0; x < 16; ++x)
            everyTile += QByteArray::number(255 - (y * 16 + x)) + (x < 15 ? "," : "]");
    }
    everyTile += "]}";
    const QByteArray absoluteName = R"({"header": {"tileBitmapFile": ")" +
                                    QFile::encodeName(sourceDir) +
                                    R"(/examples/tiles.bmp"}, "rows": [[1, 2]]})";

    // An absolute map folder stays unchanged in absoluteIn, so the map lies outside the working
    // folder.
    QTest::newRow("example level, map elsewhere")
        << sourceDir + "/examples/level.lev" << QByteArray() << sourceDir << QString()
        << m_dir.path() + "/maps";
    QTest::newRow("carried bytes")
        << fixture("level_carried_bytes.lev") << QByteArray() << QString() << "catalogue_two.lbj"
        << "maps";
    // "." places the map in the working folder itself.
    QTest::newRow("non-UTF-8 names, fixed sizes")
        << fixture("level_tmx_names.lev") << QByteArray() << QString() << QString() << ".";
    QTest::newRow("metrics a map cannot show")
        << fixture("level_zero_metrics.lev") << QByteArray() << QString() << QString() << "maps";
    QTest::newRow("fixed width 0, fixed height 1024")
        << QString() << QByteArray(R"({"header": {"fixedWidth": 1, "width": 0, "fixedHeight": 9,
                                     "height": 1024}})")
        << QString() << QString() << "maps";
    QTest::newRow("a cell in the last column")
        << QString() << farCell << QString() << QString() << "maps";
    QTest::newRow("every tile") << QString() << everyTile << QString() << QString() << "maps";
    QTest::newRow("a name that is not in plain form")
        << QString() << QByteArray(R"({"header": {"tileBitmapFile": "./examples//tiles.bmp"}})")
        << sourceDir << QString() << m_dir.path() + "/maps";
    QTest::newRow("an absolute name")
        << QString() << absoluteName << sourceDir << QString() << m_dir.path() + "/maps";
    QTest::newRow("names with control characters")
        << QString() << QByteArray(R"({"header": {"tileBitmapFile": "a\tb\r\n\u0001\uffff.bmp",
                                     "objectFile": ""}})")
        << QString() << QString() << "maps";
}

// Each row runs in its own working folder unless it names one, so a copied catalogue is seen only
// by that row.
void TestTmx::roundTripIsResave()
{
    QFETCH(QString, level);
    QFETCH(QByteArray, json);
    QFETCH(QString, current);
    QFETCH(QString, catalogue);
    QFETCH(QString, mapFolder);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
    if (current.isEmpty())
        current = folder(tag);
    if (!catalogue.isEmpty())
        QVERIFY(QFile::copy(fixture(catalogue), current + "/objects.lbj"));
    if (level.isEmpty()) {
        level = path(tag + ".lev");
        QVERIFY(writeFileBytes(path(tag + ".json"), json));
        // Rows without a level file build one with the tool's JSON import.
        QCOMPARE(runTool({"import", path(tag + ".json"), level}).exitCode, 0);
    }
    // A relative mapFolder is taken below current; an absolute one stays as given.
    const QString maps = absoluteIn(current, mapFolder);
    QDir().mkpath(maps);
    const QString tmx = maps + "/" + tag + ".tmx";
    const QString resaved = path(tag + "-resaved.lev");
    const QString back = path(tag + "-back.lev");

    TToolRun run = runTool({"export-tmx", level, tmx}, current);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    run = runTool({"import-tmx", tmx, back}, current);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(runTool({"resave", level, resaved}, current).exitCode, 0);
    // Guards the comparison below: two empty files would also compare equal.
    QVERIFY(!fileBytes(resaved).isEmpty());
    QCOMPARE(fileBytes(back), fileBytes(resaved));
}

// Usage errors exit with 2 and file errors with 1. err is the text that must follow "ordelin-tool:
// ".
void TestTmx::commandErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("export-tmx of a catalogue")
        << QStringList{"export-tmx", fixture("catalogue_two.lbj"), path("c.tmx")} << 2
        << QByteArray("export-tmx reads a .lev file");
    QTest::newRow("import-tmx into a catalogue")
        << QStringList{"import-tmx", fixture("tmx_csv.tmx"), path("c.lbj")} << 2
        << QByteArray("import-tmx writes a .lev file");
    QTest::newRow("one file name") << QStringList{"export-tmx", fixture("level_tmx_names.lev")} << 2
                                   << QByteArray("export-tmx takes 2 file names");
    QTest::newRow("a missing map")
        << QStringList{"import-tmx", path("none.tmx"), path("c.lev")} << 1
        << ("Cannot open file " + QFile::encodeName(path("none.tmx")));
    // The catalogue gives the objects' sizes: without it the map would show other ones.
    QTest::newRow("a missing catalogue")
        << QStringList{"export-tmx", fixture("level_carried_bytes.lev"), path("c.tmx")} << 1
        << QByteArray("Cannot open file objects.lbj");
    // The folder "none" does not exist, so the map cannot be created.
    QTest::newRow("a map that cannot be written")
        << QStringList{"export-tmx", fixture("level_tmx_names.lev"), path("none/c.tmx")} << 1
        << ("Cannot create file " + QFile::encodeName(path("none/c.tmx")));
}

void TestTmx::commandErrors()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, err);
    // Run in the temporary folder, where no objects.lbj exists; that is what makes the catalogue
    // row fail.
    const TToolRun run = runTool(args, m_dir.path());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.startsWith("ordelin-tool: " + err), run.err.constData());
    QVERIFY(run.out.isEmpty());
    // A refused command creates neither output name used by the rows.
    QVERIFY(!QFile::exists(path("c.tmx")) && !QFile::exists(path("c.lev")));
}

void TestTmx::helpNamesTheCommands()
{
    const TToolRun help = runTool({"--help"});
    QCOMPARE(help.exitCode, 0);
    // The leading newline and two spaces require each command to begin its own indented line of
    // the help text.
    QVERIFY(help.out.contains("\n  export-tmx IN.lev OUT.tmx "));
    QVERIFY(help.out.contains("\n  import-tmx IN.tmx OUT.lev "));
}

QTEST_GUILESS_MAIN(TestTmx)
#include "tst_Tmx.moc"
