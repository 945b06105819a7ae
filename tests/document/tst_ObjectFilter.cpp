/*
 * Checks how TObjectFilter::parse reads a filter text and how the result judges one level object.
 * Terms are separated by spaces and all must hold; a term is either a field comparison or a bare
 * word matched against the name. The first slot builds objects from type, param, x and y plus a
 * name. The second checks the error text kept for the first term that cannot be read. The third
 * reads a parameter schema fixture and shows that its named fields become usable terms only when
 * the schema is passed to parse.
 */
#include "ObjectFilter.h"

#include <QFile>
#include <QTest>

class TestObjectFilter : public QObject
{
    Q_OBJECT

private slots:
    void matches_data();
    void matches();
    void termsItCannotRead_data();
    void termsItCannotRead();
    void schemaFields_data();
    void schemaFields();
};

void TestObjectFilter::matches_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("param");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("expected");

    // Blank text has no terms, so every object matches.
    QTest::newRow("empty matches all") << "  " << 1 << 0 << 0 << 0 << QByteArray() << true;
    QTest::newRow("type equal") << "type=20" << 20 << 0 << 0 << 0 << QByteArray() << true;
    QTest::newRow("type other") << "type=20" << 2 << 0 << 0 << 0 << QByteArray() << false;
    QTest::newRow("type not") << "type!=20" << 2 << 0 << 0 << 0 << QByteArray() << true;
    // Field names ignore case, and == works like =.
    QTest::newRow("field in capitals") << "TYPE==20" << 20 << 0 << 0 << 0 << QByteArray() << true;
    QTest::newRow("param hex") << "param=0x10" << 1 << 16 << 0 << 0 << QByteArray() << true;
    // A hex number is read as 32 bits, so 0xffffffff equals a param of -1.
    QTest::newRow("param hex bits, negative")
        << "param=0xffffffff" << 1 << -1 << 0 << 0 << QByteArray() << true;
    QTest::newRow("param decimal negative")
        << "param<0" << 1 << -5 << 0 << 0 << QByteArray() << true;
    QTest::newRow("x left of the map") << "x<0" << 1 << 0 << -16 << 0 << QByteArray() << true;
    QTest::newRow("x on the map") << "x<0" << 1 << 0 << 0 << 0 << QByteArray() << false;
    QTest::newRow("y at least") << "y>=512" << 1 << 0 << 0 << 512 << QByteArray() << true;
    // Each operator keeps its own strictness: y at 512 fails > but passes >= and <=.
    QTest::newRow("y greater, equal") << "y>512" << 1 << 0 << 0 << 512 << QByteArray() << false;
    QTest::newRow("y at most") << "y<=512" << 1 << 0 << 0 << 512 << QByteArray() << true;
    // Every term must hold: the type matches, but x at 50 is not above 100.
    QTest::newRow("all terms must hold")
        << "type=20 x>100" << 20 << 0 << 50 << 0 << QByteArray() << false;
    QTest::newRow("both hold") << "type=20 x>100" << 20 << 0 << 150 << 0 << QByteArray() << true;
    // A bare word matches any part of the name, ignoring case.
    QTest::newRow("word, part of the name, any case")
        << "OIN" << 1 << 0 << 0 << 0 << QByteArray("Coin") << true;
    QTest::newRow("word not in the name")
        << "spike" << 1 << 0 << 0 << 0 << QByteArray("Coin") << false;
    // A bare number matches either the type or a part of the name.
    QTest::newRow("number word, the type")
        << "20" << 20 << 0 << 0 << 0 << QByteArray("Coin") << true;
    QTest::newRow("number word, in the name")
        << "2" << 1 << 0 << 0 << 0 << QByteArray("Door 2") << true;
    // name= compares the whole name, ignoring case, so a part of it does not match.
    QTest::newRow("name whole") << "name=coin" << 1 << 0 << 0 << 0 << QByteArray("Coin") << true;
    QTest::newRow("name whole, not a part")
        << "name=coi" << 1 << 0 << 0 << 0 << QByteArray("Coin") << false;
    QTest::newRow("name not") << "name!=coin" << 1 << 0 << 0 << 0 << QByteArray("Spikes") << true;
    // Case is ignored beyond ASCII too.
    QTest::newRow("name beyond ASCII") << "ёж" << 1 << 0 << 0 << 0 << QByteArray("Ёжик") << true;
    // A term that cannot be read is dropped, so only type=20 decides.
    QTest::newRow("unreadable term left out")
        << "type=20 x<zz" << 20 << 0 << 500 << 0 << QByteArray() << true;
}

void TestObjectFilter::matches()
{
    QFETCH(QString, filter);
    QFETCH(int, type);
    QFETCH(int, param);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QByteArray, name);
    QFETCH(bool, expected);
    const TLevelObject object{type, param, x, y};
    QCOMPARE(TObjectFilter::parse(filter).matches(object, name), expected);
}

void TestObjectFilter::termsItCannotRead_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("error");
    // Each row gives the text error() returns, which names the problem and repeats the term.
    QTest::newRow("no such field") << "colour=3"
                                   << "No field colour in colour=3";
    QTest::newRow("not a number") << "x<zz"
                                  << "Not a number: x<zz";
    QTest::newRow("hex past 32 bits") << "param=0x100000000"
                                      << "Not a number: param=0x100000000";
    QTest::newRow("name ordered") << "name<b"
                                  << "A name is compared with = or != only: name<b";
    // Only the first unreadable term is reported.
    QTest::newRow("first error kept") << "x<zz y<qq"
                                      << "Not a number: x<zz";
    // A fully readable filter leaves error() empty.
    QTest::newRow("all readable") << "type=1 param=0x2 coin"
                                  << "";
}

void TestObjectFilter::termsItCannotRead()
{
    QFETCH(QString, filter);
    QFETCH(QString, error);
    QCOMPARE(TObjectFilter::parse(filter).error(), error);
}

void TestObjectFilter::schemaFields_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("param");
    QTest::addColumn<bool>("expected");

    // Type 20: speed bits 0-7, direction 8-9 (left right up down), lit bit 12, flags hidden 16
    // and boss 17, signed bits 24-31.
    QTest::newRow("int equal") << "speed=3" << 20 << 0x0203 << true;
    QTest::newRow("int other") << "speed=3" << 20 << 0x0204 << false;
    QTest::newRow("int greater") << "speed>2" << 20 << 0x0203 << true;
    QTest::newRow("field name in any case") << "SPEED=3" << 20 << 0x0203 << true;
    // 0x0203 holds 2 in bits 8-9, the value the schema names up, and 3 in bits 0-7 as the speed.
    QTest::newRow("enum by name") << "direction=up" << 20 << 0x0203 << true;
    QTest::newRow("enum name in any case") << "direction=UP" << 20 << 0x0203 << true;
    QTest::newRow("enum other name") << "direction=down" << 20 << 0x0203 << false;
    QTest::newRow("enum not") << "direction!=down" << 20 << 0x0203 << true;
    // An enum also compares by its number.
    QTest::newRow("enum by number") << "direction=2" << 20 << 0x0203 << true;
    // A name the enum lacks still parses without error but matches nothing.
    QTest::newRow("no such name") << "direction=sideways" << 20 << 0x0203 << false;
    QTest::newRow("flag set") << "flags=boss" << 20 << 0x20000 << true;
    // Only bit 17 decides boss, so bit 16 alone does not match.
    QTest::newRow("flag clear") << "flags=boss" << 20 << 0x10000 << false;
    QTest::newRow("flag not set") << "flags!=boss" << 20 << 0x10000 << true;
    QTest::newRow("bool true") << "lit=true" << 20 << 0x1000 << true;
    QTest::newRow("bool false") << "lit=false" << 20 << 0x1000 << false;
    // The top byte read as signed: 0xff gives -1, which is below 0.
    QTest::newRow("signed negative") << "signed<0" << 20 << int(0xff000000) << true;
    // Type 5 has no such field in the schema, so the term fails.
    QTest::newRow("a type without the field") << "speed=3" << 5 << 3 << false;
    // The speed matches, but the object's x of 0 fails x<0.
    QTest::newRow("with other terms") << "speed=3 x<0" << 20 << 3 << false;
}

void TestObjectFilter::schemaFields()
{
    QFETCH(QString, filter);
    QFETCH(int, type);
    QFETCH(int, param);
    QFETCH(bool, expected);
    QFile file(QStringLiteral(ORDELIN_TEST_DATA "/params/kinds.params.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const TParamSchema schema = TParamSchema::parse(file.readAll(), file.fileName());
    const TObjectFilter parsed = TObjectFilter::parse(filter, &schema);
    // With the schema, every row's filter must parse without error.
    QVERIFY2(parsed.error().isEmpty(), qPrintable(parsed.error()));
    QCOMPARE(parsed.matches({type, param, 0, 0}, QByteArray()), expected);
    // Without the schema the field is none of the filter's.
    QVERIFY(!TObjectFilter::parse(filter).error().isEmpty());
}

QTEST_APPLESS_MAIN(TestObjectFilter)
#include "tst_ObjectFilter.moc"
