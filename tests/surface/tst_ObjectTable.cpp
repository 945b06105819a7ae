/*
 * Tests a table model over a level document's object list, and the filtering, sorting proxy over
 * that model. Each test fills a new document with the same four objects and builds a
 * TObjectTableModel over it, adding a TObjectTableProxy where needed. It then changes the document
 * and checks the signals the model sends and the rows and columns the model or proxy shows
 * afterwards. The model follows the document's change reports by itself, so no test asks it to
 * refresh. An edit made through the model reaches only the editor callback it was given, never the
 * document.
 */
#include "LevelDocument.h"
#include "ObjectCatalogue.h"
#include "ObjectTable.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

// The Objects table over the document: each change report moves or changes only the rows it
// names, and the proxy keeps its filter and sort as objects change.
class ObjectTableTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void followsReportsInPlace();
    void filterTerms_data();
    void filterTerms();
    void sortFollowsMoves();
    void manyObjectsInOneChange_data();
    void manyObjectsInOneChange();
    void togglesAndCounts();
    void editsInPlace();
};

namespace {

// Writes the name into the info's fixed-size Name field, bounded by that field's size, and also
// passes it alongside. A second call for a type that already has a name renames that type, which
// is how followsReportsInPlace renames type 3.
void addName(TLevelDocument& document, int type, const QByteArray& name)
{
    TObjectInfo info;
    info.Type = type;
    SetFieldText(info.Name, sizeof info.Name, name);
    document.addOrReplaceObjectInfo(info, name);
}

// Types 20, 7, 20, 3 at x 30, 10, 20, -5.
void fill(TLevelDocument& document)
{
    addName(document, 20, "Coin");
    addName(document, 7, "Door");
    // Each object is {type, param, x, y}, as the Param and X columns read back in the tests. Type
    // 3 gets no name, so its Name cell is empty.
    document.AppendObject({20, 16, 30, 0});
    document.AppendObject({7, 0, 10, 5});
    document.AppendObject({20, -1, 20, 9});
    document.AppendObject({3, 0, -5, 0});
}

// Reads one column of every row as ints, in the order the model shows them. For a proxy that is
// the filtered, sorted order, so reading the Index column tells which objects are shown and in
// what order.
QList<int> column(const QAbstractItemModel& model, int column)
{
    QList<int> values;
    for (int row = 0; row < model.rowCount(); ++row)
        values.append(model.index(row, column).data().toInt());
    return values;
}

} // namespace

void ObjectTableTest::followsReportsInPlace()
{
    TLevelDocument document;
    fill(document);
    TObjectTableModel model(document);
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.index(0, TObjectTableModel::NameColumn).data().toString(),
             QStringLiteral("Coin"));
    QCOMPARE(model.index(3, TObjectTableModel::NameColumn).data().toString(), QString());
    QCOMPARE(model.index(2, TObjectTableModel::ParamColumn).data().toInt(), -1);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    // One moved object: one row changed.
    document.ReplaceObject(1, {7, 0, 99, 5});
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toModelIndex().row(), 1);
    QCOMPARE(changed[0][1].toModelIndex().row(), 1);
    QCOMPARE(model.index(1, TObjectTableModel::XColumn).data().toInt(), 99);
    // Only the columns that changed: x here, type and name with a new type.
    QCOMPARE(changed[0][0].toModelIndex().column(), int(TObjectTableModel::XColumn));
    QCOMPARE(changed[0][1].toModelIndex().column(), int(TObjectTableModel::XColumn));
    // Type and param both change here, so the one report spans from the Type column to the Param
    // column.
    document.ReplaceObject(1, {20, 3, 99, 5});
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed[1][0].toModelIndex().column(), int(TObjectTableModel::TypeColumn));
    QCOMPARE(changed[1][1].toModelIndex().column(), int(TObjectTableModel::ParamColumn));
    // Puts type 7 and param 0 back but keeps x at 99, which the x column check after the insert
    // relies on.
    document.ReplaceObject(1, {7, 0, 99, 5});

    // An insert moves the rows after it, whose indexes change.
    changed.clear();
    // Inserting {3, 0, 1, 1} at 1 makes rowsInserted's second argument, the first new row, equal
    // to 1. Rows 2 to 4 now hold objects whose Index value rose by one, so one dataChanged starts
    // at row 2.
    document.InsertObject(1, {3, 0, 1, 1});
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted[0][1].toInt(), 1);
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(column(model, TObjectTableModel::IndexColumn), (QList<int>{0, 1, 2, 3, 4}));
    QCOMPARE(column(model, TObjectTableModel::XColumn), (QList<int>{30, 1, 99, 20, -5}));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toModelIndex().row(), 2);

    // Deleting object 0 removes row 0 and leaves the inserted object first.
    document.DeleteObject(0);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed[0][1].toInt(), 0);
    QCOMPARE(column(model, TObjectTableModel::XColumn), (QList<int>{1, 99, 20, -5}));

    // A renamed type changes the name column only.
    changed.clear();
    // Type 3 is now held by rows 0 and 3, yet the rename gives a single dataChanged and no model
    // reset.
    addName(document, 3, "Key");
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toModelIndex().column(), int(TObjectTableModel::NameColumn));
    QCOMPARE(model.index(0, TObjectTableModel::NameColumn).data().toString(),
             QStringLiteral("Key"));
    QCOMPARE(reset.size(), 0);

    // Only a document reset resets the model, and the table is empty after it.
    document.Reset();
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model.rowCount(), 0);
}

void ObjectTableTest::filterTerms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<bool>("error");
    // The rows column lists the Index values the proxy shows. A bare number matches the type,
    // plain text matches part of a name ("oi" is in Coin but not in Door), and every term
    // separated by a space must hold.
    QTest::newRow("empty") << QString() << QList<int>{0, 1, 2, 3} << false;
    QTest::newRow("type term") << QStringLiteral("type=20") << QList<int>{0, 2} << false;
    QTest::newRow("type number") << QStringLiteral("7") << QList<int>{1} << false;
    QTest::newRow("name part") << QStringLiteral("oi") << QList<int>{0, 2} << false;
    QTest::newRow("hex param") << QStringLiteral("param=0x10") << QList<int>{0} << false;
    // 0xffffffff is read as all 32 bits set, which matches object 2's param of -1.
    QTest::newRow("all bits") << QStringLiteral("param=0xffffffff") << QList<int>{2} << false;
    QTest::newRow("negative x") << QStringLiteral("x<0") << QList<int>{3} << false;
    QTest::newRow("two terms") << QStringLiteral("type=20 x<25") << QList<int>{2} << false;
    // A term that does not parse sets an error and leaves every row shown rather than none.
    QTest::newRow("bad term") << QStringLiteral("x<<") << QList<int>{0, 1, 2, 3} << true;
}

void ObjectTableTest::filterTerms()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, rows);
    QFETCH(bool, error);
    TLevelDocument document;
    fill(document);
    TObjectTableModel model(document);
    TObjectTableProxy proxy(model);
    proxy.setFilterText(text);
    // With no sort asked for, the proxy keeps list order, so the Index values compare as listed.
    QCOMPARE(column(proxy, TObjectTableModel::IndexColumn), rows);
    QCOMPARE(!proxy.error().isEmpty(), error);
}

void ObjectTableTest::sortFollowsMoves()
{
    TLevelDocument document;
    fill(document);
    TObjectTableModel model(document);
    TObjectTableProxy proxy(model);
    // The tester checks the proxy's structure and signals after every change and fails the test on
    // any inconsistency.
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.setFilterText(QStringLiteral("type=20"));
    // Ascending by x puts object 2 at x 20 before object 0 at x 30.
    proxy.sort(TObjectTableModel::XColumn);
    QCOMPARE(column(proxy, TObjectTableModel::IndexColumn), (QList<int>{2, 0}));

    // Moving an object re-sorts it; changing its type out of the filter hides it.
    document.ReplaceObject(0, {20, 16, 5, 0});
    QCOMPARE(column(proxy, TObjectTableModel::IndexColumn), (QList<int>{0, 2}));
    document.ReplaceObject(2, {7, -1, 20, 9});
    QCOMPARE(column(proxy, TObjectTableModel::IndexColumn), (QList<int>{0}));
    // The new object at index 0 has x 50 and pushes the others up by one, so object 1 (formerly
    // 0), at x 5, leads.
    document.InsertObject(0, {20, 0, 50, 0});
    QCOMPARE(column(proxy, TObjectTableModel::IndexColumn), (QList<int>{1, 0}));

    proxy.sort(TObjectTableModel::NameColumn, Qt::DescendingOrder);
    proxy.setFilterText(QString());
    // Names in descending order put the two Doors (objects 2 and 3) before the two Coins, with
    // unnamed type 3 last; equal names keep list order.
    QCOMPARE(column(proxy, TObjectTableModel::IndexColumn), (QList<int>{2, 3, 0, 1, 4}));
}

void ObjectTableTest::manyObjectsInOneChange_data()
{
    QTest::addColumn<int>("sortColumn");
    QTest::addColumn<QList<int>>("shown"); // the list indexes after the removal
    QTest::newRow("list order") << int(TObjectTableModel::IndexColumn) << QList<int>{0, 1, 2, 3};
    // x: 30 10 20 -5 45 25, of which 10 and 45 go.
    QTest::newRow("by x") << int(TObjectTableModel::XColumn) << QList<int>{2, 1, 3, 0};
}

void ObjectTableTest::manyObjectsInOneChange()
{
    QFETCH(int, sortColumn);
    QFETCH(QList<int>, shown);
    TLevelDocument document;
    fill(document);
    // Objects 4 and 5, at x 45 and 25, give a sort by x something to rearrange.
    document.AppendObject({7, 1, 45, 0});
    document.AppendObject({20, 2, 25, 0});
    TObjectTableModel model(document);
    TObjectTableProxy proxy(model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.sort(sortColumn);
    // The selection model sits on the proxy, so its indexes are proxy rows and must follow the
    // proxy as it reorders.
    QItemSelectionModel rows(&proxy);
    // The current row is the object at x 20, which stays; one of the two removed is selected.
    const auto rowOf = [&](int object) { return proxy.mapFromSource(model.index(object, 0)); };
    // NoUpdate makes object 2's row current without selecting it, so only objects 4 and 5 end up
    // selected.
    rows.setCurrentIndex(rowOf(2), QItemSelectionModel::NoUpdate);
    rows.select(rowOf(4), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    rows.select(rowOf(5), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QSignalSpy layouts(&proxy, &QAbstractItemModel::layoutChanged);
    QSignalSpy removed(&proxy, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&proxy, &QAbstractItemModel::rowsInserted);

    // Copies of objects 1 and 4 are kept before the delete so the same objects can be put back at
    // the same indexes.
    const std::vector<TLevelObject> gone{document.ObjectAt(1), document.ObjectAt(4)};
    // Deleting two objects at once is reported as one layout change, not as row removals. The
    // current row and the selection are therefore remapped rather than dropped: object 2 becomes
    // 1, object 5 becomes 3, and object 4's selection goes with object 4.
    document.DeleteObjects({1, 4});
    QCOMPARE(layouts.size(), 1);
    QCOMPARE(removed.size(), 0);
    QCOMPARE(column(proxy, TObjectTableModel::IndexColumn), shown);
    QCOMPARE(rows.currentIndex(), rowOf(1));
    QCOMPARE(rows.selectedRows(), QModelIndexList{rowOf(3)});

    // Re-inserting at 1 and 4 restores all six objects in one layout change, and the current and
    // selected rows move back to objects 2 and 5.
    document.InsertObjects({1, 4}, gone);
    QCOMPARE(layouts.size(), 2);
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(proxy.rowCount(), 6);
    QCOMPARE(rows.currentIndex(), rowOf(2));
    QCOMPARE(rows.selectedRows(), QModelIndexList{rowOf(5)});
    QList<int> xs = column(proxy, TObjectTableModel::XColumn);
    if (sortColumn == TObjectTableModel::XColumn)
        QVERIFY(std::is_sorted(xs.begin(), xs.end()));
    // The model itself is back in list order, with the x values as first filled and appended.
    QCOMPARE(column(model, TObjectTableModel::XColumn), (QList<int>{30, 10, 20, -5, 45, 25}));
}

void ObjectTableTest::togglesAndCounts()
{
    TLevelDocument document;
    fill(document);
    TObjectTableModel model(document);
    TObjectTableProxy proxy(model);
    // The rectangle spans 0 to 16383 in x and y, so setOutside keeps only objects outside it:
    // object 3 at x -5.
    proxy.setOutside(QRect(0, 0, 1024 * 16, 1024 * 16));
    QCOMPARE(column(proxy, TObjectTableModel::IndexColumn), (QList<int>{3}));
    proxy.setOutside(std::nullopt);
    // The rectangle spans x 15 to 34 and y 0 to 19, so it takes in object 0 at (30, 0) and object
    // 2 at (20, 9) but not object 1 at x 10.
    proxy.setInside(QRect(15, 0, 20, 20));
    QCOMPARE(column(proxy, TObjectTableModel::IndexColumn), (QList<int>{0, 2}));
    proxy.setInside(std::nullopt);
    // Counts are taken over the rows the proxy shows, so the x>0 filter drops type 3's single
    // object from the map.
    QCOMPARE(proxy.countsByType(), (std::map<int, int>{{3, 1}, {7, 1}, {20, 2}}));
    proxy.setFilterText(QStringLiteral("x>0"));
    QCOMPARE(proxy.countsByType(), (std::map<int, int>{{7, 1}, {20, 2}}));
}

void ObjectTableTest::editsInPlace()
{
    TLevelDocument document;
    fill(document);
    TObjectTableModel model(document);
    const QModelIndex param = model.index(1, TObjectTableModel::ParamColumn);
    // Without an editor the model offers no editable cell and refuses setData.
    QVERIFY(!(model.flags(param) & Qt::ItemIsEditable));
    QVERIFY(!model.setData(param, 5));

    std::vector<std::pair<int, TLevelObject>> edits;
    // The editor receives the object's index and the whole object as it would be after the edit.
    model.setEditor(
        [&](int index, const TLevelObject& after) { edits.emplace_back(index, after); });
    QVERIFY(!(model.flags(model.index(1, TObjectTableModel::NameColumn)) & Qt::ItemIsEditable));
    QVERIFY(!(model.flags(model.index(1, TObjectTableModel::IndexColumn)) & Qt::ItemIsEditable));
    QVERIFY(model.setData(param, 5));
    QVERIFY(model.setData(model.index(2, TObjectTableModel::XColumn), -7));
    // The same value again is no edit; a number beyond 32 bits or no number is refused.
    QVERIFY(model.setData(model.index(0, TObjectTableModel::TypeColumn), 20));
    QVERIFY(!model.setData(param, QStringLiteral("4294967296")));
    QVERIFY(!model.setData(param, QStringLiteral("five")));
    // Of the five setData calls, only object 1's param and object 2's x reached the editor.
    QCOMPARE(edits.size(), std::size_t(2));
    QCOMPARE(edits[0].first, 1);
    QCOMPARE(edits[0].second, (TLevelObject{7, 5, 10, 5}));
    QCOMPARE(edits[1].second, (TLevelObject{20, -1, -7, 9}));
    // The model itself changes nothing: the edit goes through the caller's command.
    QCOMPARE(document.ObjectAt(1), (TLevelObject{7, 0, 10, 5}));
}

QTEST_GUILESS_MAIN(ObjectTableTest)
#include "tst_ObjectTable.moc"
