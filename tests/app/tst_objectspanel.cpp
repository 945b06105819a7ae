/*
 * Drives the main window's Objects panel through its own keyboard and mouse input and checks the
 * level, the editor's selection, its undo history and the saved file against it. The folder is
 * entered once for the run and the example level is opened before each test and closed after it.
 * The panel is looked up by name each time it is needed rather than kept in a field. The tests
 * cover filtering the rows, select-all with delete and undo, how selected rows are painted,
 * centring and zooming on an object, Delete outside the panel, and selection and edits passing
 * both ways between the view and the table.
 */
#include "ExportedLevel.h"
#include "LevelFile.h"
#include "Main.h"
#include "MainWindowDriver.h"
#include "ObjectTable.h"
#include "ObjectsPanel.h"
#include "PaintBox.h"
#include "Panels.h"
#include "Selection.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <cstdlib>

using namespace MainWindowDriver;

// The Objects panel in the main window, driven through the window's own input: the example
// level's two crates of type 4 at (200, 100) and (300, 100), parameters 1 and 2.
class TestObjectsPanel : public QObject
{
    Q_OBJECT

    ExampleSession m_session;

    // Finds the TObjectsPanel inside the dock registered as "ObjectsPanel"; the first test checks
    // the result before using it.
    static TObjectsPanel* panel()
    {
        return MainForm->panels()
            .panel(QStringLiteral("ObjectsPanel"))
            ->findChild<TObjectsPanel*>();
    }
    // Sends each character as one key click to the window; only characters that survive toLatin1
    // type as themselves, and every filter text here is plain ASCII.
    static void type(const QString& text)
    {
        for (QChar c : text)
            QTest::keyClick(window(), c.toLatin1());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_session.enterFolder()); }
    void cleanupTestCase() { m_session.leaveFolder(); }
    // Each test starts from a freshly opened example level, so objects appended or edits made in
    // one test stay out of the next.
    void init()
    {
        QVERIFY(m_session.open());
        // Activating the main form makes the key clicks sent to window() reach its focus widget.
        QApplication::setActiveWindow(MainForm);
    }
    void cleanup() { m_session.close(); }

    void filterSelectAllDeleteUndo()
    {
        TMainForm& form = *MainForm;
        // A third object, of type 9, gives the filter something to exclude: 3 rows before
        // "type=4", 2 after.
        form.level().AppendObject({9, 0, 40, 40});
        key(Qt::Key_F, Qt::ControlModifier);
        TObjectsPanel* objects = panel();
        QVERIFY(objects);
        QTRY_VERIFY(objects->isVisible());
        QCOMPARE(QApplication::focusWidget(), objects->filterField());
        QCOMPARE(objects->table()->model()->rowCount(), 3);

        type(QStringLiteral("type=4"));
        QCOMPARE(objects->filterField()->text(), QStringLiteral("type=4"));
        QCOMPARE(objects->table()->model()->rowCount(), 2);
        // Tab moves the focus from the filter field to the table, so the following Ctrl+A selects
        // the table's rows rather than the field's text.
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), objects->table());

        key(Qt::Key_A, Qt::ControlModifier);
        // Ctrl+A selects only the two filtered rows, objects 0 and 1, and not the type 9 object;
        // it also switches the editor to moving objects.
        QCOMPARE(form.editor().selection().objects(), (std::vector<int>{0, 1}));
        QCOMPARE(form.editor().state().Mode, emMoveObjects);
        // Deleting two objects must add a single history step, hence the count taken before
        // Delete.
        const int steps = form.editor().history().count();
        key(Qt::Key_Delete);
        QCOMPARE(form.level().ObjectListCount(), 1);
        QCOMPARE(form.level().ObjectAt(0).Type, 9);
        QCOMPARE(form.editor().history().count(), steps + 1);
        QCOMPARE(objects->table()->model()->rowCount(), 0);
        // Saving and reading the file back checks what is written to disk, not only the level held
        // in memory.
        save();
        TExportedLevel saved = exportedLevel(QStringLiteral("level.lev"));
        QVERIFY(saved.valid);
        QCOMPARE(saved.objects(), (QVector<QVector<int>>{{9, 0, 40, 40}}));

        // Undo restores both crates at their old indices 0 and 1, so the type 9 object moves back
        // to index 2.
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(form.level().ObjectListCount(), 3);
        QCOMPARE(form.level().ObjectAt(1), (TLevelObject{4, 2, 300, 100}));
        QCOMPARE(objects->table()->model()->rowCount(), 2);
        save();
        saved = exportedLevel(QStringLiteral("level.lev"));
        QVERIFY(saved.valid);
        QCOMPARE(saved.objects(),
                 (QVector<QVector<int>>{{4, 1, 200, 100}, {4, 2, 300, 100}, {9, 0, 40, 40}}));

        // A term it cannot read is named beside the field.
        key(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), objects->filterField());
        // End puts the cursor after "type=4", so the typed text is appended and the filter becomes
        // "type=4 x<<".
        key(Qt::Key_End);
        type(QStringLiteral(" x<<"));
        QCOMPARE(QApplication::focusWidget(), objects->filterField());
        auto* error = objects->findChild<QWidget*>(QStringLiteral("ObjectFilterError"));
        QVERIFY(error->isVisible());
    }

    // The table paints its cells itself: a selected row in the palette's highlight with its
    // numbers in the highlighted text's colour, another row on the base with text on it.
    void selectedRowsShowInTheHighlight()
    {
        key(Qt::Key_F, Qt::ControlModifier);
        TObjectsPanel* objects = panel();
        QTRY_VERIFY(objects->isVisible());
        QTableView* table = objects->table();
        // Clicking row 1's X cell selects the second crate in both the table and the editor.
        QTest::mouseClick(
            table->viewport(), Qt::LeftButton, {},
            table->visualRect(table->model()->index(1, TObjectTableModel::XColumn)).center());
        QCOMPARE(MainForm->editor().selection().objects(), std::vector<int>{1});
        // Lets the table repaint after the selection change, before the viewport is grabbed.
        QApplication::processEvents();
        const QImage shot = table->viewport()->grab().toImage();
        const QPalette palette = table->palette();
        const auto colours = [&](int row, int column) {
            QRect cell = table->visualRect(table->model()->index(row, column));
            // The grabbed image is in device pixels, so the cell is scaled: at a ratio of 2, a
            // cell at (10, 20) sized 50×18 becomes (20, 40) sized 100×36.
            cell = QRect(cell.topLeft() * shot.devicePixelRatio(),
                         cell.size() * shot.devicePixelRatio());
            QSet<QRgb> found;
            // Sampling starts 2 pixels inside each edge so grid lines and borders are not counted;
            // the 0xffffff mask keeps only RGB, dropping alpha.
            for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
                for (int x = cell.left() + 2; x < cell.right() - 1; ++x)
                    found.insert(shot.pixel(x, y) & 0xffffff);
            return found;
        };
        // The colour group follows whether the table's window is active, matching the group the
        // table paints with.
        const QPalette::ColorGroup group =
            table->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
        const auto rgb = [&](QPalette::ColorRole role) {
            return palette.color(group, role).rgb() & 0xffffff;
        };
        // Sum of the channel differences: black to white is 255 × 3 = 765.
        const auto distance = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                   std::abs(qBlue(a) - qBlue(b));
        };
        // Text in its colour: some pixel far nearer to it than to the ground.
        const auto hasText = [&](const QSet<QRgb>& found, QRgb text, QRgb ground) {
            // On a white ground with black text the gap is 765, so some pixel must lie within 255
            // of black, a third of the way.
            for (QRgb c : found)
                if (distance(c, text) * 3 < distance(ground, text))
                    return true;
            return false;
        };
        // Only the Type and Name columns are checked, comparing selected row 1 with unselected row
        // 0.
        for (const int column :
             {int(TObjectTableModel::TypeColumn), int(TObjectTableModel::NameColumn)}) {
            const QSet<QRgb> selected = colours(1, column);
            QVERIFY(selected.contains(rgb(QPalette::Highlight)));
            QVERIFY(hasText(selected, rgb(QPalette::HighlightedText), rgb(QPalette::Highlight)));
            const QSet<QRgb> other = colours(0, column);
            QVERIFY(other.contains(rgb(QPalette::Base)));
            QVERIFY(!other.contains(rgb(QPalette::Highlight)));
            QVERIFY(hasText(other, rgb(QPalette::Text), rgb(QPalette::Base)));
        }
    }

    // Enter or a double click on a row centres the view on the object. The zoom changes only
    // when no scroll position shows it, to the largest step that does (the map is 16384 level
    // pixels wide; a view wider than 1024 pixels shows beyond its right edge at 1/16, one wider
    // than 2048 at 1/8 too);
    // where no step shows it, the zoom stays.
    void enterCentresTheView_data()
    {
        QTest::addColumn<int>("width"); // the window's
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<int>("zoomedIn"); // zoom steps in before
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<int>("exponent"); // the zoom after
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("centred");
        QTest::newRow("in the map at 8")
            << 1800 << QPoint(12000, 9000) << 3 << false << 3 << true << true;
        QTest::newRow("double click")
            << 1800 << QPoint(7000, 11000) << 3 << true << 3 << true << true;
        // The map's last pixel must be shown after the jump, but it is not expected at the view's
        // centre.
        QTest::newRow("the map's last pixel at 8")
            << 1800 << QPoint(16383, 16383) << 3 << false << 3 << true << false;
        QTest::newRow("in the map at 1")
            << 1800 << QPoint(9000, 3000) << 0 << true << 0 << true << true;
        // At zoom 8 the point is off screen, so the zoom falls to exponent -4, 1/16, the largest
        // step at which an 1800-pixel window shows it.
        QTest::newRow("beyond the right edge at 8")
            << 1800 << QPoint(16424, 300) << 3 << false << -4 << true << false;
        QTest::newRow("beyond the right edge at 1")
            << 1800 << QPoint(16424, 300) << 0 << true << -4 << true << false;
        // A 2900-pixel window already shows the point at 1/8, exponent -3, so the zoom stops there
        // rather than at 1/16.
        QTest::newRow("beyond the right edge, a view wider than the map at 1/8")
            << 2900 << QPoint(16424, 300) << 3 << false << -3 << true << false;
        // No step shows a point below the map, so the zoom keeps its exponent of 1 and the point
        // stays unshown.
        QTest::newRow("below the map: no step shows it")
            << 1800 << QPoint(300, 16424) << 1 << false << 1 << false << false;
        QTest::newRow("left of the map: no step shows it")
            << 1800 << QPoint(-40, 300) << 0 << false << 0 << false << false;
    }
    void enterCentresTheView()
    {
        QFETCH(int, width);
        QFETCH(QPoint, place);
        QFETCH(int, zoomedIn);
        QFETCH(bool, doubleClick);
        QFETCH(int, exponent);
        QFETCH(bool, shown);
        QFETCH(bool, centred);
        TMainForm& form = *MainForm;
        // The width decides how many level pixels fit beside the panel at each zoom step; the
        // height stays at 700.
        form.resize(width, 700);
        form.level().AppendObject({9, 0, place.x(), place.y()});
        for (int step = 0; step < zoomedIn; ++step)
            key(Qt::Key_Equal, Qt::ControlModifier);
        // Each Ctrl+= must be exactly one zoom step, so the exponent equals the number of presses.
        QCOMPARE(form.editor().state().Zoom.exponent(), zoomedIn);

        key(Qt::Key_F, Qt::ControlModifier);
        TObjectsPanel* objects = panel();
        QTRY_VERIFY(objects->isVisible());
        // The filter leaves only the type 9 object appended at place, in row 0.
        type(QStringLiteral("type=9"));
        QCOMPARE(objects->table()->model()->rowCount(), 1);
        QWidget* viewport = objects->table()->viewport();
        const QRect row = objects->table()->visualRect(objects->table()->model()->index(0, 1));
        // Waits until the row's centre lies inside the window, which widens once the panel is
        // shown, so the click lands on the row.
        QTRY_VERIFY(MainForm->rect().contains(viewport->mapTo(MainForm, row.center())));
        // Beside the panel the view is still wider than the map at 1/16 (or 1/8).
        QVERIFY2(form.PaintBox->width() > width - 700,
                 qPrintable(QString::number(form.PaintBox->width())));
        if (doubleClick) {
            QTest::mouseDClick(window(), Qt::LeftButton, {}, at(viewport, row.center()));
        } else {
            click(viewport, row.center());
            QCOMPARE(QApplication::focusWidget(), objects->table());
            key(Qt::Key_Return);
        }

        QCOMPARE(form.editor().state().Zoom.exponent(), exponent);
        const QRectF cells = form.editor().view().shownCells();
        // The shown cells are scaled by 16 into level pixels: cells (10, 5) sized 100×50 become
        // (160, 80) sized 1600×800.
        const QRectF pixels(cells.topLeft() * 16, cells.size() * 16);
        QCOMPARE(pixels.contains(place), shown);
        if (centred) {
            // The slack is 16 screen pixels in level pixels: 2 at zoom 8, 256 at 1/16.
            const double slack = 16.0 / form.editor().state().Zoom.value();
            QVERIFY2(
                std::abs(pixels.center().x() - place.x()) <= slack &&
                    std::abs(pixels.center().y() - place.y()) <= slack,
                qPrintable(
                    QStringLiteral("%1,%2").arg(pixels.center().x()).arg(pixels.center().y())));
        }
    }

    void keysKeepTheirMeaningElsewhere()
    {
        TMainForm& form = *MainForm;
        // Triggering the panel's action shows it without the Ctrl+F shortcut, so the filter field
        // is not given the focus.
        form.panels().item(QStringLiteral("ObjectsPanel"))->trigger();
        QTRY_VERIFY(panel()->isVisible());
        // The move tool with nothing selected, the focus in the view: Delete chooses the delete
        // tool and deletes nothing, as the button does.
        key(Qt::Key_M);
        // A click on empty ground with the move tool leaves nothing selected and puts the focus in
        // the view, not in the table.
        click(form.PaintBox, QPoint(20, 200));
        QVERIFY(form.editor().selection().objects().empty());
        QVERIFY(!panel()->table()->hasFocus());
        key(Qt::Key_Delete);
        // Outside the table, Delete only picks the delete tool; both crates remain.
        QCOMPARE(form.editor().state().Mode, emDeleteObject);
        QCOMPARE(form.level().ObjectListCount(), 2);
    }

    void selectionBothWaysAndMoves()
    {
        TMainForm& form = *MainForm;
        form.panels().item(QStringLiteral("ObjectsPanel"))->trigger();
        TObjectsPanel* objects = panel();
        QTRY_VERIFY(objects->isVisible());
        QAbstractItemModel* rows = objects->table()->model();
        QItemSelectionModel* chosen = objects->table()->selectionModel();

        // A rubber band around the second crate selects its row.
        key(Qt::Key_M);
        // The band from (290, 90) to (340, 140) encloses the crate at (300, 100) and not the one
        // at (200, 100).
        drag(form.PaintBox, QPoint(290, 90), QPoint(340, 140), 4);
        QCOMPARE(form.editor().selection().objects(), std::vector<int>{1});
        QCOMPARE(chosen->selectedRows().size(), 1);
        // The row is matched by the object index it carries, not by its row number.
        QCOMPARE(chosen->selectedRows()[0].data(TObjectTableModel::IndexRole).toInt(), 1);

        // Moving it in the view changes its row alone.
        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        // Dragging from (310, 110) to (350, 130) moves the crate 40 to the right, from X 300 to
        // 340.
        drag(form.PaintBox, QPoint(310, 110), QPoint(350, 130), 4);
        QCOMPARE(form.level().ObjectAt(1).X, 340);
        QVERIFY(!changed.isEmpty());
        // Every dataChanged report must begin and end on row 1, so no other row is refreshed.
        for (const QList<QVariant>& report : changed) {
            QCOMPARE(report[0].toModelIndex().row(), 1);
            QCOMPARE(report[1].toModelIndex().row(), 1);
        }
        QCOMPARE(rows->index(1, TObjectTableModel::XColumn).data().toInt(), 340);

        // A click on the first row selects the first crate.
        QWidget* viewport = objects->table()->viewport();
        const QRect first = objects->table()->visualRect(rows->index(0, 0));
        // The window widens for the panel once shown.
        QTRY_VERIFY(MainForm->rect().contains(viewport->mapTo(MainForm, first.center())));
        click(viewport, first.center());
        QCOMPARE(form.editor().selection().objects(), std::vector<int>{0});

        // Its param edited in place (End to its cell, F2, the number, Enter) is one step, which
        // undo takes back.
        const QModelIndex param = rows->index(0, TObjectTableModel::ParamColumn);
        // End moves the current cell to the row's last column, the param cell.
        key(Qt::Key_End);
        QCOMPARE(objects->table()->currentIndex(), param);
        const int steps = form.editor().history().count();
        key(Qt::Key_F2);
        // Ctrl+A selects the editor's text so that "-42" replaces the old value rather than being
        // added to it.
        key(Qt::Key_A, Qt::ControlModifier);
        for (char c : QByteArrayLiteral("-42"))
            QTest::keyClick(window(), c);
        key(Qt::Key_Return);
        QCOMPARE(form.level().ObjectAt(0), (TLevelObject{4, -42, 200, 100}));
        // The in-place edit adds exactly one history step, which the following undo takes back to
        // param 1.
        QCOMPARE(form.editor().history().count(), steps + 1);
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(form.level().ObjectAt(0), (TLevelObject{4, 1, 200, 100}));
    }
};

// QTEST_MAIN creates a full GUI application, which the main window, grabbing and painting need.
QTEST_MAIN(TestObjectsPanel)
#include "tst_objectspanel.moc"
