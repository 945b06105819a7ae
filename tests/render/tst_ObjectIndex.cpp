/*
 * Compares TObjectIndex's area and point queries with brute-force walks over the document's object
 * list. The objects are placed at random on, around and off the map. The comparison is repeated
 * after appends, replacements, deletions from the end, a deletion and insert in the middle, a
 * catalogue change and a tile-size change. Scene declares catalogue, tiles, images, document and
 * index in that order, and the brace initialisers depend on it, since images and index take
 * earlier members. edgesAndSizes pins the boundary rules: a point query counts right and bottom
 * edges, an area query does not.
 */
#include "LevelDocument.h"
#include "ObjectCatalogue.h"
#include "ObjectImage.h"
#include "ObjectIndex.h"
#include "RenderFixture.h"
#include "TileSet.h"

#include <QRandomGenerator>
#include <QTest>
#include <vector>

// The index against the plain walk over the list it stands in for: after every kind of change,
// every query finds exactly the objects the walk finds, in list order.
class ObjectIndexTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void queriesAgreeWithTheList_data();
    void queriesAgreeWithTheList();
    void edgesAndSizes_data();
    void edgesAndSizes();
};

namespace {

struct Scene
{
    TObjectCatalogue catalogue;
    TTileSet tiles;
    TObjectImages images{catalogue, tiles};
    TLevelDocument document;
    TObjectIndex index{document, images};

    // Half-open overlap of [X, X + w) x [Y, Y + h) with the area; a type whose size is empty never
    // meets any area. qint64 keeps X + width from overflowing when X is near the int maximum, as
    // with the far-right object in edgesAndSizes.
    std::vector<int> walkMeeting(const QRect& area)
    {
        std::vector<int> found;
        for (int i = 0; i < document.ObjectListCount(); ++i) {
            const TLevelObject& o = document.ObjectAt(i);
            const QSize s = images.objectSize(o.Type);
            if (!s.isEmpty() && qint64(o.X) < qint64(area.x()) + area.width() &&
                qint64(o.X) + s.width() > area.x() &&
                qint64(o.Y) < qint64(area.y()) + area.height() &&
                qint64(o.Y) + s.height() > area.y())
                found.push_back(i);
        }
        return found;
    }
    // Edges included, as the hit test has always counted them.
    std::vector<int> walkAt(QPoint p)
    {
        std::vector<int> found;
        for (int i = 0; i < document.ObjectListCount(); ++i) {
            const TLevelObject& o = document.ObjectAt(i);
            const QSize s = images.objectSize(o.Type);
            // Closed test: an 8 x 8 object at (100, 50) is hit at (108, 58), and a 0 x 0 type is
            // hit only at its exact position.
            if (o.X <= p.x() && p.x() <= qint64(o.X) + s.width() && o.Y <= p.y() &&
                p.y() <= qint64(o.Y) + s.height())
                found.push_back(i);
        }
        return found;
    }
};

} // namespace

void ObjectIndexTest::queriesAgreeWithTheList_data()
{
    QTest::addColumn<int>("tileSize");
    QTest::newRow("16-pixel tiles") << 16;
    // A 255-wide object then spans 255 tiles, so a single object reaches many buckets.
    QTest::newRow("1-pixel tiles: objects reach over many buckets") << 1;
    QTest::newRow("7 x 7 tiles: buckets of 112 pixels") << 7;
}

void ObjectIndexTest::queriesAgreeWithTheList()
{
    QFETCH(int, tileSize);
    Scene s;
    s.tiles.setMetrics({tileSize, tileSize, 4});
    addObjectInfo(s.catalogue, objectInfo(1, "small", 8, 8));
    addObjectInfo(s.catalogue, objectInfo(2, "wide", 255, 3));
    addObjectInfo(s.catalogue, objectInfo(3, "none", 0, 0)); // a point: hit, never drawn
    QRandomGenerator random(5);
    // The map is 1024 tiles wide in pixels; with tileSize 16 that is 16384.
    const int extent = 1024 * tileSize;
    // Types 0 to 4: 0 and 4 have no description and take the tile size, and 3 is a point.
    // Positions run from -300 to extent + 299.
    const auto anyObject = [&] {
        // Some off the map on each side.
        return TLevelObject{int(random.bounded(5)), 0, int(random.bounded(extent + 600)) - 300,
                            int(random.bounded(extent + 600)) - 300};
    };
    std::vector<int> found;
    // Runs 40 random area queries and 40 point queries near a random object. Returns text naming
    // the stage of the first mismatch, or an empty string, so QCOMPARE shows which change broke
    // agreement.
    const auto agree = [&](const char* after) {
        for (int q = 0; q < 40; ++q) {
            const QRect area(int(random.bounded(extent)) - 100, int(random.bounded(extent)) - 100,
                             1 + int(random.bounded(600)), 1 + int(random.bounded(400)));
            s.index.objectsMeeting(area, found);
            if (found != s.walkMeeting(area))
                return QStringLiteral("%1: area query differs").arg(after);
            const TLevelObject& near =
                s.document.ObjectAt(int(random.bounded(s.document.ObjectListCount())));
            // Offsets 0 to 9 put the point inside, on the edge of, or just past small objects.
            const QPoint p(near.X + int(random.bounded(10)), near.Y + int(random.bounded(10)));
            s.index.objectsAt(p, found);
            if (found != s.walkAt(p))
                return QStringLiteral("%1: point query differs").arg(after);
        }
        return QString();
    };

    // All 3000 objects are placed before the first query, so the index is first built from a full
    // list.
    for (int i = 0; i < 3000; ++i)
        s.document.AppendObject(anyObject());
    QCOMPARE(agree("placed"), QString());
    for (int i = 0; i < 200; ++i)
        s.document.AppendObject(anyObject()); // appended to a built index
    QCOMPARE(agree("appended"), QString());
    for (int i = 0; i < 300; ++i)
        s.document.ReplaceObject(int(random.bounded(s.document.ObjectListCount())), anyObject());
    QCOMPARE(agree("moved"), QString());
    for (int i = 0; i < 100; ++i)
        s.document.DeleteObject(s.document.ObjectListCount() - 1);
    QCOMPARE(agree("last ones deleted"), QString());
    // Deleting 17 and inserting at 5 shift later indices, which the index must follow.
    s.document.DeleteObject(17);
    s.document.InsertObject(5, anyObject());
    QCOMPARE(agree("renumbered"), QString());
    addObjectInfo(s.catalogue, objectInfo(1, "small", 40, 200)); // new sizes
    s.images.forget(); // as the document's Catalogue report has the editor do
    QCOMPARE(agree("catalogue changed"), QString());
    s.tiles.setMetrics({tileSize * 2, tileSize, 4}); // undescribed types follow the tile
    QCOMPARE(agree("tile size changed"), QString());
}

void ObjectIndexTest::edgesAndSizes_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("hit");
    // An 8 x 8 object at (100, 50): right and bottom edge count for the hit test.
    QTest::newRow("corner") << QPoint(100, 50) << true;
    QTest::newRow("right and bottom edge") << QPoint(108, 58) << true;
    // One past X + 8.
    QTest::newRow("one beyond the right edge") << QPoint(109, 50) << false;
    QTest::newRow("one above") << QPoint(100, 49) << false;
}

void ObjectIndexTest::edgesAndSizes()
{
    QFETCH(QPoint, point);
    Scene s;
    addObjectInfo(s.catalogue, objectInfo(1, "small", 8, 8));
    s.document.AppendObject({1, 0, 100, 50});
    // X at the int32 maximum, so X + 8 is beyond int range. If it wrapped, this object would meet
    // the area near the origin queried below.
    s.document.AppendObject({1, 0, std::numeric_limits<std::int32_t>::max(), 0}); // far right
    std::vector<int> found;
    s.index.objectsAt(point, found);
    QFETCH(bool, hit);
    QCOMPARE(!found.empty(), hit);
    // The 1 x 1 area at (107, 57) is the first object's last drawn pixel, so only index 0 meets
    // it.
    s.index.objectsMeeting(QRect(107, 57, 1, 1), found);
    QCOMPARE(found, std::vector<int>{0}); // its last drawn pixel
    s.index.objectsMeeting(QRect(108, 50, 1, 8), found);
    QVERIFY(found.empty()); // the hit test's edge is not drawn
    // Ends at x 99 and y 49, just before the object's corner.
    s.index.objectsMeeting(QRect(0, 0, 100, 50), found);
    QVERIFY(found.empty());
}

QTEST_GUILESS_MAIN(ObjectIndexTest)
#include "tst_ObjectIndex.moc"
