#include "Application.h"
#include "MainWindowDriver.h"
#include "Overview.h"
#include "PaintBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QMenu>
#include <QPalette>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

using namespace MainWindowDriver;

// Zoom, dragging the view and the Overview in the main window, driven through the window's own
// input as a user does: the keys and the wheel go to the window, which routes them.
class TestViewZoom : public QObject
{
    Q_OBJECT

    ExampleSession m_session;

    static TEditorState& state() { return MainForm->editor().state(); }
    static TViewport viewport()
    {
        const TEditorState& s = state();
        return TViewport(QPoint(s.ScrollX, s.ScrollY), MainForm->editor().tileSet().metrics(),
                         s.Zoom, QPoint(s.OffsetX, s.OffsetY));
    }
    // A wheel turn over a control, given to the window at the pointer's place.
    static void wheel(QWidget* control, QPoint point, int delta, Qt::KeyboardModifiers modifiers)
    {
        const QPoint inWindow = at(control, point);
        QWheelEvent event(QPointF(inWindow), QPointF(window()->mapToGlobal(inWindow)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window(), &event);
    }
    // Opens the View menu with its key and chooses an item by its underlined letter.
    static void viewMenu(Qt::Key letter)
    {
        key(Qt::Key_V, Qt::AltModifier);
        QTRY_VERIFY(MainForm->View->isVisible());
        QTest::keyClick(MainForm->View, letter);
        QTRY_VERIFY(!MainForm->View->isVisible());
    }

    // Ctrl+0, then Ctrl++ or Ctrl+- until the zoom is 2 to the power exponent.
    static void zoomTo(int exponent)
    {
        key(Qt::Key_0, Qt::ControlModifier);
        for (int i = 0; i < std::abs(exponent); ++i)
            key(exponent > 0 ? Qt::Key_Plus : Qt::Key_Minus, Qt::ControlModifier);
    }
    // Drags a scroll bar's handle with the mouse as far as it goes the one way or the other.
    static void dragHandle(QScrollBar* bar, bool toEnd)
    {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.subControls = QStyle::SC_All;
        option.orientation = bar->orientation();
        if (bar->orientation() == Qt::Horizontal)
            option.state |= QStyle::State_Horizontal;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                          QStyle::SC_ScrollBarSlider, bar);
        const int way = toEnd ? 3000 : -3000;
        const QPoint by = bar->orientation() == Qt::Horizontal ? QPoint(way, 0) : QPoint(0, way);
        drag(bar, handle.center(), handle.center() + by, 4);
    }
    // Whether the view shows the map's last column and row.
    static bool showsLastCells()
    {
        const QSize size = MainForm->PaintBox->size();
        const TViewport at = viewport();
        const QPoint first = at.viewPixel(QPoint(1023 * at.tileWidth(), 1023 * at.tileHeight()));
        return QRect(QPoint(), size).contains(first);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_session.enterFolder()); }
    void cleanupTestCase() { m_session.leaveFolder(); }
    void init()
    {
        // Each test starts with no settings of an earlier one.
        QFile::remove(m_session.folder.filePath(QStringLiteral("test.INI")));
        QVERIFY(m_session.open());
    }
    void cleanup() { m_session.close(); }

    void keysAndMenuZoom()
    {
        TMainForm& form = *MainForm;
        QCOMPARE(state().Zoom, TZoom());
        const struct
        {
            Qt::Key key;
            int exponent;
        } keys[] = {{Qt::Key_Minus, -1}, {Qt::Key_Minus, -2}, {Qt::Key_Equal, -1},
                    {Qt::Key_Plus, 0},   {Qt::Key_Plus, 1},   {Qt::Key_0, 0}};
        for (const auto& k : keys) {
            key(k.key, Qt::ControlModifier);
            QCOMPARE(state().Zoom.exponent(), k.exponent);
            QCOMPARE(form.StatusBar->currentMessage(),
                     TLevelEditor::zoomText(TZoom::fromExponent(k.exponent)));
        }
        QCOMPARE(form.StatusBar->currentMessage(), QStringLiteral("Zoom 1"));
        // The example level stores 6 x 6 cells, which fit the view at 2 but not at 4.
        QCOMPARE(QSize(form.level().Header().Width, form.level().Header().Height), QSize(6, 6));
        key(Qt::Key_Minus, Qt::ControlModifier);
        viewMenu(Qt::Key_L);
        QCOMPARE(state().Zoom.exponent(), 1);
        QCOMPARE(viewport().origin(), QPoint(0, 0));
        QCOMPARE(form.StatusBar->currentMessage(), QStringLiteral("Zoom 2"));
        // The title tells the level, not the zoom.
        QCOMPARE(form.windowTitle(), form.level().LevelFileName() + QStringLiteral(" - Ordelin"));
        QVERIFY(!form.level().Modified());
    }

    // Ctrl+wheel over the view zooms around the pointer; the wheel alone scrolls by as far on
    // the screen at every zoom.
    void wheelThroughTheWindow()
    {
        TMainForm& form = *MainForm;
        const QPoint pointer(213, 117);
        move(form.PaintBox, pointer);
        const QPoint level = viewport().levelPixel(pointer);
        wheel(form.PaintBox, pointer, 120, Qt::ControlModifier);
        QCOMPARE(state().Zoom.exponent(), 1);
        QCOMPARE(viewport().levelPixel(pointer), level);
        wheel(form.PaintBox, pointer, 240, Qt::ControlModifier);
        QCOMPARE(state().Zoom.exponent(), 3);
        QCOMPARE(viewport().levelPixel(pointer), level);
        const qint64 top = viewport().zoomedOriginY();
        wheel(form.PaintBox, pointer, -120, Qt::NoModifier);
        QCOMPARE(viewport().zoomedOriginY(), top + 48);
        QCOMPARE(form.RightScrollBar->value(), state().ScrollY);
        // Over the palette Ctrl+wheel does not zoom.
        wheel(form.ItemBox, QPoint(20, 20), 120, Qt::ControlModifier);
        QCOMPARE(state().Zoom.exponent(), 3);
    }

    // The middle button, or the left one with Space held, drags the view; the brush in use
    // paints nothing meanwhile.
    void draggingTheView()
    {
        TMainForm& form = *MainForm;
        key(Qt::Key_B);
        key(Qt::Key_Plus, Qt::ControlModifier);
        form.BottomScrollBar->setValue(40);
        form.RightScrollBar->setValue(30);
        const auto dragWith = [&](Qt::MouseButton button, QPoint from, QPoint to) {
            move(form.PaintBox, from);
            const QPoint level = viewport().levelPixel(from);
            QTest::mousePress(window(), button, {}, at(form.PaintBox, from));
            for (int i = 1; i <= 4; ++i)
                QTest::mouseMove(window(), at(form.PaintBox, from + (to - from) * i / 4));
            QTest::mouseRelease(window(), button, {}, at(form.PaintBox, to));
            return viewport().levelPixel(to) == level;
        };
        QVERIFY(dragWith(Qt::MiddleButton, QPoint(300, 200), QPoint(250, 150)));
        QTest::keyPress(window(), Qt::Key_Space);
        QCOMPARE(form.PaintBox->cursor().shape(), Qt::OpenHandCursor);
        QVERIFY(dragWith(Qt::LeftButton, QPoint(100, 100), QPoint(160, 130)));
        QTest::keyRelease(window(), Qt::Key_Space);
        QCOMPARE(form.PaintBox->cursor().shape(), Qt::CrossCursor); // the brush's own
        QVERIFY(!form.level().Modified());
        // The view shows what a whole redraw at its place shows.
        const QImage shown = form.PaintBox->shown();
        MainForm->editor().view().paint();
        QCOMPARE(form.PaintBox->shown(), shown);
    }

    // Painting and placing at zoom 4 and 1/4 write the cells and objects under the pointer.
    void editingZoomed()
    {
        TMainForm& form = *MainForm;
        key(Qt::Key_Plus, Qt::ControlModifier);
        key(Qt::Key_Plus, Qt::ControlModifier);
        click(form.ItemBox, QPoint(2 * 48 + 10, 10)); // tile 2
        const QPoint view(100, 80);
        const QPoint cell = viewport().levelPixel(view) / 16;
        click(form.PaintBox, view);
        QCOMPARE(form.level().Cell(cell.x(), cell.y()), 2);
        key(Qt::Key_0, Qt::ControlModifier);
        key(Qt::Key_Minus, Qt::ControlModifier);
        key(Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(state().Zoom.exponent(), -2);
        // The crate, placed where the pointer points at 1/4.
        click(form.ObjectBox, QPoint(20, 8));
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        const QPoint place(400, 200);
        const QPoint pointer = viewport().viewPixel(place);
        click(form.PaintBox, pointer);
        const TLevelDocument& level = form.level();
        QCOMPARE(level.ObjectListCount(), 3);
        QCOMPARE(QPoint(level.ObjectAt(2).X, level.ObjectAt(2).Y), viewport().levelPixel(pointer));
        save();
        TLevelDocument saved;
        QFile file(QStringLiteral("level.lev"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        ReadLevel(file, saved);
        QCOMPARE(saved.Cell(cell.x(), cell.y()), 2);
        QCOMPARE(saved.ObjectListCount(), 3);
    }

    // The Overview shows as the Map floating beside the window, follows the view and the edits,
    // and a click in it moves the view there.
    void overview()
    {
        TMainForm& form = *MainForm;
        viewMenu(Qt::Key_V);
        QDockWidget* panel = form.mapPanel();
        TOverview* overview = form.overview();
        QVERIFY(panel->isVisible());
        QVERIFY(panel->isFloating());
        QVERIFY(form.ViewOverview->isChecked());
        QCOMPARE(panel->windowTitle(), QStringLiteral("Overview"));
        // Beside the window where the screen has room, else beside its left edge, else as far
        // right as the screen has room; always on the screen.
        const QRect room = form.screen()->availableGeometry();
        const QRect placed = panel->frameGeometry();
        QVERIFY(room.contains(placed));
        if (form.frameGeometry().right() + 8 + placed.width() <= room.right() + 1)
            QCOMPARE(placed.left(), form.frameGeometry().right() + 8 + 1);
        else if (form.frameGeometry().left() - 8 - placed.width() >= room.left())
            QCOMPARE(placed.right(), form.frameGeometry().left() - 8 - 1);
        else
            QCOMPARE(placed.right(), room.right());
        // The view's place is framed.
        QCOMPARE(overview->visibleArea(), form.editor().view().shownCells());

        // An edit shows there: the 6 x 6 cells the example stores are enlarged, a pixel shows one
        // cell.
        QCOMPARE(overview->extent(), QSize(6, 6));
        QVERIFY(overview->pictureRect().width() > overview->extent().width());
        click(form.ItemBox, QPoint(2 * 48 + 10, 10));
        click(form.PaintBox, QPoint(24, 40));
        const QPoint painted(state().ScrollX + state().CursorCellX,
                             state().ScrollY + state().CursorCellY);
        QCOMPARE(form.level().Cell(painted.x(), painted.y()), 2);
        const QRect pixels = overview->pixelsShowing(QRect(painted, QSize(1, 1)))
                                 .translated(-overview->pictureRect().topLeft());
        QVERIFY(!pixels.isEmpty());
        const QRgb after = form.editor().cellColours().colourOf(2);
        QCOMPARE(overview->picture().pixel(pixels.topLeft()), after);
        QCOMPARE(overview->picture().pixel(pixels.bottomRight()), after);

        // A tile painted far out makes the stored extent, which the Map shows, most of the map.
        form.BottomScrollBar->setValue(900);
        form.RightScrollBar->setValue(700);
        QCOMPARE(overview->visibleArea(), form.editor().view().shownCells());
        click(form.PaintBox, QPoint(292, 144));
        const QPoint far(state().ScrollX + state().CursorCellX,
                         state().ScrollY + state().CursorCellY);
        QCOMPARE(form.level().Cell(far.x(), far.y()), 2);
        QVERIFY(overview->extent().width() > far.x() && overview->extent().height() > far.y());

        // A click there centres the view on that cell.
        const QPoint pixel = overview->pixelsShowing(QRect(600, 400, 1, 1)).center();
        const QPoint cell = overview->cellAt(pixel);
        QVERIFY(std::abs(cell.x() - 600) <= 4 && std::abs(cell.y() - 400) <= 4);
        QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, {}, overview->mapTo(panel, pixel));
        const QRectF shown = form.editor().view().shownCells();
        QVERIFY2(
            std::abs(shown.center().x() - (cell.x() + 0.5)) < 1 &&
                std::abs(shown.center().y() - (cell.y() + 0.5)) < 1,
            qPrintable(QStringLiteral("%1, %2").arg(shown.center().x()).arg(shown.center().y())));
        QCOMPARE(overview->visibleArea(), shown);
        QCOMPARE(overview->frameRect(),
                 overview->pixelsShowing(QRect(QPoint(int(shown.left()), int(shown.top())),
                                               QPoint(int(std::ceil(shown.right())) - 1,
                                                      int(std::ceil(shown.bottom())) - 1))));

        // The item hides it again, and so does its window's close button.
        viewMenu(Qt::Key_V);
        QVERIFY(!panel->isVisible());
        viewMenu(Qt::Key_V);
        QVERIFY(panel->isVisible());
        panel->close();
        QVERIFY(!form.ViewOverview->isChecked());
        form.level().setModified(false);
    }

    // At every zoom the scroll bars' far ends, the wheel and a drag of the view take it as far
    // as the map's last column and row.
    void farEndsShowTheLastCells_data()
    {
        QTest::addColumn<int>("exponent");
        for (int exponent = TZoom::MinExponent; exponent <= TZoom::MaxExponent; ++exponent)
            QTest::newRow(qPrintable(TZoom::fromExponent(exponent).text())) << exponent;
    }
    void farEndsShowTheLastCells()
    {
        QFETCH(int, exponent);
        TMainForm& form = *MainForm;
        zoomTo(exponent);
        QCOMPARE(state().Zoom.exponent(), exponent);
        dragHandle(form.BottomScrollBar, true);
        dragHandle(form.RightScrollBar, true);
        QCOMPARE(form.BottomScrollBar->value(), form.BottomScrollBar->maximum());
        QCOMPARE(form.RightScrollBar->value(), form.RightScrollBar->maximum());
        QVERIFY(showsLastCells());
        if (exponent == 0) // as the original: the last column is the partly shown one
            QCOMPARE(QPoint(form.BottomScrollBar->maximum(), form.RightScrollBar->maximum()),
                     QPoint(987, 1005));
        dragHandle(form.BottomScrollBar, false);
        dragHandle(form.RightScrollBar, false);
        QCOMPARE(viewport().origin(), QPoint(0, 0));
        QVERIFY(!showsLastCells());
        const QPoint middle(292, 144);
        move(form.PaintBox, middle);
        for (int i = 0; i < 3000; ++i) {
            wheel(form.PaintBox, middle, -120, Qt::NoModifier);
            wheel(form.PaintBox, middle, -120, Qt::ShiftModifier);
            if (showsLastCells())
                break;
        }
        QVERIFY(showsLastCells());
        form.BottomScrollBar->setValue(0);
        form.RightScrollBar->setValue(0);
        // The middle button drags the view; a drag as long as the map takes it to the end.
        const QPoint from(580, 285);
        const QPoint to(-2000, -2000); // the view keeps the pointer while a button is held
        for (int i = 0; i < 100 && !showsLastCells(); ++i) {
            QTest::mousePress(window(), Qt::MiddleButton, {}, at(form.PaintBox, from));
            QTest::mouseMove(window(), at(form.PaintBox, QPoint(300, 150)));
            QTest::mouseMove(window(), at(form.PaintBox, to));
            QTest::mouseRelease(window(), Qt::MiddleButton, {}, at(form.PaintBox, to));
        }
        QVERIFY(showsLastCells());
        QVERIFY(!form.level().Modified());
    }

    // Beyond the map the view shows a plain background and the map's edge as a line; the
    // extent a save would store is framed by a dashed line. No tool does anything there.
    void beyondTheMap()
    {
        TMainForm& form = *MainForm;
        form.resize(form.width() + 600, form.height() + 900);
        QTRY_VERIFY(form.PaintBox->width() > 1100 && form.PaintBox->height() > 1100);
        zoomTo(-4); // a view pixel a cell
        const QPalette& palette = form.PaintBox->palette();
        const QRgb background = palette.color(QPalette::Dark).rgb();
        const QRgb edge = palette.color(QPalette::WindowText).rgb();
        QVERIFY(background != edge);
        const auto shown = [&](int x, int y) { return form.PaintBox->shown().pixel(x, y); };
        QCOMPARE(shown(1024, 30), edge);
        QCOMPARE(shown(30, 1024), edge);
        QCOMPARE(shown(1024, 1024), edge);
        QCOMPARE(shown(1025, 30), background);
        QCOMPARE(shown(30, 1025), background);
        QCOMPARE(shown(1090, 1090), background);
        QVERIFY(shown(1023, 1023) != background && shown(1023, 1023) != edge);
        // The example level stores 6 x 6 cells: the dashes lie along column and row 6.
        const QRgb white = qRgb(255, 255, 255);
        const QRgb black = qRgb(0, 0, 0);
        for (int i : {0, 3})
            QCOMPARE(shown(6, i), white);
        for (int i : {4, 6})
            QCOMPARE(shown(6, i), black);
        for (int i : {0, 3})
            QCOMPARE(shown(i, 6), white);
        QVERIFY(shown(7, 2) != white && shown(7, 2) != black);

        // No tool does anything beyond the map, and no status text tells of cells there.
        const QByteArray saved = bytesOf(QStringLiteral("level.lev"));
        const QPoint beyond(1060, 200);
        for (Qt::Key tool : {Qt::Key_B, Qt::Key_P, Qt::Key_F, Qt::Key_I, Qt::Key_R, Qt::Key_M}) {
            key(tool);
            const TEditMode mode = state().Mode;
            move(form.PaintBox, QPoint(500, 500));
            QTRY_VERIFY(!form.StatusBar->currentMessage().isEmpty());
            move(form.PaintBox, beyond);
            QTRY_VERIFY(form.StatusBar->currentMessage().isEmpty());
            click(form.PaintBox, beyond);
            drag(form.PaintBox, beyond, beyond + QPoint(30, 300), 3);
            QCOMPARE(state().Mode, mode);
            QVERIFY2(form.StatusBar->currentMessage().isEmpty(),
                     qPrintable(form.StatusBar->currentMessage()));
        }
        // The crate is not put down there.
        click(form.ObjectBox, QPoint(20, 8));
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QCOMPARE(state().Mode, emPutObject);
        click(form.PaintBox, beyond);
        QCOMPARE(form.level().ObjectListCount(), 2);
        QVERIFY(!form.EditUndo->isEnabled());
        QVERIFY(!form.level().Modified());
        save();
        QCOMPARE(bytesOf(QStringLiteral("level.lev")), saved);

        // A cell painted past the stored extent moves its frame; the parts redrawn for it
        // match a whole redraw.
        click(form.ItemBox, QPoint(2 * 48 + 10, 10)); // tile 2
        click(form.PaintBox, QPoint(20, 3));
        QCOMPARE(form.level().Cell(20, 3), 2);
        QCOMPARE(shown(21, 0), white);
        QCOMPARE(shown(0, 6), white);
        QVERIFY(shown(6, 0) != white);
        const QImage parts = form.PaintBox->shown();
        form.editor().view().paint();
        QCOMPARE(form.PaintBox->shown(), parts);
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(shown(6, 0), white);
        QVERIFY(shown(21, 0) != white);
        form.level().setModified(false);
    }

    // The zoom and the Overview's place and visibility come back at the next start.
    void settingsKeepZoomAndOverview()
    {
        TMainForm& form = *MainForm;
        key(Qt::Key_Minus, Qt::ControlModifier);
        viewMenu(Qt::Key_V);
        form.mapPanel()->move(300, 200);
        const QPoint place = form.mapPanel()->pos();
        const QString ini = form.iniPath();
        form.level().setModified(false);
        QVERIFY(form.close());
        {
            QSettings written(ini, QSettings::IniFormat);
            QCOMPARE(written.value("Form/Zoom").toString(), QStringLiteral("1/2"));
            QCOMPARE(written.value("Overview/Visible").toString(), QStringLiteral("1"));
            QCOMPARE(written.value("Overview/Left").toInt(), place.x());
            QCOMPARE(written.value("Overview/Top").toInt(), place.y());
        }
        m_session.close();
        QVERIFY(m_session.open());
        QCOMPARE(state().Zoom.exponent(), -1);
        QTRY_VERIFY(MainForm->mapPanel()->isVisible());
        QVERIFY(MainForm->mapPanel()->isFloating());
        QCOMPARE(MainForm->mapPanel()->pos(), place);
        QVERIFY(MainForm->ViewOverview->isChecked());
        // A value that is no zoom step gives zoom 1.
        MainForm->level().setModified(false);
        QVERIFY(MainForm->close());
        {
            QSettings edited(ini, QSettings::IniFormat);
            edited.setValue("Form/Zoom", "3");
        }
        m_session.close();
        QVERIFY(m_session.open());
        QCOMPARE(state().Zoom, TZoom());
    }
};

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Ordelin"));
    TestViewZoom test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_viewzoom.moc"
