/*
 * Drives the tile palette strip through SurfaceFixture, which supplies an editor, its palette
 * widget itemBox, the scroll bar itemBar, the editor state and the last hint shown. The palette
 * shows five slots, each 48 pixels wide, so slot = x / 48 and tile = scroll value + slot. The
 * tests move the scroll bar, send pointer moves, clicks, wheel events and paint calls, then read
 * pixels from itemBox->surface() or fields of the state. Pixel checks use numberedTiles; the
 * expected colours carry the tile number in red and eight times the in-tile x and y in green and
 * blue.
 */
#include "SurfaceFixture.h"

#include "Hints.h"

#include <QTest>
#include <QWheelEvent>

class TilePaletteTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void slotUnderPointer_data();
    void slotUnderPointer();
    void paintShowsFiveStretchedTiles_data();
    void paintShowsFiveStretchedTiles();
    void tileBeyondBitmapShowsBlack();
    void currentTileIsFramed_data();
    void currentTileIsFramed();
    void wheelAndPageScroll();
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
    // At value 251 the strip shows tiles 251..255, so x 239 falls in slot 4, which is 251 + 4 =
    // 255.
    QTest::newRow("last position, right-most slot") << 251 << 239 << 255;
    // 130 / 48 = 2, so slot 2 of a strip starting at 100 is tile 102.
    QTest::newRow("scrolled, slot 2") << 100 << 130 << 102;
}

void TilePaletteTest::slotUnderPointer()
{
    QFETCH(int, position);
    QFETCH(int, x);
    QFETCH(int, tile);
    SurfaceFixture f;
    f.itemBar->setValue(position);
    // Dragging and a delete mode are set first, so the test can see the click clear them and
    // switch to placing tiles.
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
    // Choosing a tile or scrolling must leave the level document unmodified.
    QVERIFY(!f.document.Modified());
}

void TilePaletteTest::paintShowsFiveStretchedTiles_data()
{
    QTest::addColumn<int>("tileWidth");
    QTest::addColumn<int>("tileHeight");
    QTest::addColumn<int>("position");
    QTest::newRow("16 x 16 at 0") << 16 << 16 << 0;
    QTest::newRow("16 x 16 at 251") << 16 << 16 << 251;
    // A 32 × 16 tile is squashed into the square slot, so its bottom-right pixel, with green 31 ×
    // 8 = 248, still lands at 47, 47.
    QTest::newRow("32 x 16 squashed") << 32 << 16 << 40;
    QTest::newRow("8 x 8 enlarged") << 8 << 8 << 7;
}

void TilePaletteTest::paintShowsFiveStretchedTiles()
{
    QFETCH(int, tileWidth);
    QFETCH(int, tileHeight);
    QFETCH(int, position);
    SurfaceFixture f;
    f.document.setTileMetrics({tileWidth, tileHeight, 4});
    f.tiles().TileBitmap = numberedTiles(tileWidth, tileHeight);
    f.state().CurrentTile = position + 5; // not among them: no frame
    f.itemBar->setValue(position);
    f.editor->ItemBoxPaint();
    const QImage& s = f.itemBox->surface();
    for (int slot = 0; slot < 5; ++slot) {
        const int left = 48 * slot;
        // Corners of the slot show the tile's corners: the whole tile fills the 48 x 48 square.
        QCOMPARE(s.pixel(left, 0), qRgb(position + slot, 0, 0));
        // For 16 × 16 tiles this corner is tile pixel 15, 15, so green and blue are both 15 × 8 =
        // 120.
        QCOMPARE(s.pixel(left + 47, 47),
                 qRgb(position + slot, (tileWidth - 1) * 8 % 256, (tileHeight - 1) * 8 % 256));
    }
}

void TilePaletteTest::tileBeyondBitmapShowsBlack()
{
    SurfaceFixture f;
    f.tiles().TileBitmap = numberedTiles(16, 16, 4, 8); // tiles 0..7 only
    // At value 6, slot 0 is tile 6 and slot 1 is tile 7, the last one in the bitmap; slot 2 is
    // tile 8, which has no picture. There is no paint call: the checks expect the strip already
    // drawn after the scroll change.
    f.itemBar->setValue(6);
    const QImage& s = f.itemBox->surface();
    QCOMPARE(s.pixel(48 + 47, 47), qRgb(7, 120, 120));
    // (116, 20) lies in slot 2, the missing tile 8, which must come out black.
    QCOMPARE(s.pixel(96 + 20, 20), qRgb(0, 0, 0));
}

void TilePaletteTest::currentTileIsFramed_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("tile");
    QTest::addColumn<int>("slot"); // -1: not shown
    QTest::newRow("first slot") << 0 << 0 << 0;
    QTest::newRow("last slot") << 10 << 14 << 4;
    // Tile 9 lies before value 10, and tile 15 would be slot 5, past the fifth slot, so neither is
    // framed.
    QTest::newRow("scrolled past") << 10 << 9 << -1;
    QTest::newRow("not reached") << 10 << 15 << -1;
}

void TilePaletteTest::currentTileIsFramed()
{
    QFETCH(int, position);
    QFETCH(int, tile);
    QFETCH(int, slot);
    SurfaceFixture f;
    f.itemBar->setValue(position);
    // This points 10 pixels into the tile's slot; for tiles off the strip the x falls outside
    // 0..239, for example 48 × (9 − 10) + 10 = −38.
    f.editor->ItemBoxMouseMove(48 * (tile - position) + 10);
    f.editor->ItemBoxClick();
    f.state().CurrentTile = tile; // also when clicked in another slot
    f.editor->ItemBoxPaint();
    const QImage& s = f.itemBox->surface();
    for (int i = 0; i < 5; ++i) {
        // Dark outside, light inside: it shows on any tile. The rest of the slot is the tile.
        const bool framed = i == slot;
        QCOMPARE(s.pixel(48 * i, 20) == qRgb(0, 0, 0), framed);
        QCOMPARE(s.pixel(48 * i + 1, 20) == qRgb(255, 255, 255), framed);
        QCOMPARE(s.pixel(48 * i + 47, 47) == qRgb(0, 0, 0), framed);
        // Column 2 already shows the tile. The default tiles are expected to be 16 × 16, enlarged
        // three times, so y 20 maps to tile row 6 (blue 6 × 8 = 48) and x 2 maps to tile column 0.
        QCOMPARE(s.pixel(48 * i + 2, 20), qRgb(position + i, 0, 6 * 8));
    }
    // Its number is in the palette's status text.
    QCOMPARE(longHint(hint(f.itemBox)),
             QStringLiteral(" Click here for select tile     current tile=%1").arg(tile));
    QCOMPARE(shortHint(hint(f.itemBox)), QStringLiteral("Select tile "));
}

void TilePaletteTest::wheelAndPageScroll()
{
    SurfaceFixture f;
    f.window.resize(600, 400);
    f.itemBox->move(0, 0);
    // The scroll bar sits under the palette, which is 48 pixels high, and is as wide as its five
    // slots.
    f.itemBar->setGeometry(0, 48, 240, 17);
    f.window.show();
    // Real mouse input needs the window shown and exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.itemBar->setValue(10);
    // The wheel over the palette scrolls it as over its scroll bar: a notch down, three tiles on.
    QWheelEvent down(QPointF(100, 20), f.itemBox->mapToGlobal(QPointF(100, 20)), QPoint(),
                     QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // A delta of -120 is one wheel notch downward; it is sent straight to the palette, not to the
    // bar.
    QCoreApplication::sendEvent(f.itemBox, &down);
    QCOMPARE(f.itemBar->value(), 13);
    QCOMPARE(f.state().PaletteFirst, 13);
    // A click beside the thumb moves by a page: the five tiles shown.
    QTest::mouseClick(f.itemBar, Qt::LeftButton, {}, QPoint(200, 8));
    QCOMPARE(f.itemBar->value(), 18);
    QCOMPARE(f.state().PaletteFirst, 18);
}

QTEST_MAIN(TilePaletteTest)
#include "tst_TilePalette.moc"
