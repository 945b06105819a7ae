// The panels beside the view over a level of 100,000 objects spread over the map, ten types of
// 10,000 each, as ratios against one frame copy of 1920 x 1080 (QPainter::drawImage of an RGB32
// image onto another) measured in the same run: the Objects panel shown for the first time, a
// keystroke of its filter, one object moved (the Properties panel following), all objects of a type
// selected, deleted and the deletion undone; and a stamp of 4 x 4 tiles painted along a stroke
// through the view.

#include "Baselines.h"
#include "BenchView.h"
#include "BlockCommands.h"
#include "EditHistory.h"
#include "EditingTools.h"
#include "LevelDocument.h"
#include "LevelEditor.h"
#include "LevelView.h"
#include "ObjectCatalogue.h"
#include "ObjectTable.h"
#include "ObjectsPanel.h"
#include "PairedRatio.h"
#include "PropertiesPanel.h"
#include "Selection.h"
#include "Stamp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <cstdio>
#include <memory>

namespace {

constexpr int Objects = 100000;
constexpr int Types = 10;
// Paints that a figure waited for in vain.
int missedPaints = 0;

// Counts the paints of a widget, so that a figure can wait for the one it includes.
struct PaintCounter : QObject
{
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// An editor over a level of 100,000 objects of the types 2, 4, ... 20, one in ten of each,
// spread over the whole map.
struct Level : BenchView
{
    Level() : BenchView(QSize(1920, 1080), -1)
    {
        for (int t = 1; t <= Types; ++t) {
            TObjectInfo info;
            info.Type = 2 * t;
            SetFieldText(info.Name, sizeof info.Name, "object " + QByteArray::number(2 * t));
            info.Width = 24;
            info.Height = 24;
            document.addOrReplaceObjectInfo(info, FieldText(info.Name, sizeof info.Name));
        }
        QRandomGenerator random(5);
        for (int i = 0; i < Objects; ++i)
            document.AppendObject(TLevelObject{2 + 2 * (i % Types), int(random.bounded(256)),
                                               int(random.bounded(MapColumns * 16)),
                                               int(random.bounded(MapRows * 16))});
        bottom->setValue(100);
        right->setValue(200);
        window.show();
        QCoreApplication::processEvents();
    }
};

// The Objects panel as a window of its own, as large as a docked one on a 1080-line screen.
struct Panel
{
    std::unique_ptr<TObjectsPanel> panel;
    PaintCounter painted;

    explicit Panel(TLevelEditor& editor) : panel(std::make_unique<TObjectsPanel>(editor))
    {
        panel->resize(420, 1000);
        panel->table()->viewport()->installEventFilter(&painted);
    }
    // The events the change posted, handled: the counts, the table laid out and painted. A
    // paint that does not come within a second is counted as missing.
    void settle()
    {
        const int before = painted.paints;
        QElapsedTimer waited;
        waited.start();
        do
            QCoreApplication::processEvents();
        while (painted.paints == before && waited.elapsed() < 1000);
        QCoreApplication::processEvents();
        missedPaints += painted.paints == before;
    }
    QString counts() const
    {
        return panel->findChild<QLabel*>(QStringLiteral("ObjectCounts"))->text();
    }
    int shownRows() const { return panel->proxy().rowCount(); }
};

bool report(const char* what, const Figure& f, double bound)
{
    return reportRatio(what, f, bound);
}

// A check the figures rest on; false (and said) when it fails.
bool expect(bool holds, const char* what)
{
    if (!holds)
        std::printf("FAILED: %s\n", what);
    return holds;
}

void typeKey(QWidget* widget, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bool ok = true;
    FrameCopy copy(QSize(1920, 1080));
    const auto frameCopy = [&] { copy(); };
    std::printf("yardstick: one drawImage of a 1920 x 1080 RGB32 frame onto another, run in turn "
                "with each figure\n");

    Level level;
    TLevelEditor& editor = *level.editor;
    TLevelDocument& document = level.document;

    {
        // Each run builds a panel of its own: the model, the proxy filled and sorted, the table
        // laid out and painted, the counts per type.
        std::unique_ptr<Panel> panel;
        const auto show = [&] {
            panel = std::make_unique<Panel>(editor);
            panel->panel->show();
            panel->settle();
        };
        const Figure f = pairedRatio(
            11, show, frameCopy, [&] { panel.reset(); }, 1);
        ok &= report("Objects panel shown for the first time / frame copy", f, 10.0);
        show();
        const bool listed = expect(panel->painted.paints > 0 && panel->shownRows() == Objects &&
                                       panel->counts().contains(QStringLiteral("object 20: 10000")),
                                   "the shown panel lists every object and counts each type");
        if (!listed)
            std::printf("rows %d, counts %s\n", panel->shownRows(),
                        qPrintable(panel->counts().left(60)));
        ok &= listed;
    }

    Panel panel(editor);
    panel.panel->show();
    panel.settle();
    QLineEdit* filter = panel.panel->filterField();
    TObjectTableView* table = panel.panel->table();

    {
        filter->setText(QStringLiteral("type=2"));
        filter->setFocus();
        filter->end(false);
        panel.settle();
        bool longer = false;
        const auto keystroke = [&] {
            if ((longer = !longer))
                typeKey(filter, Qt::Key_0, QStringLiteral("0"));
            else
                typeKey(filter, Qt::Key_Backspace, QString());
            panel.settle();
        };
        const Figure f = pairedRatio(
            21, keystroke, frameCopy, [] {}, 2);
        ok &= report("filter keystroke, type=2 and type=20 by turns / frame copy", f, 4.0);
        if (longer)
            keystroke();
        ok &= expect(filter->text() == QStringLiteral("type=2") && panel.shownRows() == 10000 &&
                         panel.counts() == QStringLiteral("2 object 2: 10000"),
                     "the filter shows the 10,000 objects of type 2 and counts them");
        filter->clear();
        panel.settle();
    }

    {
        // One object in view, selected, moved back and forth by the history, the table in list
        // order: its row and the Properties panel's x follow, each painted.
        const int row = table->rowAt(200);
        const int moved = table->model()->index(row, 0).data(TObjectTableModel::IndexRole).toInt();
        TPropertiesPanel properties(editor);
        properties.resize(300, 400);
        properties.show();
        auto* x = properties.findChild<QLineEdit*>(QStringLiteral("PropertiesX"));
        PaintCounter xPainted;
        x->installEventFilter(&xPainted);
        editor.selection().setObjects({moved});
        panel.settle();
        TLevelObject before = document.ObjectAt(moved);
        TLevelObject after = before;
        after.X += 1;
        editor.history().push(new TMoveObjectsCommand(document, {moved}, {before}, {after}));
        panel.settle();
        bool back = false;
        const auto move = [&] {
            const int xPaints = xPainted.paints;
            if ((back = !back))
                editor.history().undo();
            else
                editor.history().redo();
            panel.settle();
            QElapsedTimer waited;
            waited.start();
            while (xPainted.paints == xPaints && waited.elapsed() < 1000)
                QCoreApplication::processEvents();
            missedPaints += xPainted.paints == xPaints;
        };
        const Figure f = pairedRatio(
            61, move, frameCopy, [] {}, 5);
        ok &= report("one object moved, the table and Properties following / frame copy", f, 0.5);
        ok &= expect(table->model()->index(row, TObjectTableModel::XColumn).data().toInt() ==
                             document.ObjectAt(moved).X &&
                         x->text() == QString::number(document.ObjectAt(moved).X),
                     "the moved object's row and the Properties panel show where it stands");
        // Sorted by x, the table keeps its sort as the object moves.
        table->sortByColumn(TObjectTableModel::XColumn, Qt::AscendingOrder);
        panel.settle();
        move();
        const QModelIndex shown = panel.panel->proxy().mapFromSource(
            panel.panel->proxy().sourceModel()->index(moved, TObjectTableModel::XColumn));
        bool sorted = true;
        for (int r = 1; r < panel.shownRows(); ++r)
            sorted &= table->model()->index(r - 1, TObjectTableModel::XColumn).data().toInt() <=
                      table->model()->index(r, TObjectTableModel::XColumn).data().toInt();
        ok &= expect(sorted && shown.data().toInt() == document.ObjectAt(moved).X,
                     "the table sorted by x stays sorted as the object moves");
        table->sortByColumn(TObjectTableModel::IndexColumn, Qt::AscendingOrder);
        panel.settle();
        editor.selection().clear();
        x->removeEventFilter(&xPainted);
    }

    {
        // Filter type=6, then Ctrl+A in the table, through to the move tool's selection.
        filter->setText(QStringLiteral("type=6"));
        panel.settle();
        table->setFocus();
        const auto selectAll = [&] {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
            QCoreApplication::sendEvent(table, &key);
            panel.settle();
        };
        const auto unselected = [&] {
            table->clearSelection();
            editor.selection().clear();
            QCoreApplication::processEvents();
        };
        const Figure f = pairedRatio(21, selectAll, frameCopy, unselected, 2);
        ok &= report("select all 10,000 objects of a type / frame copy", f, 4.0);
        selectAll();
        ok &= expect(editor.selection().objects().size() == 10000 &&
                         editor.state().Mode == emMoveObjects,
                     "select all gives the move tool the 10,000 objects of the type");

        // Delete as one step, and its undo: the table keeps its scroll position and current row.
        filter->clear();
        panel.settle();
        QItemSelectionModel& rows = *table->selectionModel();
        const QModelIndex first = table->model()->index(50000, 0);
        table->scrollTo(first, QAbstractItemView::PositionAtTop);
        // The current row's object is of another type: it stays.
        const int current = 50007;
        rows.setCurrentIndex(table->model()->index(current, 0), QItemSelectionModel::NoUpdate);
        const TLevelObject currentObject = document.ObjectAt(current);
        panel.settle();
        const int top = table->verticalScrollBar()->value();
        std::vector<int> ofType;
        for (int i = 0; i < document.ObjectListCount(); ++i)
            if (document.ObjectAt(i).Type == 6)
                ofType.push_back(i);
        const auto kept = [&](const char* when) {
            const QModelIndex at = table->currentIndex();
            const int object = at.data(TObjectTableModel::IndexRole).toInt();
            return expect(at.isValid() && document.ObjectAt(object) == currentObject &&
                              table->verticalScrollBar()->value() == top,
                          when);
        };
        const auto selected = [&] {
            if (editor.history().canUndo() && document.ObjectListCount() < Objects) {
                editor.history().undo();
                panel.settle();
            }
            editor.selection().setObjects(ofType);
            QCoreApplication::processEvents();
        };
        const auto deleteKey = [&] {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QCoreApplication::sendEvent(table, &key);
            panel.settle();
        };
        const Figure deletion = pairedRatio(11, deleteKey, frameCopy, selected, 1);
        ok &= report("Delete of 10,000 selected objects as one step / frame copy", deletion, 10.0);
        // The baseline's preparation may have undone the last one.
        selected();
        deleteKey();
        ok &= expect(document.ObjectListCount() == Objects - 10000 &&
                         panel.shownRows() == Objects - 10000,
                     "the deletion leaves 90,000 rows");
        ok &= kept("the deletion keeps the scroll position and the current row");
        const auto deletedOnes = [&] {
            if (document.ObjectListCount() == Objects) {
                editor.history().redo();
                panel.settle();
            }
        };
        const auto undo = [&] {
            editor.history().undo();
            panel.settle();
        };
        const Figure undoing = pairedRatio(11, undo, frameCopy, deletedOnes, 1);
        ok &= report("undo of that deletion / frame copy", undoing, 10.0);
        deletedOnes();
        undo();
        ok &= expect(document.ObjectListCount() == Objects && panel.shownRows() == Objects,
                     "the undo brings back 100,000 rows");
        ok &= kept("the undo keeps the scroll position and the current row");
    }

    {
        // A 4 x 4 stamp along a stroke of 100 cells through the editing tools, the view drawing
        // what changes: press, a movement to each next cell, release.
        BenchView v(QSize(1920, 1080), -1);
        QImage tiles(64, 1024, QImage::Format_RGB32);
        for (int y = 0; y < tiles.height(); ++y)
            for (int x = 0; x < tiles.width(); ++x)
                tiles.setPixel(x, y, qRgb(x * 4, y / 4, (x + y) % 256));
        v.editor->tileSet().TileBitmap = tiles;
        v.editor->tools().chooseTool(emPutTile);
        TEditorState& state = v.editor->state();
        state.Stamp = TStamp::cut(QPoint(1, 2), QPoint(4, 5), 16);
        state.CurrentTile = state.Stamp.tiles.front();
        v.editor->view().paint();
        const auto unpainted = [&] {
            if (v.editor->history().canUndo())
                v.editor->history().undo();
            v.editor->history().clear();
        };
        const auto stroke = [&] {
            TEditingTools& tools = v.editor->tools();
            QPoint at(8, 300);
            tools.move({at});
            tools.press({at, Qt::LeftButton});
            for (int i = 1; i <= 100; ++i) {
                at = QPoint(8 + 16 * i, 300);
                tools.move({at});
            }
            tools.release({at, Qt::LeftButton});
        };
        const Figure f = pairedRatio(31, stroke, frameCopy, unpainted, 3);
        ok &= report("a 4 x 4 stamp along a 100-cell stroke / frame copy", f, 2.0);
        unpainted();
        stroke();
        ok &= expect(v.editor->history().count() == 1 &&
                         v.document.Cell(101, 18) == state.Stamp.at(101, 0) &&
                         v.document.Cell(103, 21) == state.Stamp.at(103, 3),
                     "the stroke lays the stamp along its 101 cells as one step");
    }

    ok &= expect(missedPaints == 0, "each change of the panel was painted within a second");
    return ok ? 0 : 1;
}
