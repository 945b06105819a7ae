#include "Viewport.h"

#include <QTest>

// The view's conversions between view pixels, level pixels and cells, at every zoom step, tile
// size, scroll position and offset into the first cell.
class ViewportTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void knownPlaces_data();
    void knownPlaces();
    void conversionsAgree_data();
    void conversionsAgree();
};

void ViewportTest::knownPlaces_data()
{
    QTest::addColumn<int>("exponent");
    QTest::addColumn<int>("tileSize");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QPoint>("view");
    QTest::addColumn<QPoint>("level");
    QTest::addColumn<QPoint>("cell");
    QTest::newRow("1, unscrolled")
        << 0 << 16 << QPoint(0, 0) << QPoint() << QPoint(17, 5) << QPoint(17, 5) << QPoint(1, 0);
    QTest::newRow("1, scrolled") << 0 << 16 << QPoint(5, 3) << QPoint() << QPoint(0, 0)
                                 << QPoint(80, 48) << QPoint(5, 3);
    QTest::newRow("1/16: a view pixel per cell")
        << -4 << 16 << QPoint(5, 3) << QPoint() << QPoint(1, 2) << QPoint(96, 80) << QPoint(6, 5);
    QTest::newRow("1/2, 12-pixel tiles")
        << -1 << 12 << QPoint(2, 0) << QPoint() << QPoint(7, 1) << QPoint(38, 2) << QPoint(3, 0);
    QTest::newRow("4, into the cell") << 2 << 16 << QPoint(2, 1) << QPoint(5, 0) << QPoint(3, 0)
                                      << QPoint(34, 16) << QPoint(2, 1);
    QTest::newRow("8, the next cell") << 3 << 16 << QPoint(0, 0) << QPoint(120, 0) << QPoint(8, 0)
                                      << QPoint(16, 0) << QPoint(1, 0);
}

void ViewportTest::knownPlaces()
{
    QFETCH(int, exponent);
    QFETCH(int, tileSize);
    QFETCH(QPoint, scroll);
    QFETCH(QPoint, offset);
    QFETCH(QPoint, view);
    QFETCH(QPoint, level);
    QFETCH(QPoint, cell);
    const TViewport v(scroll, {tileSize, tileSize, 4}, TZoom::fromExponent(exponent), offset);
    QCOMPARE(v.levelPixel(view), level);
    QCOMPARE(v.levelCell(view), cell);
    QVERIFY(v.viewCellRect(cell - scroll).contains(view));
}

void ViewportTest::conversionsAgree_data()
{
    QTest::addColumn<int>("exponent");
    QTest::addColumn<int>("tileSize");
    for (int exponent = TZoom::MinExponent; exponent <= TZoom::MaxExponent; ++exponent)
        for (int tileSize : {16, 12, 7}) {
            const QByteArray name = TZoom::fromExponent(exponent).text().toUtf8() + ", " +
                                    QByteArray::number(tileSize) + "-pixel tiles";
            QTest::newRow(name.constData()) << exponent << tileSize;
        }
}

// At every view pixel: it shows the level pixel it converts to, the cell drawn there is that of
// the last level pixel it shows, the cell's rectangle holds the view pixel, and a level rectangle
// and the view pixels that show it convert into each other.
void ViewportTest::conversionsAgree()
{
    QFETCH(int, exponent);
    QFETCH(int, tileSize);
    const TZoom zoom = TZoom::fromExponent(exponent);
    for (const QPoint scroll : {QPoint(0, 0), QPoint(5, 3), QPoint(1000, 1017)}) {
        for (const QPoint offset : {QPoint(0, 0), QPoint(3, 1)}) {
            if (zoom.toView(tileSize) <= offset.x()) // the offset lies inside the first cell
                continue;
            const TViewport v(scroll, {tileSize, tileSize + 1, 4}, zoom, offset);
            for (int y = 0; y < 40; y += 3)
                for (int x = 0; x < 60; ++x) {
                    const QPoint view(x, y);
                    const QPoint level = v.levelPixel(view);
                    const QPoint at = v.viewPixel(level);
                    const QPoint next = v.viewPixel(level + QPoint(1, 1));
                    QVERIFY2(at.x() <= x && x < std::max(next.x(), at.x() + 1) && at.y() <= y,
                             qPrintable(QStringLiteral("view %1, %2").arg(x).arg(y)));
                    QCOMPARE(v.levelCell(view), v.levelCellAt(v.lastLevelPixel(view)));
                    QVERIFY(v.viewCellRect(v.viewCell(view)).contains(view));
                    const QRect shown = v.levelRect(QRect(view, QSize(3, 2)));
                    QVERIFY(v.viewRect(shown).contains(QRect(view, QSize(3, 2))));
                    // A view that starts there shows the same level from its corner.
                    const TViewport from = v.atViewPixel(view);
                    QCOMPARE(from.zoomedOriginX(), v.zoomedOriginX() + x);
                    QCOMPARE(from.zoomedOriginY(), v.zoomedOriginY() + y);
                    QCOMPARE(from.levelPixel(QPoint(0, 0)), level);
                    QCOMPARE(from.levelCell(QPoint(0, 0)), v.levelCell(view));
                    QCOMPARE(from.viewCellRect(QPoint(0, 0)).topLeft(),
                             v.viewCellRect(v.viewCell(view)).topLeft() - view);
                }
            // The view is found again from the pixel it starts at.
            const QRect firstCell = v.viewCellRect(QPoint(0, 0));
            if (firstCell.contains(QPoint(0, 0)))
                QCOMPARE(TViewport::atZoomedPixel(v.zoomedOriginX(), v.zoomedOriginY(),
                                                  {tileSize, tileSize + 1, 4}, zoom),
                         v);
            // Zoom 1 without an offset: the plain translation it has always been.
            if (exponent == 0 && offset.isNull()) {
                QCOMPARE(v.origin(), QPoint(scroll.x() * tileSize, scroll.y() * (tileSize + 1)));
                QCOMPARE(v.levelRect(QRect(4, 5, 6, 7)), QRect(4, 5, 6, 7).translated(v.origin()));
            }
        }
    }
}

QTEST_GUILESS_MAIN(ViewportTest)
#include "tst_Viewport.moc"
