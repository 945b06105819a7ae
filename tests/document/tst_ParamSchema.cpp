/*
 * Tests the JSON parameter schema that names bit fields inside an object's 32-bit param. It covers
 * decoding and encoding each kind of field, the bits a type covers, the messages of refused files,
 * and how TLevelDocument loads a schema file beside its catalogue. The helpers read a fixture from
 * the params test folder and parse it under its bare name, so refusal messages begin with that
 * name. Most checks use kinds.params.json, whose type 20 holds one field of each kind.
 */
#include "LevelDocument.h"
#include "ParamSchema.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Path of a schema fixture in the params folder of the test data.
QString params(const QString& name)
{
    return QStringLiteral(ORDELIN_TEST_DATA "/params/") + name;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Passes the bare file name, so messages start with it rather than with the full path.
TParamSchema parsed(const QString& name)
{
    return TParamSchema::parse(bytesOf(params(name)), name);
}

} // namespace

class TestParamSchema : public QObject
{
    Q_OBJECT

private slots:
    void decodesEachKind_data();
    void decodesEachKind();
    void encodeChangesOnlyTheFieldsBits();
    void flagsCoverOnlyTheirNamedBits();
    void refusals_data();
    void refusals();
    void loadsBesideTheCatalogue();
};

void TestParamSchema::decodesEachKind_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("param");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");

    // Each row gives a field, a param, the value decode returns and the text valueText returns;
    // speed takes only bits 0-7, so 0x7f03 decodes to 3.
    QTest::newRow("int, low byte") << "speed" << 0x7f03 << qint64(3) << "3";
    QTest::newRow("enum, named") << "direction" << 0x0203 << qint64(2) << "up";
    // 0x0300 holds 3 in bits 8-9, the value named down.
    QTest::newRow("enum, another") << "direction" << 0x0300 << qint64(3) << "down";
    QTest::newRow("bool set") << "lit" << 0x1000 << qint64(1) << "true";
    // 0x2fff sets every low bit except bit 12, so lit reads false.
    QTest::newRow("bool clear") << "lit" << 0x2fff << qint64(0) << "false";
    // Flags keep their bits in place, and bits of the range that no flag names are not theirs.
    QTest::newRow("flags, both") << "flags" << 0x00070000 << qint64(0x30000) << "hidden|boss";
    // 0x00fc0000 sets only bits 18-23, which no flag names, so the value is 0 and the text is "-".
    QTest::newRow("flags, none named") << "flags" << 0x00fc0000 << qint64(0) << "-";
    // signed reads bits 24-31 in two's complement, so 0xfe gives -2 and 0x7f gives 127.
    QTest::newRow("signed, negative") << "signed" << int(0xfe000000) << qint64(-2) << "-2";
    QTest::newRow("signed, positive") << "signed" << 0x7f000000 << qint64(127) << "127";
}

void TestParamSchema::decodesEachKind()
{
    QFETCH(QString, field);
    QFETCH(int, param);
    QFETCH(qint64, value);
    QFETCH(QString, text);
    const TParamSchema schema = parsed(QStringLiteral("kinds.params.json"));
    const TParamTypeSchema* type = schema.forType(20);
    QVERIFY(type);
    const TParamField* f = type->field(field);
    QVERIFY(f);
    QCOMPARE(f->decode(param), value);
    QCOMPARE(f->valueText(param), text);
    // Encoding the decoded value gives the param back.
    QCOMPARE(f->encode(param, value), param);
}

void TestParamSchema::encodeChangesOnlyTheFieldsBits()
{
    const TParamSchema schema = parsed(QStringLiteral("kinds.params.json"));
    const TParamTypeSchema& type = *schema.forType(20);
    const std::int32_t param = std::int32_t(0xa5a5a5a5);
    // Worked on 0xa5a5a5a5: speed 10 replaces the low byte with 0x0a, direction 2 turns bits 8-9
    // from 01 to 10 so 0xa5 becomes 0xa6, lit sets bit 12 so 0xa5 becomes 0xb5, and -1 fills the
    // top byte.
    QCOMPARE(type.field(QStringLiteral("speed"))->encode(param, 10), std::int32_t(0xa5a5a50a));
    QCOMPARE(type.field(QStringLiteral("direction"))->encode(param, 2), std::int32_t(0xa5a5a6a5));
    QCOMPARE(type.field(QStringLiteral("lit"))->encode(param, 1), std::int32_t(0xa5a5b5a5));
    QCOMPARE(type.field(QStringLiteral("signed"))->encode(param, -1), std::int32_t(0xffa5a5a5));
    // Setting the flags leaves the range's unnamed bits as they were.
    QCOMPARE(type.field(QStringLiteral("flags"))->encode(param, 0x20000), std::int32_t(0xa5a6a5a5));
    // A value wider than the field is cut to its bits.
    QCOMPARE(type.field(QStringLiteral("speed"))->encode(0, 0x1ff), std::int32_t(0xff));
    // covered ORs every field's bits: 0xff for speed, 0x300 for direction, 0x1000 for lit, 0x30000
    // for the two named flags and 0xff000000 for signed.
    QCOMPARE(type.covered, 0xff0313ffu);
    // The whole 32 bits as one field, on a negative type.
    const TParamField& all = schema.forType(-3)->fields.at(0);
    // Type -3's one field spans all 32 bits, so decode gives the unsigned value and encode the
    // same bits as a signed param.
    QCOMPARE(all.decode(-1), qint64(0xffffffff));
    QCOMPARE(all.encode(0, 0xffffffff), std::int32_t(-1));
    // A type the schema does not list gives nullptr.
    QVERIFY(!schema.forType(21));
}

void TestParamSchema::flagsCoverOnlyTheirNamedBits()
{
    // A bool inside a flags field's range but on a bit no flag names is no overlap.
    const TParamSchema schema = parsed(QStringLiteral("flags_share_range.params.json"));
    QCOMPARE(schema.forType(20)->covered, 0x3u);
}

void TestParamSchema::refusals_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");

    // Each row pairs a fixture with text its message must contain; a path inside the JSON, such as
    // types."20".fields[1], locates the fault.
    QTest::newRow("no JSON") << "refused_syntax.params.json"
                             << "refused_syntax.params.json: line 2, column 36: ";
    QTest::newRow("overlap") << "refused_overlap.params.json"
                             << "types.\"20\".fields[1]: bits 7-8 overlap those of field speed";
    QTest::newRow("flag outside the range")
        << "refused_flag_outside.params.json"
        << "types.\"20\".fields[0].flags.hidden: bit 16 lies outside the field's bits 8-15";
    QTest::newRow("enum value wider than the bits")
        << "refused_enum_value.params.json"
        << "types.\"20\".fields[0].values.far: 4 does not fit the bits (0..3)";
    QTest::newRow("bool of two bits") << "refused_bool_bits.params.json"
                                      << "types.\"20\".fields[0].bits: a bool has one bit";
    QTest::newRow("bits past 31") << "refused_bits_range.params.json"
                                  << "types.\"20\".fields[0].bits: bits run from low to high";
    QTest::newRow("unknown kind") << "refused_kind.params.json"
                                  << "types.\"20\".fields[0].kind: kind is one of";
    QTest::newRow("min above max") << "refused_min_max.params.json"
                                   << "types.\"20\".fields[0]: min is above max";
    QTest::newRow("bound beyond the bits")
        << "refused_bound_bits.params.json"
        << "types.\"20\".fields[0].max: 16 does not fit the bits (0..15)";
    QTest::newRow("type no number") << "refused_type.params.json"
                                    << "types.\"door\": a type is a whole number";
    QTest::newRow("name with a space") << "refused_name.params.json"
                                       << "types.\"20\".fields[0].name: a name of letters";
    QTest::newRow("unknown key") << "refused_unknown_key.params.json"
                                 << "types.\"20\".fields[0]: unknown key \"sined\"";
    QTest::newRow("name twice") << "refused_same_name.params.json"
                                << "types.\"20\".fields[1]: a second field named a";
}

void TestParamSchema::refusals()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    try {
        parsed(file);
        QFAIL("the schema was taken");
    } catch (const EParamSchemaError& error) {
        // Every refusal starts with the name given to parse and a colon, whatever the fault.
        QVERIFY2(error.message().startsWith(file + QStringLiteral(": ")),
                 qPrintable(error.message()));
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
}

void TestParamSchema::loadsBesideTheCatalogue()
{
    QTemporaryDir dir;
    const QString catalogue = dir.filePath(QStringLiteral("objects.lbj"));
    QVERIFY(QFile::copy(QStringLiteral(ORDELIN_TEST_DATA "/catalogue_two.lbj"), catalogue));
    // The schema's file name is the catalogue's name with .params.json appended.
    QCOMPARE(TParamSchema::fileNameFor(catalogue), catalogue + QStringLiteral(".params.json"));

    TLevelDocument doc;
    std::vector<TDocumentChange::Kind> reports;
    // Records the kind of each change the document reports.
    QObject::connect(&doc, &TLevelDocument::changed,
                     [&](const TDocumentChange& change) { reports.push_back(change.kind); });
    // No schema file: no schema and nothing to tell.
    doc.loadCatalogue(catalogue);
    QVERIFY(doc.paramSchema().isEmpty());
    QVERIFY(doc.paramSchemaProblem().isEmpty());

    QVERIFY(QFile::copy(params(QStringLiteral("kinds.params.json")),
                        TParamSchema::fileNameFor(catalogue)));
    reports.clear();
    doc.loadCatalogue(catalogue);
    QCOMPARE(doc.paramSchema().typeCount(), 2);
    QCOMPARE(doc.catalogue().Count(), 2);
    // Loading with a schema reports one Catalogue change and no other.
    QCOMPARE(reports, std::vector{TDocumentChange::Kind::Catalogue});

    // A refused schema leaves the catalogue loaded, the schema empty and the refusal kept.
    QFile::remove(TParamSchema::fileNameFor(catalogue));
    QVERIFY(QFile::copy(params(QStringLiteral("refused_overlap.params.json")),
                        TParamSchema::fileNameFor(catalogue)));
    doc.loadCatalogue(catalogue);
    QCOMPARE(doc.catalogue().Count(), 2);
    QVERIFY(doc.paramSchema().isEmpty());
    // The kept problem starts with the schema file's full path.
    QVERIFY(doc.paramSchemaProblem().startsWith(TParamSchema::fileNameFor(catalogue)));

    doc.clearCatalogue();
    // Clearing the catalogue also drops the kept schema problem.
    QVERIFY(doc.paramSchemaProblem().isEmpty());
}

QTEST_GUILESS_MAIN(TestParamSchema)
#include "tst_ParamSchema.moc"
