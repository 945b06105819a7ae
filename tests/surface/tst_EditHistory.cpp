/*
 * Checks the editor's undo history by comparing the bytes the level would be saved as before an
 * edit, after it, and after undo and redo. Each test builds a fresh SurfaceFixture and seeds cells
 * and objects with the document set unmodified, so the seed is the clean state. It then either
 * drives the editor's pointer and tool handlers or pushes a command onto history() directly. The
 * Edit and Command enums pick the cases for the data-driven tests, and perform and made turn each
 * value into its steps. initTestCase makes a temporary folder current, so every level.lev that
 * savedLevel writes lands there.
 */
#include "BlockCommands.h"
#include "EditCommands.h"
#include "LevelFile.h"
#include "SurfaceFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Edits that perform() makes through the editor, each expected to leave one history step. The data
// function passes them as ints, so each value here is the case perform receives.
enum Edit {
    StrokeOverOldAndNewCells,
    StrokeLeavingTheMap,
    PlaceObject,
    DeleteFromTheMiddle,
    ChangeObject,
    ChangeOptions,
};

// Commands that made() builds without pushing them. A test checks that building one leaves the
// file as it was and that pushing it makes the edit.
enum Command {
    PlaceCommand,
    RemoveCommand,
    CellsCommand,
    FloodFillCommand,
    MoveCommand,
    CellsAndObjectsCommand,
    SettingsCommand,
};

} // namespace

class EditHistoryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // savedLevel writes level.lev relative to the current folder, so this keeps every test's file
    // inside m_dir. The whole run fails if the folder cannot be entered.
    void initTestCase() { QVERIFY(QDir::setCurrent(m_dir.path())); }
    void undoAndRedoGiveTheFileBack_data();
    void undoAndRedoGiveTheFileBack();
    void strokeStoresEachCellOnce();
    void commandsMakeTheirEditWhenPushed_data();
    void commandsMakeTheirEditWhenPushed();
    void strokeIsOneStepPaintedAsItGoes();
    void modifiedFollowsTheCleanState();
    void newLevelClearsTheHistory();
    void strokeInProgressEndsBeforeUndo();
    void staleObjectBoxItemIsIgnored();

private:
    // The file the level would be saved as, as it stands.
    static QByteArray saved(SurfaceFixture& f);
    static void perform(SurfaceFixture& f, Edit edit);
    // Builds the command for one Command value against the fixture's document. It returns nullptr
    // only for a value outside the enum.
    static QUndoCommand* made(SurfaceFixture& f, Command command);
    QTemporaryDir m_dir;
};

QByteArray EditHistoryTest::saved(SurfaceFixture& f)
{
    return f.savedLevel();
}

void EditHistoryTest::perform(SurfaceFixture& f, Edit edit)
{
    switch (edit) {
    // With the 16-pixel numbered tiles and no scroll, y = 20 is row 1. x runs 5, 9, …, 69, so the
    // stroke crosses columns 0 to 4. The last two moves drop to row 2 and come back along row 1
    // over cells the stroke has already painted.
    case StrokeOverOldAndNewCells:
        f.state().CurrentTile = 9;
        f.state().Mode = emPutTile;
        f.editor->PaintBoxMouseDown(Qt::LeftButton);
        for (int x = 5; x <= 70; x += 4)
            f.moveTo(x, 20);
        f.moveTo(70, 40); // and back over cells already painted
        f.moveTo(5, 20);
        f.editor->PaintBoxMouseUp();
        break;
    // The press lands on whatever cell the pointer last reached. The moves then pass cell (2, 0),
    // cross the left edge at x = -20 and end above and left of the map, where no cell exists to
    // write.
    case StrokeLeavingTheMap:
        f.state().CurrentTile = 4;
        f.state().Mode = emPutTile;
        f.editor->PaintBoxMouseDown(Qt::LeftButton);
        f.moveTo(40, 5);
        f.moveTo(-20, 5);
        f.moveTo(-40, -40);
        f.editor->PaintBoxMouseUp();
        break;
    // Item 0 is the crate the test adds before refilling the box. Choosing it puts the editor in
    // object placing, and the click at (100, 60) places one crate.
    case PlaceObject:
        f.objectBox->setCurrentIndex(0);
        f.editor->ObjectBoxChange();
        f.moveTo(100, 60);
        f.leftClick();
        break;
    // The pointer at (45, 45) is over the second of the three seeded objects, the one placed at
    // (40, 40). The delete tool removes that one, and the objects after it shift down.
    case DeleteFromTheMiddle:
        f.editor->DeleteObjectButtonClick();
        f.moveTo(45, 45);
        f.leftClick();
        break;
    // Replaces object 1 with type 7, param -1 at (300, 301) as one pushed step, without going
    // through a dialog.
    case ChangeObject:
        f.editor->history().push(
            new TChangeObjectCommand(f.document, 1, TLevelObject{7, -1, 300, 301}));
        break;
    case ChangeOptions: {
        // The settings are captured before the document is touched, then again after the metrics,
        // header and tile picture name have changed. The command pushed holds both states, so undo
        // can put the first one back.
        const TLevelSettingsTarget target{&f.document, &f.tiles()};
        const TLevelSettings before = target.capture();
        f.document.setTileMetrics({8, 8, 16});
        f.document.editHeader([](TLevelHeader& h) {
            h.FixedWidth = 1;
            h.Width = 12;
        });
        f.document.setTileBitmapFileName(QStringLiteral("other.bmp"));
        f.editor->history().push(new TChangeSettingsCommand(target, before, target.capture()));
        break;
    }
    }
}

void EditHistoryTest::undoAndRedoGiveTheFileBack_data()
{
    // The step column is the undo text each edit is expected to leave, and the redo text once it
    // is undone.
    QTest::addColumn<int>("edit");
    QTest::addColumn<QString>("step");
    QTest::newRow("stroke over painted and empty cells")
        << int(StrokeOverOldAndNewCells) << "Paint Tiles";
    QTest::newRow("stroke leaving the map") << int(StrokeLeavingTheMap) << "Paint Tiles";
    QTest::newRow("place an object") << int(PlaceObject) << "Place Object";
    QTest::newRow("delete from the middle") << int(DeleteFromTheMiddle) << "Delete Object";
    QTest::newRow("object properties") << int(ChangeObject) << "Object Properties";
    QTest::newRow("options") << int(ChangeOptions) << "Options";
}

void EditHistoryTest::undoAndRedoGiveTheFileBack()
{
    QFETCH(int, edit);
    QFETCH(QString, step);
    SurfaceFixture f;
    // A crate of type 4, 24 by 24, with param 77. Refilling puts it in the object box as item 0,
    // the item PlaceObject picks.
    addObjectInfo(f.document, objectInfo(4, "crate", 24, 24, "", 77));
    f.editor->RefillObjectBox();
    f.document.SetCell(0, 1, 9); // under the stroke, holding its tile already
    // Cell (2, 1) lies under the first stroke, which covers columns 2 and 3 at x 32 to 47. Undo
    // must therefore give back 3 here, not 0.
    f.document.SetCell(2, 1, 3);
    f.placeObject(1, 0, 0, 10);
    f.placeObject(1, 40, 40, 11);
    f.placeObject(1, 80, 80, 12);
    // SetCell may mark the document modified, so clearing the flag after all the seeding makes the
    // seeded level the state that undo must return to unmodified.
    f.document.setModified(false);
    const QByteArray before = saved(f);
    // Kept so the test can check that neither undo nor redo scrolls the view.
    const QPoint scroll(f.bottom->value(), f.right->value());

    perform(f, Edit(edit));
    const QByteArray after = saved(f);
    QVERIFY(after != before);
    // One step, however many pointer moves the edit took.
    QCOMPARE(f.editor->history().count(), 1);
    QCOMPARE(f.editor->history().undoText(), step);
    QVERIFY(f.document.Modified());

    f.editor->EditUndoClick();
    QCOMPARE(saved(f), before);
    QVERIFY(!f.document.Modified());
    QCOMPARE(f.editor->history().redoText(), step);
    f.editor->EditRedoClick();
    // Undo and redo move no scroll bar, and the view shows the level as it is.
    QCOMPARE(QPoint(f.bottom->value(), f.right->value()), scroll);
    QVERIFY(!f.editor->view().isStale());
    QCOMPARE(saved(f), after);
    QVERIFY(f.document.Modified());
}

// Twenty passes back and forth along row 0 over x 0 to 63 cover columns 0 to 3. Cell (1, 0)
// already holds tile 5, so the stroke changes three cells, and the step must keep each of them
// once no matter how often the pointer crosses it.
void EditHistoryTest::strokeStoresEachCellOnce()
{
    SurfaceFixture f;
    f.document.SetCell(1, 0, 5);
    f.state().CurrentTile = 5;
    f.state().Mode = emPutTile;
    f.editor->PaintBoxMouseDown(Qt::LeftButton);
    for (int pass = 0; pass < 20; ++pass)
        for (int x = 0; x < 64; x += 3)
            f.moveTo(pass % 2 ? 63 - x : x, 3);
    f.editor->PaintBoxMouseUp();
    const auto* step =
        dynamic_cast<const TChangeCellsCommand*>(f.editor->history().stack().command(0));
    QVERIFY(step);
    // Cells 0, 2 and 3 changed; cell 1 held the tile already; each is kept once.
    QCOMPARE(step->changes().bounds(), QRect(0, 0, 4, 1));
    // Eight bytes for each of the three changed cells at most, so the many repeated crossings add
    // nothing to the stored changes.
    QVERIFY(step->changes().heapBytes() <= 3 * 8);
}

QUndoCommand* EditHistoryTest::made(SurfaceFixture& f, Command command)
{
    TLevelDocument& d = f.document;
    switch (command) {
    case PlaceCommand:
        // A type 1 object with param 5 at (200, 210), placed after the three seeded objects.
        return TObjectListCommand::place(d, TLevelObject{1, 5, 200, 210});
    case RemoveCommand:
        // Removes the middle of the three seeded objects, so the one after it moves down in the
        // list.
        return TObjectListCommand::remove(d, 1);
    case CellsCommand:
        // A rectangle of cells (1, 1) and (2, 1). The first list matches the seeded cells, (1, 1)
        // empty and (2, 1) holding 3, and both cells become 8.
        return new TChangeCellsCommand(d, TStep::FillRectangle,
                                       TCellChanges::compared(QRect(1, 1, 2, 1), {0, 3}, {8, 8}));
    case FloodFillCommand:
        return new TFloodFillCommand(d, QPoint(500, 500), 7);
    case MoveCommand:
        // Moves objects 0 and 2. Their current values serve as the state that undo restores, and
        // the last list gives their new places.
        return new TMoveObjectsCommand(d, {0, 2}, {d.ObjectAt(0), d.ObjectAt(2)},
                                       {TLevelObject{1, 10, 4, 4}, TLevelObject{1, 12, 90, 92}});
    case CellsAndObjectsCommand:
        // One step that joins a cell change, cell (2, 1) from 3 to 0, with changes to objects 0
        // and 2, all under the text "Cut".
        return new TLevelEditCommand(d, TStep::Cut,
                                     TCellChanges::compared(QRect(2, 1, 1, 1), {3}, {0}), {0, 2},
                                     {TLevelObject{1, 20, 64, 64}});
    // Unlike perform's ChangeOptions, the after state is built on a copy, so the document keeps
    // its settings until the command is pushed.
    case SettingsCommand: {
        const TLevelSettingsTarget target{&d, &f.tiles()};
        TLevelSettings after = target.capture();
        after.metrics = {8, 8, 16};
        after.header.FixedHeight = 1;
        after.header.Height = 30;
        after.tileBitmapFileName = QStringLiteral("other.bmp");
        return new TChangeSettingsCommand(target, target.capture(), std::move(after));
    }
    }
    return nullptr;
}

void EditHistoryTest::commandsMakeTheirEditWhenPushed_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("step");
    QTest::newRow("place") << int(PlaceCommand) << "Place Object";
    QTest::newRow("delete") << int(RemoveCommand) << "Delete Object";
    QTest::newRow("cells") << int(CellsCommand) << "Fill Rectangle";
    QTest::newRow("flood fill") << int(FloodFillCommand) << "Flood Fill";
    QTest::newRow("move objects") << int(MoveCommand) << "Move Objects";
    QTest::newRow("cells and objects") << int(CellsAndObjectsCommand) << "Cut";
    QTest::newRow("options") << int(SettingsCommand) << "Options";
}

void EditHistoryTest::commandsMakeTheirEditWhenPushed()
{
    QFETCH(int, command);
    QFETCH(QString, step);
    SurfaceFixture f;
    f.document.SetCell(2, 1, 3);
    f.placeObject(1, 0, 0, 10);
    f.placeObject(1, 40, 40, 11);
    f.placeObject(1, 80, 80, 12);
    f.document.setModified(false);
    const QByteArray before = saved(f);

    // A command made is an edit not yet made: the push's redo makes it.
    QUndoCommand* edit = made(f, Command(command));
    // Building the command alone must leave the file and the modified flag as they were.
    QCOMPARE(saved(f), before);
    QVERIFY(!f.document.Modified());
    f.editor->history().push(edit);
    const QByteArray after = saved(f);
    QVERIFY(after != before);
    QCOMPARE(f.editor->history().undoText(), step);
    QVERIFY(f.document.Modified());

    // Goes through the history directly, not through the editor's menu handlers, so only the
    // command's own undo and redo are under test.
    f.editor->history().undo();
    QCOMPARE(saved(f), before);
    f.editor->history().redo();
    QCOMPARE(saved(f), after);
}

void EditHistoryTest::strokeIsOneStepPaintedAsItGoes()
{
    SurfaceFixture f;
    TEditHistory& history = f.editor->history();
    f.state().Mode = emPutTile;
    f.state().CurrentTile = 6;
    f.leftClick(); // a step before the strokes, cell (0, 0)
    f.document.SetCell(0, 2, 4);
    f.document.SetCell(5, 2, 6);

    // Pressed on a cell that holds the tile already, dragged along a row: each piece is
    // painted as the pointer goes, and the pieces that change cells join one step.
    f.state().CurrentTile = 4;
    // Cell (0, 2) already holds tile 4, so the press paints nothing new and the history keeps only
    // the click's step.
    f.moveTo(8, 40);
    f.editor->PaintBoxMouseDown(Qt::LeftButton);
    QCOMPARE(history.count(), 1);
    // x runs 24, 40, …, 120, that is columns 1 to 7 of row 2. The first move that changes a cell
    // makes the second step, and every later move joins it, so the count stays 2.
    for (int x = 24; x <= 120; x += 16) {
        f.moveTo(x, 40);
        QCOMPARE(f.document.Cell(x / 16, 2), 4);
        QCOMPARE(history.count(), 2);
        QCOMPARE(history.undoText(), QStringLiteral("Paint Tiles"));
    }
    f.editor->PaintBoxMouseUp();
    // The seeded 6 at column 5 was overwritten too.
    QCOMPARE(f.document.Cell(5, 2), 4);

    // The next stroke is a step of its own, and a stroke over cells holding its tile none.
    f.moveTo(8, 72);
    f.editor->PaintBoxMouseDown(Qt::LeftButton);
    f.moveTo(40, 72);
    f.editor->PaintBoxMouseUp();
    QCOMPARE(history.count(), 3);
    f.moveTo(8, 40);
    f.editor->PaintBoxMouseDown(Qt::LeftButton);
    f.moveTo(100, 40);
    f.editor->PaintBoxMouseUp();
    QCOMPARE(history.count(), 3);

    // The first undo takes back only the row 4 stroke.
    history.undo();
    QCOMPARE(f.document.Cell(1, 4), 0);
    QCOMPARE(f.document.Cell(1, 2), 4);
    // The second undo puts row 2 back as seeded: 4 at column 0, 6 at column 5, empty elsewhere.
    // The click's step before the strokes is untouched.
    history.undo();
    for (int x = 0; x <= 7; ++x)
        QCOMPARE(f.document.Cell(x, 2), x == 0 ? 4 : x == 5 ? 6 : 0);
    QCOMPARE(f.document.Cell(0, 0), 6);
    history.redo();
    for (int x = 0; x <= 7; ++x)
        QCOMPARE(f.document.Cell(x, 2), 4);
}

// Two clicks paint tile 1 and then tile 2 on cell (0, 0). markSaved makes the state after the
// second one clean, so the flag tracks whether the history stands at that step, not whether
// anything was ever edited.
void EditHistoryTest::modifiedFollowsTheCleanState()
{
    SurfaceFixture f;
    TEditHistory& history = f.editor->history();
    f.state().Mode = emPutTile;
    const auto paint = [&](int tile) {
        f.state().CurrentTile = tile;
        f.leftClick();
    };
    paint(1);
    paint(2);
    QVERIFY(f.document.Modified());
    history.markSaved(); // as a save does
    QVERIFY(!f.document.Modified());
    history.undo();
    QVERIFY(f.document.Modified());
    QCOMPARE(f.document.Cell(0, 0), 1);
    history.redo();
    QVERIFY(!f.document.Modified());
    QCOMPARE(f.document.Cell(0, 0), 2);
    // Two undos go back to before either step, which is not the saved state, so the level counts
    // as modified.
    history.undo();
    history.undo();
    QVERIFY(f.document.Modified());
    QVERIFY(!history.canUndo());
    // A new step past the saved state leaves the level modified for good.
    paint(3);
    QVERIFY(!history.canRedo());
    history.undo();
    QVERIFY(f.document.Modified());
}

void EditHistoryTest::newLevelClearsTheHistory()
{
    SurfaceFixture f;
    f.state().Mode = emPutTile;
    f.state().CurrentTile = 5;
    f.leftClick();
    QVERIFY(f.editor->history().canUndo());
    // The document is reset first, then the editor drops its history and the level counts as
    // unmodified.
    f.document.Reset(16, 16, 4);
    f.editor->resetForNewLevel();
    QVERIFY(!f.editor->history().canUndo());
    QVERIFY(!f.editor->history().canRedo());
    QVERIFY(!f.document.Modified());
}

void EditHistoryTest::strokeInProgressEndsBeforeUndo()
{
    SurfaceFixture f;
    f.state().CurrentTile = 6;
    f.state().Mode = emPutTile;
    // The pointer has not moved, so the click and the press both fall on cell (0, 0). The press
    // finds 6 already there, and only the move to x = 40 paints cells 1 and 2.
    f.leftClick();
    f.editor->PaintBoxMouseDown(Qt::LeftButton);
    f.moveTo(40, 3);
    // Undo while the button is held takes back the stroke so far, not the one before.
    f.editor->EditUndoClick();
    QCOMPARE(f.document.Cell(2, 0), 0);
    QCOMPARE(f.document.Cell(0, 0), 6);
    f.editor->PaintBoxMouseUp();
    // Two steps: the click and the undone stroke, which waits to be redone. The release after the
    // undo added no third one.
    QCOMPARE(f.editor->history().count(), 2);
}

void EditHistoryTest::staleObjectBoxItemIsIgnored()
{
    SurfaceFixture f;
    // Item 0 of the object box is made for this crate. The catalogue is then cleared and a lamp of
    // type 8 added without a refill, so the item no longer matches any entry.
    addObjectInfo(f.document, objectInfo(4, "crate", 24, 24));
    f.editor->RefillObjectBox();
    f.document.clearCatalogue();
    addObjectInfo(f.document, objectInfo(8, "lamp", 8, 8));
    // The item was made for an entry that is gone: choosing it changes nothing.
    f.objectBox->setCurrentIndex(0);
    f.editor->ObjectBoxChange();
    QCOMPARE(f.state().Mode, emNone);
    // After a refill, item 0 is the lamp and choosing it starts placing type 8.
    f.editor->RefillObjectBox();
    f.objectBox->setCurrentIndex(0);
    f.editor->ObjectBoxChange();
    QCOMPARE(f.state().Mode, emPutObject);
    QCOMPARE(f.state().ObjectType, 8);
}

QTEST_MAIN(EditHistoryTest)
#include "tst_EditHistory.moc"
