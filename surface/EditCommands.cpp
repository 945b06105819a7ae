/*
 * Implements the edit commands. StepName translates the step names once and shares them; a cells
 * command either holds a finished TCellChanges or, as an open brush-stroke piece, records tiles
 * before and merges later pieces of its stroke until closeStroke() turns the record into its
 * lasting form. A flood fill runs its fill on the first redo only, and the object and settings
 * commands switch between stored values.
 */
#include "EditCommands.h"

#include "FloodFill.h"

#include <QCoreApplication>
#include <array>

QString StepName(TStep step)
{
    // QT_TRANSLATE_NOOP only marks each text for extraction; the list is indexed by the step's
    // value, so its order must follow TStep's.
    static constexpr const char* Texts[] = {
        QT_TRANSLATE_NOOP("TEditHistory", "Paint Tiles"),
        QT_TRANSLATE_NOOP("TEditHistory", "Place Object"),
        QT_TRANSLATE_NOOP("TEditHistory", "Delete Object"),
        QT_TRANSLATE_NOOP("TEditHistory", "Object Properties"),
        QT_TRANSLATE_NOOP("TEditHistory", "Options"),
        QT_TRANSLATE_NOOP("TEditHistory", "Fill Rectangle"),
        QT_TRANSLATE_NOOP("TEditHistory", "Flood Fill"),
        QT_TRANSLATE_NOOP("TEditHistory", "Cut"),
        QT_TRANSLATE_NOOP("TEditHistory", "Paste"),
        QT_TRANSLATE_NOOP("TEditHistory", "Erase Selection"),
        QT_TRANSLATE_NOOP("TEditHistory", "Move Objects"),
        QT_TRANSLATE_NOOP("TEditHistory", "Delete Objects"),
        QT_TRANSLATE_NOOP("TEditHistory", "Apply Rules"),
        QT_TRANSLATE_NOOP("TEditHistory", "Replace Tiles"),
        QT_TRANSLATE_NOOP("TEditHistory", "Replace Objects"),
    };
    constexpr std::size_t Count = std::size(Texts);
    // This catches a name missing or added, not two in the wrong order.
    static_assert(Count == std::size_t(TStep::ReplaceObjects) + 1, "a name for every step");
    // Translated on the first call and kept for the rest of the run.
    static const std::array<QString, Count> names = [] {
        std::array<QString, Count> made;
        for (std::size_t i = 0; i < Count; ++i)
            made[i] = QCoreApplication::translate("TEditHistory", Texts[i]);
        return made;
    }();
    return names[std::size_t(step)];
}

TChangeCellsCommand::TChangeCellsCommand(TLevelDocument& document, TStep step, TCellChanges changes)
    : TEditCommand(step), m_document(document), m_changes(std::move(changes))
{
}

TChangeCellsCommand* TChangeCellsCommand::paint(TLevelDocument& document,
                                                const std::vector<QPoint>& cells, std::uint8_t tile,
                                                std::uint32_t stroke)
{
    // Cells that already hold tile are left out; recordDistinct does not look for a cell twice, so
    // each cell must be listed once, as paint() requires.
    TCellChanges changes;
    for (QPoint cell : cells)
        if (const std::uint8_t before = document.Cell(cell.x(), cell.y()); before != tile)
            changes.recordDistinct(cell.x(), cell.y(), before);
    auto* command = new TChangeCellsCommand(document, TStep::PaintTiles, std::move(changes));
    command->m_stroke = stroke;
    command->m_tile = tile;
    // The piece starts open: its id() is StrokeId, so the stack may merge it, and apply paints
    // m_tile over the cells recorded.
    command->m_open = true;
    return command;
}

std::uint32_t TChangeCellsCommand::newStroke()
{
    // Counts from 1, so no stroke shares the 0 that commands made otherwise hold.
    static std::uint32_t last = 0;
    return ++last;
}

bool TChangeCellsCommand::mergeWith(const QUndoCommand* other)
{
    const auto* next = dynamic_cast<const TChangeCellsCommand*>(other);
    // The stack offers a merge only between commands of equal id(), which is StrokeId only while
    // open; pieces of different strokes must still stay apart.
    if (!m_open || !next || !next->m_open || next->m_stroke != m_stroke)
        return false;
    // A cell the stroke wrote before keeps the tile it held before the stroke.
    m_changes.absorb(next->m_changes);
    return true;
}

void TChangeCellsCommand::closeStroke()
{
    // The exchange makes only the first call finish the record; later calls return at once.
    if (!std::exchange(m_open, false))
        return;
    m_changes.finish(m_document.Map());
}

void TChangeCellsCommand::apply(bool forward)
{
    TCellEdit edit(m_document);
    // An undo, or a redo after one, closes the stroke first: finish() reads the tiles after from
    // the map as the stroke left them, before apply writes the tiles before back.
    if (m_open && forward) {
        // A piece of a stroke being pushed: nothing is recorded yet but the tiles before.
        m_changes.paintRecorded(edit, m_tile);
    } else {
        closeStroke();
        m_changes.apply(edit, forward);
    }
    // All writes go through one TCellEdit, ended once they are all made.
    edit.finish();
}

// The changes start empty: the cells are known only once the fill runs.
TFloodFillCommand::TFloodFillCommand(TLevelDocument& document, QPoint start, std::uint8_t tile)
    : TChangeCellsCommand(document, TStep::FloodFill, {}), m_start(start), m_tile(tile)
{
}

bool TFloodFillCommand::changesNothing() const
{
    // After the fill the answer comes from its record; before it, only from the start cell and
    // tile.
    if (m_filled)
        return TChangeCellsCommand::changesNothing();
    return m_start.x() < 0 || m_start.x() >= MapColumns || m_start.y() < 0 ||
           m_start.y() >= MapRows || m_document.Cell(m_start.x(), m_start.y()) == m_tile;
}

void TFloodFillCommand::apply(bool forward)
{
    // The first redo fills the map and keeps what FloodFill returns; later redos and undos write
    // the record through the base class, whose stroke is never open.
    if (!m_filled && forward) {
        m_changes = FloodFill(m_document, m_start, m_tile);
        m_filled = true;
        return;
    }
    TChangeCellsCommand::apply(forward);
}

TObjectListCommand::TObjectListCommand(TLevelDocument& document, TStep step, int index,
                                       const TLevelObject& object, bool inserts)
    : TEditCommand(step), m_document(document), m_index(index), m_object(object), m_inserts(inserts)
{
}

TObjectListCommand* TObjectListCommand::place(TLevelDocument& document, const TLevelObject& object)
{
    // The index is the list's current length, so the object joins at the end and undo removes it
    // from there.
    return new TObjectListCommand(document, TStep::PlaceObject, document.ObjectListCount(), object,
                                  true);
}

TObjectListCommand* TObjectListCommand::remove(TLevelDocument& document, int index)
{
    // index must lie inside the list: the object is read there and kept whole, so that undo can
    // put it back at the same place.
    return new TObjectListCommand(document, TStep::DeleteObject, index, document.ObjectAt(index),
                                  false);
}

void TObjectListCommand::apply(bool forward)
{
    // Insert on a placing redo or a deleting undo; delete on the other two.
    if (forward == m_inserts)
        m_document.InsertObject(m_index, m_object);
    else
        m_document.DeleteObject(m_index);
}

// index must lie inside the list; the object as it stands is what undo restores.
TChangeObjectCommand::TChangeObjectCommand(TLevelDocument& document, int index,
                                           const TLevelObject& after)
    : TEditCommand(TStep::ObjectProperties), m_document(document), m_index(index),
      m_before(document.ObjectAt(index)), m_after(after)
{
}

void TChangeObjectCommand::apply(bool forward)
{
    m_document.ReplaceObject(m_index, forward ? m_after : m_before);
}

TChangeSettingsCommand::TChangeSettingsCommand(TLevelSettingsTarget target, TLevelSettings before,
                                               TLevelSettings after)
    : TEditCommand(TStep::Options), m_target(target), m_before(std::move(before)),
      m_after(std::move(after))
{
}

void TChangeSettingsCommand::apply(bool forward)
{
    m_target.apply(forward ? m_after : m_before);
}
