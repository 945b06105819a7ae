#include "Application.h"
#include "MainWindowDriver.h"
#include "Overview.h"
#include "PaintBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>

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
        QCOMPARE(form.PaintBox->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!form.level().Modified());
        // The view shows what a whole redraw at its place shows.
        const QImage shown = form.PaintBox->shown();
        MainForm->editor().PaintBoxPaint();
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

    // The Overview shows beside the window, follows the view and the edits, and a click in it
    // moves the view there.
    void overview()
    {
        TMainForm& form = *MainForm;
        viewMenu(Qt::Key_V);
        TOverviewWindow* window = form.overviewWindow();
        QVERIFY(window->isVisible());
        QVERIFY(form.ViewOverview->isChecked());
        QCOMPARE(window->windowTitle(), QStringLiteral("Overview"));
        // Beside the window where the screen has room, else as far right as it has.
        const QRect room = form.screen()->availableGeometry();
        const QRect placed = window->frameGeometry();
        if (form.frameGeometry().right() + 8 + placed.width() <= room.right() + 1)
            QCOMPARE(placed.left(), form.frameGeometry().right() + 8 + 1);
        else
            QCOMPARE(placed.right(), room.right());
        TOverview* overview = window->overview();
        const int per = overview->cellsPerPixel();
        // The view's place is framed.
        QCOMPARE(overview->visibleArea(), form.editor().view().shownCells());

        // A click there centres the view on that cell.
        const QPoint cell(600, 400);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          overview->mapTo(window, cell / per));
        const QRectF shown = form.editor().view().shownCells();
        QVERIFY2(
            std::abs(shown.center().x() - (cell.x() + 0.5)) < 1 &&
                std::abs(shown.center().y() - (cell.y() + 0.5)) < 1,
            qPrintable(QStringLiteral("%1, %2").arg(shown.center().x()).arg(shown.center().y())));
        QCOMPARE(overview->visibleArea(), shown);

        // An edit shows there.
        const QRgb before = overview->picture().pixel(600 / per, 400 / per);
        click(form.ItemBox, QPoint(2 * 48 + 10, 10));
        click(form.PaintBox, QPoint(292, 144));
        const QPoint painted(state().ScrollX + state().CursorCellX,
                             state().ScrollY + state().CursorCellY);
        QCOMPARE(form.level().Cell(painted.x(), painted.y()), 2);
        const QRgb after = form.editor().cellColours().colourOf(2);
        if (per == 1)
            QCOMPARE(overview->picture().pixel(painted), after);
        else
            QVERIFY(overview->picture().pixel(painted / 2) != before);

        // The item hides it again, and so does its window's close button.
        viewMenu(Qt::Key_V);
        QVERIFY(!window->isVisible());
        viewMenu(Qt::Key_V);
        QVERIFY(window->isVisible());
        window->close();
        QVERIFY(!form.ViewOverview->isChecked());
    }

    // The zoom and the Overview's place and visibility come back at the next start.
    void settingsKeepZoomAndOverview()
    {
        TMainForm& form = *MainForm;
        key(Qt::Key_Minus, Qt::ControlModifier);
        viewMenu(Qt::Key_V);
        form.overviewWindow()->move(300, 200);
        const QPoint place = form.overviewWindow()->pos();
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
        QTRY_VERIFY(MainForm->overviewWindow()->isVisible());
        QCOMPARE(MainForm->overviewWindow()->pos(), place);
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
