#include "Error.h"
#include "LevelBlock.h"
#include "Overlay.h"
#include "SurfaceFixture.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

// Rectangle select, and Cut, Copy, Paste and Erase Selection with the clipboard. Each edit is one
// step, and undoing it gives back the very file the level was.
class SelectionToolsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(QDir::setCurrent(m_dir.path())); }
    void rectangleSelect();
    void selectionFrame();
    void copyAndPaste_data();
    void copyAndPaste();
    void cutAndErase_data();
    void cutAndErase();
    void pasteIsCalledOff();
    void selectedObjectsAlone();
    void blockFormat();
    void blockText_data();
    void blockText();
    void damagedBlocks_data();
    void damagedBlocks();
    void pasteFromText();
    void pasteKeepsObjectsInTheMap_data();
    void pasteKeepsObjectsInTheMap();
    void pasteAndPlaceStopAtTheObjectLimit();

private:
    QTemporaryDir m_dir;
};

namespace {

QPoint middleOf(QPoint cell)
{
    return {cell.x() * 16 + 8, cell.y() * 16 + 8};
}

void drag(SurfaceFixture& f, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
{
    f.moveTo(middleOf(from).x(), middleOf(from).y());
    f.press(Qt::LeftButton, modifiers);
    f.moveTo(middleOf(to).x(), middleOf(to).y());
    f.release();
}

void clickAt(SurfaceFixture& f, QPoint cell)
{
    f.moveTo(middleOf(cell).x(), middleOf(cell).y());
    f.leftClick();
}

void fillPattern(TLevelDocument& document)
{
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            document.SetCell(x, y, std::uint8_t(1 + (x + 3 * y) % 7));
    document.setModified(false);
}

QRegion region(std::initializer_list<QRect> rects)
{
    QRegion r;
    for (const QRect& rect : rects)
        r += rect;
    return r;
}

const QString BlockType = QString::fromLatin1(BlockFormat::MimeType);

void putOnClipboard(const TLevelBlock& block)
{
    auto* mime = new QMimeData;
    mime->setData(BlockType, BlockFormat::encode(block));
    QGuiApplication::clipboard()->setMimeData(mime);
}

// Pastes what the clipboard holds with its top-left corner at the level cell.
void pasteAt(SurfaceFixture& f, QPoint cell)
{
    f.bottom->setValue(std::max(0, cell.x() - 4));
    f.right->setValue(std::max(0, cell.y() - 4));
    f.editor->selectionCommands().paste();
    clickAt(f, cell - QPoint(f.state().ScrollX, f.state().ScrollY));
}

// What a click refused: the message it leaves for the error box once the click is over.
QString refusal(SurfaceFixture& f)
{
    try {
        QCoreApplication::sendPostedEvents(f.view, QEvent::MetaCall);
    } catch (const TError& error) {
        return error.message();
    }
    return {};
}

} // namespace

void SelectionToolsTest::rectangleSelect()
{
    SurfaceFixture f;
    f.bottom->setValue(10);
    f.editor->tools().chooseTool(emRectangleSelect);
    TSelection& selection = f.editor->selection();
    drag(f, QPoint(2, 2), QPoint(5, 4));
    QCOMPARE(selection.cells(), QRegion(QRect(12, 2, 4, 3)));
    // Shift adds, from any corner.
    drag(f, QPoint(8, 6), QPoint(4, 3), Qt::ShiftModifier);
    QCOMPARE(selection.cells(), region({QRect(12, 2, 4, 3), QRect(14, 3, 5, 4)}));
    // Ctrl takes away.
    drag(f, QPoint(3, 2), QPoint(8, 3), Qt::ControlModifier);
    QCOMPARE(selection.cells(),
             region({QRect(12, 2, 1, 2), QRect(12, 4, 7, 1), QRect(14, 5, 5, 2)}));
    // Both keep what lies in the rectangle.
    drag(f, QPoint(2, 4), QPoint(6, 6), Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(selection.cells(), region({QRect(12, 4, 5, 1), QRect(14, 5, 3, 2)}));
    QCOMPARE(f.hint, QStringLiteral("|Select     x=16     y=6"));
    // While dragging, the status text tells the rectangle.
    f.press(Qt::LeftButton);
    f.moveTo(middleOf({3, 3}).x(), middleOf({3, 3}).y());
    QCOMPARE(f.hint, QStringLiteral("|Select     x=13     y=3     width=4     height=4"));
    f.release();
    QCOMPARE(selection.cells(), QRegion(QRect(13, 3, 4, 4)));
    // A plain click clears it, and so does Select None; nothing of it is a step.
    clickAt(f, QPoint(20, 10));
    QVERIFY(selection.cells().isEmpty());
    drag(f, QPoint(2, 2), QPoint(3, 3));
    f.editor->selectionCommands().selectNone();
    QVERIFY(selection.isEmpty());
    // Beyond the map's edge only the map's cells are selected.
    f.bottom->setValue(1023);
    drag(f, QPoint(35, 0), QPoint(40, 1));
    QCOMPARE(selection.cells(), QRegion(QRect(1022, 0, 2, 2)));
    QCOMPARE(f.editor->history().count(), 0);
    QVERIFY(!f.document.Modified());
}

void SelectionToolsTest::selectionFrame()
{
    SurfaceFixture f;
    f.editor->tools().chooseTool(emRectangleSelect);
    drag(f, QPoint(2, 2), QPoint(5, 4));
    drag(f, QPoint(5, 4), QPoint(8, 6), Qt::ShiftModifier);
    const QImage& s = f.surface();
    // Around the selected cells' outline: dark on the outer pixel, light on the next.
    QCOMPARE(s.pixel(32, 40), qRgb(0, 0, 0));
    QCOMPARE(s.pixel(33, 40), qRgb(255, 255, 255));
    QCOMPARE(s.pixel(40, 32), qRgb(0, 0, 0));
    QCOMPARE(s.pixel(95, 50), qRgb(0, 0, 0)); // right edge of the first rectangle
    QCOMPARE(s.pixel(94, 50), qRgb(255, 255, 255));
    QCOMPARE(s.pixel(140, 111), qRgb(0, 0, 0)); // bottom edge of the second
    // Inside the selection, where the two rectangles meet, the tiles show under its tint.
    const auto tinted = [](QRgb under) {
        const int a = qAlpha(SelectionFill);
        const auto c = [&](int o, int u) { return (o * a + u * (255 - a) + 127) / 255; };
        return qRgb(c(qRed(SelectionFill), qRed(under)), c(qGreen(SelectionFill), qGreen(under)),
                    c(qBlue(SelectionFill), qBlue(under)));
    };
    QCOMPARE(s.pixel(90, 70), tinted(qRgb(0, 90 % 16 * 8, 70 % 16 * 8)));
    // The frame keeps to the cells as the view scrolls.
    f.bottom->setValue(1);
    QCOMPARE(f.surface().pixel(32 - 16, 40), qRgb(0, 0, 0));
    // Another tool ends the selection, so that nothing unseen is cut or erased; its frame goes.
    f.editor->tools().chooseTool(emPutTile);
    QVERIFY(f.editor->selection().isEmpty());
    QCOMPARE(f.surface().pixel(32 - 16, 40), qRgb(0, 0, 64));
    // A one-shot tool hands back to the selecting tool, which keeps its selection.
    f.editor->tools().chooseTool(emRectangleSelect);
    drag(f, QPoint(2, 2), QPoint(5, 4));
    f.editor->tools().chooseTool(emEyedropper);
    f.editor->tools().chooseTool(emRectangleSelect);
    QVERIFY(!f.editor->selection().isEmpty());
}

void SelectionToolsTest::copyAndPaste_data()
{
    QTest::addColumn<bool>("twoRectangles");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("a rectangle") << false << QPoint(20, 10);
    QTest::newRow("two rectangles: the cells between are left alone") << true << QPoint(20, 10);
    QTest::newRow("over the copied cells") << false << QPoint(3, 3);
    QTest::newRow("reaching beyond the map") << true << QPoint(1020, 1020);
}

void SelectionToolsTest::copyAndPaste()
{
    QFETCH(bool, twoRectangles);
    QFETCH(QPoint, to);
    SurfaceFixture f;
    addObjectInfo(f.document, objectInfo(1, "box", 16, 16));
    fillPattern(f.document);
    f.document.SetCell(2, 2, 0);  // tile 0 is pasted as any other
    f.placeObject(1, 40, 40, 7);  // top-left in cell (2, 2): copied
    f.placeObject(1, 100, 36, 8); // in (6, 2): copied with the second rectangle only
    f.placeObject(1, 300, 300, 9);
    TSelection& selection = f.editor->selection();
    QRegion cells(QRect(2, 2, 3, 2));
    if (twoRectangles)
        cells += QRect(6, 2, 2, 3);
    selection.setCells(cells);
    f.editor->selectionCommands().copy();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data->hasFormat(BlockType));
    QCOMPARE(data->text(), twoRectangles ? QStringLiteral("0\t3\t4\t\t6\t7\n"
                                                          "5\t6\t7\t\t2\t3\n"
                                                          "\t\t\t\t5\t6\n")
                                         : QStringLiteral("0\t3\t4\n5\t6\t7\n"));
    QVERIFY(!f.document.Modified());

    f.bottom->setValue(std::max(0, to.x() - 4));
    f.right->setValue(std::max(0, to.y() - 4));
    const QPoint scroll(f.state().ScrollX, f.state().ScrollY);
    const QByteArray before = f.savedLevel();
    f.editor->tools().chooseTool(emFloodFill);
    f.editor->selectionCommands().paste();
    QCOMPARE(f.state().Mode, emPaste);
    const QPoint view = to - scroll;
    f.moveTo(middleOf(view).x(), middleOf(view).y());
    // The block shows where it would go, framed, before anything is written.
    QCOMPARE(tileAt(f.surface(), view.x() * 16 + 5, view.y() * 16 + 5), 0);
    QCOMPARE(tileAt(f.surface(), (view.x() + 1) * 16 + 5, view.y() * 16 + 5), 3);
    QCOMPARE(f.surface().pixel(view.x() * 16, view.y() * 16 + 5), qRgb(0, 0, 0));
    QCOMPARE(f.savedLevel(), before);
    const std::vector<std::uint8_t> original(f.document.Map().data(),
                                             f.document.Map().data() + TTileMap::ByteCount);
    f.leftClick();

    // The cells the block holds, within the map; the objects after the level's, in order.
    std::vector<std::uint8_t> expected = original;
    const QRect bounds = cells.boundingRect();
    for (int y = 0; y < bounds.height(); ++y)
        for (int x = 0; x < bounds.width(); ++x) {
            const QPoint source = bounds.topLeft() + QPoint(x, y);
            const QPoint target = to + QPoint(x, y);
            if (cells.contains(source) && target.x() < MapColumns && target.y() < MapRows)
                expected[std::size_t(target.y()) * MapColumns + target.x()] =
                    original[std::size_t(source.y()) * MapColumns + source.x()];
        }
    QVERIFY(std::equal(expected.begin(), expected.end(), f.document.Map().data()));
    // The objects whose corner falls in the map; one beyond it is left out, and that is told.
    std::vector<TLevelObject> copied{{1, 7, 40 + (to.x() - 2) * 16, 40 + (to.y() - 2) * 16}};
    if (twoRectangles)
        copied.push_back({1, 8, 100 + (to.x() - 2) * 16, 36 + (to.y() - 2) * 16});
    const auto beyond = [](const TLevelObject& o) { return o.X >= 16384 || o.Y >= 16384; };
    const auto outside = std::count_if(copied.begin(), copied.end(), beyond);
    copied.erase(std::remove_if(copied.begin(), copied.end(), beyond), copied.end());
    QCOMPARE(refusal(f), outside == 0 ? QString()
                                      : QStringLiteral("%1 of the block's objects would lie "
                                                       "outside the map, 16384 x 16384 pixels "
                                                       "from (0, 0), and are left out.")
                                            .arg(outside));
    QCOMPARE(f.document.ObjectListCount(), 3 + int(copied.size()));
    for (std::size_t i = 0; i < copied.size(); ++i)
        QCOMPARE(f.document.ObjectAt(3 + int(i)), copied[i]);
    // One step; the block stays on the pointer for another copy until Esc gives back the tool
    // before it.
    QCOMPARE(f.editor->history().count(), 1);
    QCOMPARE(f.editor->history().undoText(), QStringLiteral("Paste"));
    QCOMPARE(f.state().Mode, emPaste);
    QTest::keyClick(f.view, Qt::Key_Escape);
    QCOMPARE(f.state().Mode, emFloodFill);
    QVERIFY(f.undoAndRedoGiveBack(before));
}

void SelectionToolsTest::cutAndErase_data()
{
    QTest::addColumn<bool>("cut");
    QTest::newRow("cut") << true;
    QTest::newRow("erase selection") << false;
}

void SelectionToolsTest::cutAndErase()
{
    QFETCH(bool, cut);
    SurfaceFixture f;
    addObjectInfo(f.document, objectInfo(1, "box", 16, 16));
    fillPattern(f.document);
    f.placeObject(1, 10, 10, 1);
    f.placeObject(1, 70, 40, 2); // in cell (4, 2)
    f.placeObject(1, 90, 90, 3);
    f.placeObject(1, 47, 40, 4); // in cell (2, 2)
    f.placeObject(1, 48, 40, 5); // in cell (3, 2)
    const QByteArray before = f.savedLevel();
    QGuiApplication::clipboard()->clear();
    f.editor->selection().setCells(region({QRect(2, 2, 2, 2), QRect(4, 2, 1, 1)}));
    if (cut)
        f.editor->selectionCommands().cut();
    else
        f.editor->selectionCommands().eraseSelection();
    for (QPoint cell : {QPoint(2, 2), QPoint(3, 3), QPoint(4, 2)})
        QCOMPARE(f.document.Cell(cell.x(), cell.y()), 0);
    QCOMPARE(f.document.Cell(4, 3), 1 + (4 + 9) % 7);
    QCOMPARE(f.document.ObjectListCount(), 2);
    QCOMPARE(f.document.ObjectAt(0).Param, 1);
    QCOMPARE(f.document.ObjectAt(1).Param, 3);
    QCOMPARE(f.editor->history().count(), 1);
    QCOMPARE(f.editor->history().undoText(),
             cut ? QStringLiteral("Cut") : QStringLiteral("Erase Selection"));
    // Cut copies first; Erase Selection leaves the clipboard alone.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(data && data->hasFormat(BlockType), cut);
    if (cut) {
        const TLevelBlock block = BlockFormat::decode(data->data(BlockType));
        QCOMPARE(block.objects.size(), std::size_t(3));
        QCOMPARE(block.objects[0], (TLevelObject{1, 2, 70 - 32, 40 - 32}));
        QCOMPARE(block.objects[2], (TLevelObject{1, 5, 16, 8}));
    }
    // Undone, the objects are back at their places in the list.
    f.editor->history().undo();
    QCOMPARE(f.savedLevel(), before);
    // With nothing to take away there is no step.
    f.editor->selection().setCells(QRegion(QRect(40, 70, 2, 2)));
    f.editor->selectionCommands().eraseSelection();
    QCOMPARE(f.editor->history().count(), 1);
    QVERIFY(f.editor->history().canRedo());
}

void SelectionToolsTest::pasteIsCalledOff()
{
    SurfaceFixture f;
    fillPattern(f.document);
    f.editor->selection().setCells(QRegion(QRect(0, 0, 2, 2)));
    f.editor->selectionCommands().copy();
    f.editor->tools().chooseTool(emRectangleFill);
    f.editor->selectionCommands().paste();
    f.moveTo(middleOf({10, 10}).x(), middleOf({10, 10}).y());
    QCOMPARE(f.hint,
             QStringLiteral("|Paste     x=10     y=10     width=2     height=2     objects=0"));
    QCOMPARE(tileAt(f.surface(), 10 * 16 + 5, 10 * 16 + 5), 1);
    // Esc calls it off: the tool before it is back, and nothing pasted shows any more.
    QTest::keyClick(f.view, Qt::Key_Escape);
    QCOMPARE(f.state().Mode, emRectangleFill);
    f.moveTo(middleOf({11, 10}).x(), middleOf({11, 10}).y());
    QCOMPARE(tileAt(f.surface(), 10 * 16 + 5, 10 * 16 + 5), 1 + (10 + 30) % 7);
    QCOMPARE(f.document.Cell(10, 10), 1 + (10 + 30) % 7);
    QCOMPARE(f.editor->history().count(), 0);
    // The right button drops the paste as any tool.
    f.editor->selectionCommands().paste();
    f.press(Qt::RightButton);
    QCOMPARE(f.state().Mode, emIdle);
}

void SelectionToolsTest::selectedObjectsAlone()
{
    // No cells selected: Copy and Erase take the objects the move tool selected.
    SurfaceFixture f;
    addObjectInfo(f.document, objectInfo(1, "box", 16, 16));
    f.placeObject(1, 45, 70, 1);
    f.placeObject(1, 300, 300, 2);
    f.placeObject(1, 37, 90, 3);
    const QByteArray before = f.savedLevel();
    f.editor->selection().setObjects({0, 2});
    f.editor->selectionCommands().copy();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(!data->hasText());
    const TLevelBlock block = BlockFormat::decode(data->data(BlockType));
    QCOMPARE(block.width, 0);
    // From the cell that holds the corner (37, 70): (32, 64).
    QCOMPARE(block.objects, (std::vector<TLevelObject>{{1, 1, 13, 6}, {1, 3, 5, 26}}));
    f.editor->selectionCommands().paste();
    f.moveTo(middleOf({10, 1}).x(), middleOf({10, 1}).y());
    f.leftClick();
    QCOMPARE(f.document.ObjectListCount(), 5);
    QCOMPARE(f.document.ObjectAt(3), (TLevelObject{1, 1, 160 + 13, 16 + 6}));
    QCOMPARE(f.document.ObjectAt(4), (TLevelObject{1, 3, 160 + 5, 16 + 26}));
    f.editor->history().undo();
    QCOMPARE(f.savedLevel(), before);
    f.editor->selectionCommands().eraseSelection();
    QCOMPARE(f.document.ObjectListCount(), 1);
    QCOMPARE(f.document.ObjectAt(0).Param, 2);
    f.editor->history().undo();
    QCOMPARE(f.savedLevel(), before);
}

void SelectionToolsTest::blockFormat()
{
    TLevelBlock block;
    block.width = 3;
    block.height = 2;
    block.tiles = {0, 1, 2, 255, 4, 5};
    block.present = {1, 0, 1, 1, 1, 0};
    block.objects = {{4, -7, -3, 40}, {2147483647, 1, 0, -2147483647 - 1}};
    const QByteArray data = BlockFormat::encode(block);
    QCOMPARE(BlockFormat::decode(data), block);
    block.present.clear();
    QCOMPARE(BlockFormat::decode(BlockFormat::encode(block)), block);
}

void SelectionToolsTest::blockText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width"); // -1: no grid of tile numbers
    QTest::addColumn<QString>("back");
    QTest::newRow("a grid") << "1\t2\n3\t4\n" << 2 << "1\t2\n3\t4\n";
    QTest::newRow("Windows lines, no last newline") << "1\t2\r\n3\t4" << 2 << "1\t2\n3\t4\n";
    QTest::newRow("absent cells, a short row") << "7\t\t9\n\t8\n" << 3 << "7\t\t9\n\t8\t\n";
    QTest::newRow("blanks around numbers") << " 10 \t255\n" << 2 << "10\t255\n";
    QTest::newRow("one number") << "42" << 1 << "42\n";
    QTest::newRow("a word") << "1\tx\n" << -1 << "";
    QTest::newRow("beyond 255") << "256\n" << -1 << "";
    QTest::newRow("negative") << "-1\n" << -1 << "";
    QTest::newRow("nothing but blanks") << "\t\n\n" << -1 << "";
    QTest::newRow("empty") << "" << -1 << "";
    QTest::newRow("wider than the map") << QString(1024, QLatin1Char('\t')) + "1" << -1 << "";
}

void SelectionToolsTest::blockText()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    const std::optional<TLevelBlock> block = BlockFormat::fromText(text);
    QCOMPARE(block.has_value(), width >= 0);
    if (!block)
        return;
    QCOMPARE(block->width, width);
    QTEST(BlockFormat::text(*block), "back");
}

void SelectionToolsTest::damagedBlocks_data()
{
    QTest::addColumn<QByteArray>("data");
    TLevelBlock block;
    block.width = 2;
    block.height = 1;
    block.tiles = {3, 4};
    block.objects = {{1, 2, 3, 4}};
    const QByteArray good = BlockFormat::encode(block);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("another format") << QByteArray("ORDLBLK2") + good.mid(8);
    QTest::newRow("cut short") << good.left(good.size() - 1);
    QTest::newRow("bytes behind") << good + '\0';
    QByteArray wide = good;
    wide[8] = char(0x01);
    wide[9] = char(0x04); // 1025 cells wide
    QTest::newRow("wider than the map") << wide;
    QByteArray negative = good;
    negative[15] = char(0x80);
    QTest::newRow("negative height") << negative;
    QByteArray mask = good;
    mask[16] = 2;
    QTest::newRow("a mask flag of 2") << mask;
    QByteArray many = good;
    many[22] = char(0x7f); // two billion objects announced
    QTest::newRow("more objects than bytes") << many;
}

void SelectionToolsTest::damagedBlocks()
{
    QFETCH(QByteArray, data);
    try {
        BlockFormat::decode(data);
        QFAIL("decoded");
    } catch (const TError& error) {
        QCOMPARE(error.message(), QStringLiteral("The level block on the clipboard is damaged."));
    }
    // Paste tells it, and changes nothing.
    SurfaceFixture f;
    auto* mime = new QMimeData;
    mime->setData(BlockType, data);
    mime->setText(QStringLiteral("1\t2\n"));
    QGuiApplication::clipboard()->setMimeData(mime);
    QVERIFY_THROWS_EXCEPTION(TError, f.editor->selectionCommands().paste());
    QCOMPARE(f.state().Mode, emNone);
}

void SelectionToolsTest::pasteFromText()
{
    // A grid of numbers from a spreadsheet; its empty cells are no cells of the block.
    SurfaceFixture f;
    f.document.SetCell(6, 5, 99);
    f.document.setModified(false);
    QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\t3\n4\t\t6\n"));
    f.editor->selectionCommands().paste();
    clickAt(f, QPoint(5, 4));
    QCOMPARE(f.document.Cell(5, 4), 1);
    QCOMPARE(f.document.Cell(7, 4), 3);
    QCOMPARE(f.document.Cell(5, 5), 4);
    QCOMPARE(f.document.Cell(6, 5), 99);
    QCOMPARE(f.document.Cell(7, 5), 6);
    // The block stays on the pointer until Esc.
    QCOMPARE(f.state().Mode, emPaste);
    QTest::keyClick(f.view, Qt::Key_Escape);
    QCOMPARE(f.state().Mode, emNone);
    QCOMPARE(f.hint, QString()); // the paste ended: no tool, no text
    // Text that is no grid of tile numbers is refused with a message.
    QGuiApplication::clipboard()->setText(QStringLiteral("a level"));
    try {
        f.editor->selectionCommands().paste();
        QFAIL("pasted");
    } catch (const TError& error) {
        QCOMPARE(error.message(),
                 QStringLiteral("The clipboard holds no tiles or objects to paste."));
    }
}

void SelectionToolsTest::pasteKeepsObjectsInTheMap_data()
{
    // The block's objects from its corner, the cell the corner goes to, and the objects that
    // would lie outside the map's 16384 x 16384 pixels.
    QTest::addColumn<QList<QPoint>>("objects");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("outside");
    QTest::newRow("on the map's last pixel") << QList<QPoint>{{15, 15}} << QPoint(1023, 1023) << 0;
    QTest::newRow("on its first") << QList<QPoint>{{-160, -16}} << QPoint(10, 1) << 0;
    QTest::newRow("one pixel right of it")
        << QList<QPoint>{{15, 15}, {16, 0}} << QPoint(1023, 1023) << 1;
    QTest::newRow("one pixel below it") << QList<QPoint>{{0, 16}} << QPoint(1023, 1023) << 1;
    QTest::newRow("one pixel left of it") << QList<QPoint>{{-161, 0}} << QPoint(10, 1) << 1;
    QTest::newRow("one pixel above it") << QList<QPoint>{{0, -17}} << QPoint(10, 1) << 1;
    // In 32 bits the first sum would wrap around to -2147483329.
    QTest::newRow("2^31 from the corner")
        << QList<QPoint>{{INT32_MAX, 0}, {0, INT32_MIN}, {0, 0}} << QPoint(20, 1000) << 2;
}

// Objects that would lie outside the map, where nothing draws or finds them, are left out of a
// paste, as its cells beyond the map are, and the paste says so once the click is over; the
// rest is pasted as one step.
void SelectionToolsTest::pasteKeepsObjectsInTheMap()
{
    QFETCH(QList<QPoint>, objects);
    QFETCH(QPoint, to);
    QFETCH(int, outside);
    SurfaceFixture f;
    f.placeObject(1, 40, 40);
    TLevelBlock block;
    block.width = 1;
    block.height = 1;
    block.tiles = {9};
    for (const QPoint& at : objects)
        block.objects.push_back({2, 0, at.x(), at.y()});
    putOnClipboard(block);
    f.editor->tools().chooseTool(emFloodFill);

    pasteAt(f, to);

    QCOMPARE(f.state().Mode, emPaste);
    QCOMPARE(refusal(f), outside == 0 ? QString()
                                      : QStringLiteral("%1 of the block's objects would lie "
                                                       "outside the map, 16384 x 16384 pixels "
                                                       "from (0, 0), and are left out.")
                                            .arg(outside));
    QCOMPARE(f.document.ObjectListCount(), 1 + objects.size() - outside);
    for (int i = 1; i < f.document.ObjectListCount(); ++i) {
        const TLevelObject& placed = f.document.ObjectAt(i);
        QVERIFY(placed.X >= 0 && placed.X < 16384 && placed.Y >= 0 && placed.Y < 16384);
        QVERIFY(objects.contains(QPoint(placed.X - to.x() * 16, placed.Y - to.y() * 16)));
    }
    QCOMPARE(f.document.Cell(to.x(), to.y()), 9);
    QCOMPARE(f.editor->history().count(), 1);

    // A block of nothing but such objects changes nothing at all.
    f.editor->history().undo();
    block = TLevelBlock();
    block.objects.push_back({2, 0, INT32_MIN, 0});
    putOnClipboard(block);
    const QByteArray before = f.savedLevel();
    pasteAt(f, to);
    QCOMPARE(refusal(f), QStringLiteral("1 of the block's objects would lie outside the map, "
                                        "16384 x 16384 pixels from (0, 0), and are left out."));
    QCOMPARE(f.savedLevel(), before);
    // No step was made: the paste undone before is still there to be redone.
    QVERIFY(f.editor->history().canRedo());
}

// A level file holds at most MaxLevelObjects objects: neither a paste nor a placed object goes
// past them, so that a save never writes a file the editor cannot open again.
void SelectionToolsTest::pasteAndPlaceStopAtTheObjectLimit()
{
    SurfaceFixture f;
    addObjectInfo(f.document, objectInfo(1, "box", 16, 16));
    f.editor->tools().refillObjectBox();
    // A level one object short of the limit, opened as Open reads it.
    {
        TLevelDocument many;
        many.Reset(16, 16, 4);
        for (int i = 0; i < MaxLevelObjects - 1; ++i)
            many.AppendObject({1, i, i % 1024, i / 1024});
        many.setLevelFileName(QStringLiteral("many.lev"));
        WriteLevel(many, {16, 16, 4});
    }
    f.document.Reset(16, 16, 4);
    QFile file(QStringLiteral("many.lev"));
    OpenForReading(file);
    ReadLevel(file, f.document);
    TLevelBlock block;
    block.objects.assign(2, TLevelObject{1, 0, 0, 0});
    putOnClipboard(block);
    f.editor->tools().chooseTool(emFloodFill);
    pasteAt(f, QPoint(1, 1));
    QCOMPARE(refusal(f), QStringLiteral("Pasting the block's 2 objects would give the level "
                                        "1048577, more than the 1048576 a level file holds. "
                                        "Nothing is pasted."));
    QCOMPARE(f.document.ObjectListCount(), MaxLevelObjects - 1);
    QCOMPARE(f.editor->history().count(), 0);
    QCOMPARE(f.state().Mode, emPaste);

    // One fits, up to the limit; then placing one more is refused.
    block.objects.pop_back();
    putOnClipboard(block);
    pasteAt(f, QPoint(1, 1));
    QCOMPARE(refusal(f), QString());
    QCOMPARE(f.document.ObjectListCount(), MaxLevelObjects);
    f.objectBox->setCurrentIndex(0);
    f.editor->tools().chooseObject();
    QCOMPARE(f.state().Mode, emPutObject);
    clickAt(f, QPoint(3, 3));
    QCOMPARE(refusal(f), QStringLiteral("The level holds 1048576 objects, the most a level file "
                                        "holds. No object is placed."));
    QCOMPARE(f.document.ObjectListCount(), MaxLevelObjects);
    QCOMPARE(f.editor->history().count(), 1);
    // Below the limit again, it places as before.
    f.editor->history().undo();
    clickAt(f, QPoint(3, 3));
    QCOMPARE(refusal(f), QString());
    QCOMPARE(f.document.ObjectListCount(), MaxLevelObjects);
    QCOMPARE(f.editor->history().undoText(), QStringLiteral("Place Object"));
}

QTEST_MAIN(SelectionToolsTest)
#include "tst_SelectionTools.moc"
