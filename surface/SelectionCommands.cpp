/*
 * Carries out the Edit commands on the current selection. Copy builds a level block from the
 * selected cells or objects and puts it on the clipboard. Erase and delete push one level edit
 * onto the history. Paste decodes the clipboard and hands the block to the editing tools. Most
 * commands then call finishCommand on the tools. bindActions ties the menu items to these commands
 * and keeps them enabled according to the selection and the clipboard.
 */
#include "SelectionCommands.h"

#include "BlockCommands.h"
#include "EditHistory.h"
#include "EditingTools.h"
#include "Error.h"
#include "Selection.h"
#include "SurfaceContext.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>
#include <memory>

TSelectionCommands::TSelectionCommands(TSurfaceContext& context, TEditingTools& tools,
                                       QObject* parent)
    : QObject(parent), m_context(context), m_tools(tools)
{
}

TLevelBlock TSelectionCommands::selectedBlock() const
{
    const TSelection& selection = m_context.selection;
    // Cells take precedence: while any cell is selected, the selected object list is ignored.
    if (!selection.cells().isEmpty())
        return CopyCells(m_context.document, selection.cells(), m_context.viewport());
    return CopyObjects(m_context.document, selection.objects(), m_context.viewport());
}

void TSelectionCommands::copy()
{
    const TLevelBlock block = selectedBlock();
    // With nothing to copy, the clipboard keeps what it held.
    if (block.isEmpty())
        return;
    // QClipboard takes ownership of the mime data passed to setMimeData.
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(BlockFormat::MimeType), BlockFormat::encode(block));
    // A block of objects only has no cells, so it gets no text form.
    if (block.width > 0 && block.height > 0)
        data->setText(BlockFormat::text(block));
    QGuiApplication::clipboard()->setMimeData(data);
    m_tools.finishCommand();
}

void TSelectionCommands::cut()
{
    // Copy pushes no step, so the erase is the one history step of a cut. With nothing selected,
    // neither does anything.
    copy();
    erase(TStep::Cut);
    m_tools.finishCommand();
}

void TSelectionCommands::eraseSelection()
{
    erase(TStep::EraseSelection);
    m_tools.finishCommand();
}

void TSelectionCommands::erase(TStep step)
{
    TSurfaceContext& c = m_context;
    const QRegion& cells = c.selection.cells();
    TCellChanges changes;
    std::vector<int> objects;
    if (!cells.isEmpty()) {
        const QRect bounds = cells.boundingRect();
        std::vector<std::uint8_t> before = TCellChanges::tilesIn(c.document.Map(), bounds);
        std::vector<std::uint8_t> after = before;
        // Zeroes each selected row span inside the bounds buffer. Example: bounds at (2,3) and 4
        // wide, with a rect starting at column 3 on row 5: offset (5-3)*4 + (3-2) = 9.
        for (const QRect& rect : cells)
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                std::memset(after.data() + std::size_t(y - bounds.top()) * bounds.width() +
                                (rect.left() - bounds.left()),
                            0, std::size_t(rect.width()));
        changes = TCellChanges::compared(bounds, std::move(before), std::move(after));
        // The objects found in the selected cells are erased along with the tiles.
        objects = ObjectsInCells(c.document, cells, c.viewport());
    } else {
        objects = c.selection.objects();
    }
    // Nothing would change, so no empty step goes onto the history.
    if (changes.isEmpty() && objects.empty())
        return;
    // Tile changes and object removals go into one command, so a single undo restores both.
    c.history.push(
        new TLevelEditCommand(c.document, step, std::move(changes), std::move(objects), {}));
}

void TSelectionCommands::paste()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const QString type = QString::fromLatin1(BlockFormat::MimeType);
    std::optional<TLevelBlock> block;
    // The block's own format wins over text when the clipboard holds both.
    if (data && data->hasFormat(type))
        block = BlockFormat::decode(data->data(type));
    else if (data && data->hasText())
        block = BlockFormat::fromText(data->text());
    // Thrown out of the triggered slot, so it reaches the user as any error escaping a handler
    // does.
    if (!block || block->isEmpty())
        throw TError(tr("The clipboard holds no tiles or objects to paste."));
    // The block is shared read-only, because the paste tool and its overlay both hold it.
    m_tools.startPaste(std::make_shared<const TLevelBlock>(std::move(*block)));
}

void TSelectionCommands::selectNone()
{
    m_context.selection.clear();
    m_tools.finishCommand();
}

bool TSelectionCommands::deleteSelectedObjects()
{
    TSurfaceContext& c = m_context;
    std::vector<int> objects = c.selection.objects();
    // Only the move-objects tool deletes this way. Elsewhere the caller is told nothing was done.
    if (c.state.Mode != emMoveObjects || objects.empty())
        return false;
    const TStep step = objects.size() == 1 ? TStep::DeleteObject : TStep::DeleteObjects;
    c.history.push(new TLevelEditCommand(c.document, step, {}, std::move(objects), {}));
    m_tools.finishCommand();
    return true;
}

void TSelectionCommands::bindActions(QAction* cut, QAction* copy, QAction* paste, QAction* erase,
                                     QAction* selectNone)
{
    // Cut, Copy, Erase and Select None all need a non-empty selection.
    const auto followSelection = [this, cut, copy, erase, selectNone] {
        const bool any = !m_context.selection.isEmpty();
        for (QAction* action : {cut, copy, erase, selectNone})
            action->setEnabled(any);
    };
    const auto followClipboard = [paste] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        paste->setEnabled(data && (data->hasFormat(QString::fromLatin1(BlockFormat::MimeType)) ||
                                   data->hasText()));
    };
    // Both are run once here so the items start in the right state before any signal arrives.
    followSelection();
    followClipboard();
    // The action is the connection's context, so the lambda stops being called once that action is
    // destroyed.
    connect(&m_context.selection, &TSelection::changed, cut, followSelection);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, paste, followClipboard);
    connect(cut, &QAction::triggered, this, &TSelectionCommands::cut);
    connect(copy, &QAction::triggered, this, &TSelectionCommands::copy);
    connect(paste, &QAction::triggered, this, &TSelectionCommands::paste);
    connect(erase, &QAction::triggered, this, &TSelectionCommands::eraseSelection);
    connect(selectNone, &QAction::triggered, this, &TSelectionCommands::selectNone);
}
