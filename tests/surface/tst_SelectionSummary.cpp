#include "ChangeObjectsCommand.h"
#include "EditHistory.h"
#include "LevelDocument.h"
#include "Selection.h"
#include "SelectionSummary.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(TObjectField)

// What the selected objects share, field by field and bit by bit, following each change report,
// and the one step that sets a field, or a word or byte of it, in each of them.
class SelectionSummaryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sharedParts_data();
    void sharedParts();
    void followsReports();
    void followsAsAFreshCount();
    void changeObjects_data();
    void changeObjects();
};

namespace {

// Three objects differing in their x and in the low byte of their parameter, sharing y and type.
void fill(TLevelDocument& document)
{
    document.AppendObject({4, 0x12345601, 200, 100});
    document.AppendObject({4, 0x12345602, 300, 100});
    document.AppendObject({4, 0x12345603, 40, 100});
    document.AppendObject({9, -1, 0, 0});
}

} // namespace

void SelectionSummaryTest::sharedParts_data()
{
    QTest::addColumn<std::vector<int>>("objects");
    QTest::addColumn<TObjectField>("field");
    QTest::addColumn<quint32>("sharedBits");
    QTest::addColumn<quint32>("sharedValue");
    QTest::addColumn<bool>("common");

    const std::vector<int> three{0, 1, 2};
    QTest::newRow("nothing selected")
        << std::vector<int>{} << TObjectField::Type << 0u << 0u << false;
    QTest::newRow("one object") << std::vector<int>{3} << TObjectField::Param << 0xffffffffu
                                << 0xffffffffu << true;
    QTest::newRow("same type") << three << TObjectField::Type << 0xffffffffu << 4u << true;
    QTest::newRow("same y") << three << TObjectField::Y << 0xffffffffu << 100u << true;
    // 200, 300 and 40 share bits 0, 1, 4 and those above 8 (clear) and bit 3 (set).
    QTest::newRow("x differs") << three << TObjectField::X << 0xfffffe1bu << 8u << false;
    // 1, 2 and 3 in the low byte: the three upper bytes are shared.
    QTest::newRow("param's low byte differs")
        << three << TObjectField::Param << 0xfffffffcu << 0x12345600u << false;
    QTest::newRow("with the fourth, nothing of the param")
        << std::vector<int>{0, 3} << TObjectField::Param << 0x12345601u << 0x12345601u << false;
}

void SelectionSummaryTest::sharedParts()
{
    QFETCH(std::vector<int>, objects);
    QFETCH(TObjectField, field);
    QFETCH(quint32, sharedBits);
    QFETCH(quint32, sharedValue);
    QFETCH(bool, common);
    TLevelDocument document;
    fill(document);
    TSelection selection(document);
    TSelectionSummary summary(document, selection);
    selection.setObjects(objects);
    QCOMPARE(summary.count(), int(objects.size()));
    QCOMPARE(summary.sharedBits(field), sharedBits);
    QCOMPARE(summary.sharedValue(field), sharedValue);
    QCOMPARE(summary.common(field).has_value(), common);
    if (summary.common(field))
        QCOMPARE(std::uint32_t(*summary.common(field)), summary.sharedValue(field));
}

void SelectionSummaryTest::followsReports()
{
    TLevelDocument document;
    fill(document);
    TSelection selection(document);
    TSelectionSummary summary(document, selection);
    selection.setObjects({0, 1, 3});
    QSignalSpy changed(&summary, &TSelectionSummary::changed);
    QVERIFY(!summary.common(TObjectField::Y));

    // An object outside the selection changes nothing it shows.
    document.ReplaceObject(2, {4, 0, 0, 0});
    QCOMPARE(changed.count(), 0);
    // The selected objects' y made alike one by one.
    document.ReplaceObject(3, {9, -1, 0, 100});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(summary.common(TObjectField::Y), std::optional<std::int32_t>(100));
    QVERIFY(!summary.common(TObjectField::Type));

    // The only object of another type deleted: the rest share their type, and are two.
    document.DeleteObject(3);
    QCOMPARE(summary.count(), 2);
    QCOMPARE(summary.common(TObjectField::Type), std::optional<std::int32_t>(4));
    QCOMPARE(summary.sharedBits(TObjectField::Param), 0xfffffffcu);
    // An insert before them moves the objects in the list, not their values.
    document.InsertObject(0, {77, 77, 77, 77});
    QCOMPARE(selection.objects(), (std::vector<int>{1, 2}));
    QCOMPARE(summary.count(), 2);
    QCOMPARE(summary.common(TObjectField::Type), std::optional<std::int32_t>(4));
    document.ReplaceObject(2, {4, 0x12345601, 0, 100});
    QCOMPARE(summary.common(TObjectField::Param), std::optional<std::int32_t>(0x12345601));

    document.Reset(16, 16, 4);
    QCOMPARE(summary.count(), 0);
    QCOMPARE(summary.sharedBits(TObjectField::X), 0u);
}

void SelectionSummaryTest::followsAsAFreshCount()
{
    // Random edits, inserts and deletes: what is kept step by step is what a count of the
    // selected objects as they stand gives.
    TLevelDocument document;
    QRandomGenerator random(25);
    for (int i = 0; i < 40; ++i)
        document.AppendObject({int(random.bounded(4)), int(random.generate()),
                               int(random.bounded(8)), int(random.bounded(3) * 16)});
    TSelection selection(document);
    TSelectionSummary summary(document, selection);
    for (int step = 0; step < 300; ++step) {
        const int count = document.ObjectListCount();
        // Now and then a new choice: every third object.
        if (step % 50 == 0) {
            std::vector<int> chosen;
            for (int i = step % 3; i < count; i += 3)
                chosen.push_back(i);
            selection.setObjects(chosen);
        }
        const int index = int(random.bounded(count));
        switch (random.bounded(4)) {
        case 0:
        case 1: {
            TLevelObject object = document.ObjectAt(index);
            SetFieldOf(object, TObjectField(random.bounded(4)),
                       int(random.bounded(2) ? random.generate() : random.bounded(2)));
            document.ReplaceObject(index, object);
            break;
        }
        case 2:
            if (count > 10)
                document.DeleteObject(index);
            break;
        case 3:
            document.InsertObject(index, {1, 2, 3, 4});
            break;
        }
        TSelection same(document);
        same.setObjects(selection.objects());
        const TSelectionSummary fresh(document, same);
        QCOMPARE(summary.count(), fresh.count());
        for (int field = 0; field < ObjectFieldCount; ++field) {
            QCOMPARE(summary.sharedBits(TObjectField(field)),
                     fresh.sharedBits(TObjectField(field)));
            QCOMPARE(summary.sharedValue(TObjectField(field)),
                     fresh.sharedValue(TObjectField(field)));
        }
    }
    QVERIFY(summary.count() > 0);
}

void SelectionSummaryTest::changeObjects_data()
{
    QTest::addColumn<TObjectField>("field");
    QTest::addColumn<quint32>("mask");
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<TLevelObject>>("after");

    QTest::newRow("whole param") << TObjectField::Param << 0xffffffffu << 258
                                 << QList<TLevelObject>{
                                        {4, 258, 200, 100}, {4, 258, 300, 100}, {4, 258, 40, 100}};
    // The third byte of each parameter: the other bytes keep each object's own.
    QTest::newRow("third byte") << TObjectField::Param << 0x00ff0000u << 0x00990000
                                << QList<TLevelObject>{{4, 0x12995601, 200, 100},
                                                       {4, 0x12995602, 300, 100},
                                                       {4, 0x12995603, 40, 100}};
    QTest::newRow("high word") << TObjectField::Param << 0xffff0000u << int(0xffff0000)
                               << QList<TLevelObject>{{4, int(0xffff5601), 200, 100},
                                                      {4, int(0xffff5602), 300, 100},
                                                      {4, int(0xffff5603), 40, 100}};
    QTest::newRow("x, y kept") << TObjectField::X << 0xffffffffu << -16
                               << QList<TLevelObject>{{4, 0x12345601, -16, 100},
                                                      {4, 0x12345602, -16, 100},
                                                      {4, 0x12345603, -16, 100}};
    QTest::newRow("type") << TObjectField::Type << 0xffffffffu << 9
                          << QList<TLevelObject>{{9, 0x12345601, 200, 100},
                                                 {9, 0x12345602, 300, 100},
                                                 {9, 0x12345603, 40, 100}};
}

void SelectionSummaryTest::changeObjects()
{
    QFETCH(TObjectField, field);
    QFETCH(quint32, mask);
    QFETCH(int, value);
    QFETCH(QList<TLevelObject>, after);
    TLevelDocument document;
    fill(document);
    const std::vector<TLevelObject> before{document.ObjectAt(0), document.ObjectAt(1),
                                           document.ObjectAt(2), document.ObjectAt(3)};
    TEditHistory history(document);
    auto* command = new TChangeObjectsCommand(document, {0, 1, 2}, field, mask, value);
    QCOMPARE(command->changedCount(), 3);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(document.ObjectAt(i), before[std::size_t(i)]);
    history.push(command);
    QCOMPARE(history.count(), 1);
    QCOMPARE(history.undoText(), QStringLiteral("Object Properties"));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(document.ObjectAt(i), after[i]);
    QCOMPARE(document.ObjectAt(3), before[3]);

    // The same edit again changes nothing and is no step.
    history.push(new TChangeObjectsCommand(document, {0, 1, 2}, field, mask, value));
    QCOMPARE(history.count(), 1);

    history.undo();
    for (int i = 0; i < 4; ++i)
        QCOMPARE(document.ObjectAt(i), before[std::size_t(i)]);
    history.redo();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(document.ObjectAt(i), after[i]);
}

QTEST_MAIN(SelectionSummaryTest)
#include "tst_SelectionSummary.moc"
