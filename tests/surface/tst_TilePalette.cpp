#include "SurfaceFixture.h"

#include <QTest>

class TilePaletteTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void slotUnderPointer_data();
    void slotUnderPointer();
    void paintShowsFiveStretchedTiles_data();
    void paintShowsFiveStretchedTiles();
    void tileBeyondBitmapShowsBlack();
};

void TilePaletteTest::slotUnderPointer_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("tile");
    QTest::newRow("first pixel") << 0 << 0 << 0;
    QTest::newRow("end of slot 0") << 0 << 47 << 0;
    QTest::newRow("slot 1") << 0 << 48 << 1;
    QTest::newRow("slot 4") << 0 << 192 << 4;
    QTest::newRow("last pixel") << 0 << 239 << 4;
    QTest::newRow("last position, right-most slot") << 251 << 239 << 255;
    QTest::newRow("scrolled, slot 2") << 100 << 130 << 102;
}

void TilePaletteTest::slotUnderPointer()
{
    QFETCH(int, position);
    QFETCH(int, x);
    QFETCH(int, tile);
    SurfaceFixture f;
    f.itemBar->setValue(position);
    f.state().Dragging = true;
    f.state().Mode = emDeleteObject;
    f.editor->ItemBoxMouseMove(x);
    QCOMPARE(f.hint, QStringLiteral("Current item %1").arg(tile));
    f.editor->ItemBoxClick();
    QCOMPARE(f.state().CurrentTile, tile);
    QCOMPARE(f.state().Mode, emPutTile);
    QVERIFY(!f.state().Dragging);
    // The current tile does not follow the scroll bar.
    f.itemBar->setValue(position == 0 ? 10 : 0);
    QCOMPARE(f.state().CurrentTile, tile);
    QCOMPARE(f.state().PaletteFirst, position == 0 ? 10 : 0);
    QVERIFY(!f.document.Modified());
}

void TilePaletteTest::paintShowsFiveStretchedTiles_data()
{
    QTest::addColumn<int>("tileWidth");
    QTest::addColumn<int>("tileHeight");
    QTest::addColumn<int>("position");
    QTest::newRow("16 x 16 at 0") << 16 << 16 << 0;
    QTest::newRow("16 x 16 at 251") << 16 << 16 << 251;
    QTest::newRow("32 x 16 squashed") << 32 << 16 << 40;
    QTest::newRow("8 x 8 enlarged") << 8 << 8 << 7;
}

void TilePaletteTest::paintShowsFiveStretchedTiles()
{
    QFETCH(int, tileWidth);
    QFETCH(int, tileHeight);
    QFETCH(int, position);
    SurfaceFixture f;
    f.tiles().setMetrics({tileWidth, tileHeight, 4});
    f.tiles().TileBitmap = numberedTiles(tileWidth, tileHeight);
    f.itemBar->setValue(position);
    f.editor->ItemBoxPaint();
    const QImage& s = f.itemBox->surface();
    for (int slot = 0; slot < 5; ++slot) {
        const int left = 48 * slot;
        // Corners of the slot show the tile's corners: the whole tile fills the 48 x 48 square.
        QCOMPARE(s.pixel(left, 0), qRgb(position + slot, 0, 0));
        QCOMPARE(s.pixel(left + 47, 47),
                 qRgb(position + slot, (tileWidth - 1) * 8 % 256, (tileHeight - 1) * 8 % 256));
    }
}

void TilePaletteTest::tileBeyondBitmapShowsBlack()
{
    SurfaceFixture f;
    f.tiles().TileBitmap = numberedTiles(16, 16, 4, 8); // tiles 0..7 only
    f.itemBar->setValue(6);
    const QImage& s = f.itemBox->surface();
    QCOMPARE(s.pixel(48 + 47, 47), qRgb(7, 120, 120));
    QCOMPARE(s.pixel(96 + 20, 20), qRgb(0, 0, 0));
}

QTEST_MAIN(TilePaletteTest)
#include "tst_TilePalette.moc"
