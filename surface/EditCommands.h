#pragma once

#include "CellChanges.h"
#include "LevelDocument.h"
#include "LevelSettings.h"

#include <QPoint>
#include <QUndoCommand>
#include <cstdint>
#include <vector>

// One kind of edit each, storing only what the edit changed. A command's redo makes the edit
// and its undo takes it back: the push runs the first redo.

// The steps' names, as the Edit menu shows them after "Undo" and "Redo".
enum class TStep {
    PaintTiles,
    PlaceObject,
    DeleteObject,
    ObjectProperties,
    Options,
    FillRectangle,
    FloodFill,
    Cut,
    Paste,
    EraseSelection,
    MoveObjects,
    DeleteObjects,
    ApplyRules,
    ReplaceTiles,
    ReplaceObjects,
};
// Each name is made once and shared by every step of its kind: a history holds many.
QString StepName(TStep step);

// A kind of edit is a class of its own: apply(true) makes the edit from the level as it was,
// apply(false) takes it back; changesNothing() lets the history drop an edit that would be no
// step, and id() with mergeWith() let pieces pushed one by one (a stroke) join one step.
class TEditCommand : public QUndoCommand
{
public:
    explicit TEditCommand(TStep step) : QUndoCommand(StepName(step)) {}
    void redo() final { apply(true); }
    void undo() final { apply(false); }
    // Whether the edit leaves the level as it was: the history keeps no step of it.
    virtual bool changesNothing() const { return false; }

protected:
    virtual void apply(bool forward) = 0;
};

// Cells written by a fill, a brush stroke or a block.
class TChangeCellsCommand : public TEditCommand
{
public:
    TChangeCellsCommand(TLevelDocument& document, TStep step, TCellChanges changes);
    // A piece of a brush stroke: tile into those of cells (inside the map, each listed once)
    // that hold another. The pieces of one stroke (a number no other stroke of this run has)
    // merge into one step, open for more until closeStroke().
    static TChangeCellsCommand* paint(TLevelDocument& document, const std::vector<QPoint>& cells,
                                      std::uint8_t tile, std::uint32_t stroke);
    // A new stroke's number.
    static std::uint32_t newStroke();

    const TCellChanges& changes() const { return m_changes; }
    bool changesNothing() const override { return m_changes.isEmpty(); }
    int id() const override { return m_open ? StrokeId : -1; }
    bool mergeWith(const QUndoCommand* other) override;
    std::uint32_t stroke() const { return m_stroke; }
    // The stroke has ended: its record takes its lasting, smaller form.
    void closeStroke();

protected:
    void apply(bool forward) override;
    TLevelDocument& m_document;
    TCellChanges m_changes;

private:
    static constexpr int StrokeId = 1302;
    std::uint32_t m_stroke = 0;
    std::uint8_t m_tile = 0;
    bool m_open = false; // a stroke's: recording, each cell with its tile before only
};

// A flood fill from a cell with a tile (see FloodFill): the first redo fills and records the
// cells it wrote, the later ones write them again.
class TFloodFillCommand : public TChangeCellsCommand
{
public:
    TFloodFillCommand(TLevelDocument& document, QPoint start, std::uint8_t tile);
    // A cell outside the map, or one that holds the tile already, fills nothing.
    bool changesNothing() const override;

private:
    void apply(bool forward) override;
    QPoint m_start;
    std::uint8_t m_tile;
    bool m_filled = false;
};

// One object joining the list at an index, or leaving it from there; undone, the other, at the
// same index: list order is drawing and hit-test order.
class TObjectListCommand : public TEditCommand
{
public:
    // "Place Object": the object at the end of the list.
    static TObjectListCommand* place(TLevelDocument& document, const TLevelObject& object);
    // "Delete Object": the object at index.
    static TObjectListCommand* remove(TLevelDocument& document, int index);

private:
    TObjectListCommand(TLevelDocument& document, TStep step, int index, const TLevelObject& object,
                       bool inserts);
    void apply(bool forward) override;
    TLevelDocument& m_document;
    int m_index;
    TLevelObject m_object;
    bool m_inserts;
};

// A placed object's type, position or parameter changed (the properties dialog).
class TChangeObjectCommand : public TEditCommand
{
public:
    TChangeObjectCommand(TLevelDocument& document, int index, const TLevelObject& after);
    bool changesNothing() const override { return m_before == m_after; }

private:
    void apply(bool forward) override;
    TLevelDocument& m_document;
    int m_index;
    TLevelObject m_before;
    TLevelObject m_after;
};

// The level's settings as the options dialog left them.
class TChangeSettingsCommand : public TEditCommand
{
public:
    TChangeSettingsCommand(TLevelSettingsTarget target, TLevelSettings before,
                           TLevelSettings after);
    bool changesNothing() const override { return m_after.sameAs(m_before); }

private:
    void apply(bool forward) override;
    TLevelSettingsTarget m_target;
    TLevelSettings m_before;
    TLevelSettings m_after;
};
