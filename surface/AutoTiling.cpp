/*
 * Keeps the auto-tiling rules that belong to the level's file names and applies them to the map.
 * TAutoTiling reloads the rules file on construction and on each names or reset change. While
 * showing is on, it keeps a one-byte unmatched mark per cell. It pushes a rewrite of the whole map
 * or the selection as one undo step, and it wraps painting edits in TWithRulesCommand so the rules
 * follow them. TRulesStroke keeps its own copy of the map for a stroke, writes painted tiles into
 * that copy, and returns, grouped by tile, the cells whose rule result differs from the document.
 */
#include "AutoTiling.h"

#include "CellChanges.h"
#include "EditCommands.h"
#include "EditHistory.h"
#include "LevelDocument.h"
#include "Overlay.h"
#include "Selection.h"
#include "SurfaceContext.h"
#include "Viewport.h"

#include <QFileInfo>
#include <QPoint>
#include <algorithm>
#include <cstring>

namespace {

const QRect MapCells(0, 0, MapColumns, MapRows);
// The red mark of a cell no rule matches.
constexpr QRgb UnmatchedFill = qRgba(235, 20, 20, 120);

// The tiles the rules give region, as a change from the level as it stands.
TCellChanges rulesChanges(const TAutoTiler& tiler, const TTileMap& map, const QRect& region)
{
    // after is row-major over region, width × height bytes. run fills it with the rules' tile for
    // each cell, reading the whole map so cells near region's edge see their neighbours.
    std::vector<std::uint8_t> after(std::size_t(region.width()) * std::size_t(region.height()));
    tiler.run(map.data(), region, after.data());
    return TCellChanges::compared(region, TCellChanges::tilesIn(map, region), std::move(after));
}

// A cells edit and the rules applied around the cells it changed, as one step of its name. The
// first redo finds the rules' tiles from the level the edit left; later ones write them again.
class TWithRulesCommand : public TEditCommand
{
public:
    // Takes ownership of edit and shows its text as this step's text.
    TWithRulesCommand(TLevelDocument& document, const TAutoTiler& tiler, QUndoCommand* edit)
        : TEditCommand(TStep::ApplyRules), m_document(document), m_tiler(tiler), m_edit(edit)
    {
        setText(edit->text());
    }

private:
    void apply(bool forward) override
    {
        // Undo reverses the redo order: the rules' tiles are taken back first, and their TCellEdit
        // scope closes before the edit's own undo runs.
        if (!forward) {
            {
                TCellEdit edit(m_document);
                m_rules.apply(edit, false);
            }
            m_edit->undo();
            return;
        }
        // Later redos replay the edit and then write the rules' tiles found the first time,
        // without running the tiler again.
        if (m_done) {
            m_edit->redo();
            TCellEdit edit(m_document);
            m_rules.apply(edit, true);
            return;
        }
        QRect changed;
        {
            // A QObject living only for this block is handed to listen as the listener's context.
            // While it exists, every Cells change the edit reports is united into changed.
            QObject guard;
            m_document.listen(&guard, [&changed](const TDocumentChange& change) {
                if (change.kind == TDocumentChange::Kind::Cells)
                    changed |= change.cells;
            });
            m_edit->redo();
        }
        // m_done is set even when nothing changed, so later redos replay the edit with m_rules
        // left as constructed.
        m_done = true;
        if (changed.isEmpty())
            return;
        const int reach = m_tiler.reach();
        // The rules read up to reach cells around a cell, so the changed rectangle grows by reach
        // on each side and is clipped to the map. With reach 1, cells (5,5)-(6,6) give
        // (4,4)-(7,7).
        const QRect region = changed.adjusted(-reach, -reach, reach, reach) & MapCells;
        m_rules = rulesChanges(m_tiler, m_document.Map(), region);
        TCellEdit edit(m_document);
        m_rules.apply(edit, true);
    }

    TLevelDocument& m_document;
    const TAutoTiler& m_tiler; // read by the first redo only, inside the push
    // Owns the wrapped edit.
    std::unique_ptr<QUndoCommand> m_edit;
    // The rules' changes found by the first redo: applied forward on redo and backward on undo.
    TCellChanges m_rules;
    bool m_done = false;
};

} // namespace

TAutoTiling::TAutoTiling(TSurfaceContext& context, QObject* parent)
    : QObject(parent), m_context(context)
{
    // Names and Reset changes may point at another rules file, but follow reloads only when the
    // name differs. Reset also recounts every cell. Cells changes recount only the changed cells
    // grown by reach, and only while marks are shown.
    context.document.listen(this, [this](const TDocumentChange& change) {
        switch (change.kind) {
        case TDocumentChange::Kind::Names:
        case TDocumentChange::Kind::Reset:
            follow(AutoTileRulesFileForLevel(m_context.document.TileBitmapFileName(),
                                             m_context.document.LevelFileName()),
                   false);
            if (change.kind == TDocumentChange::Kind::Reset)
                recountUnmatched(MapCells);
            break;
        case TDocumentChange::Kind::Cells:
            if (m_showUnmatched) {
                const int reach = m_tiler.reach();
                recountUnmatched(change.cells.adjusted(-reach, -reach, reach, reach) & MapCells);
            }
            break;
        default:
            break;
        }
    });
    follow(AutoTileRulesFileForLevel(context.document.TileBitmapFileName(),
                                     context.document.LevelFileName()),
           false);
}

void TAutoTiling::reload()
{
    // force reads the same file again, so changes made to it since the last load take effect.
    follow(m_fileName, true);
}

void TAutoTiling::follow(const QString& fileName, bool force)
{
    if (fileName == m_fileName && !force)
        return;
    m_fileName = fileName;
    // No name, or no such file, gives no rules and no refusal. A file that fails to load gives no
    // rules and keeps its error message as the refusal.
    if (fileName.isEmpty() || !QFileInfo::exists(fileName)) {
        putInForce({}, {});
        return;
    }
    try {
        putInForce(LoadAutoTileRules(fileName), {});
    } catch (const TError& e) {
        // The editor carries on without rules.
        putInForce({}, e.message());
    }
}

// Replaces the rules, the tiler and the refusal together, recounts every mark, and tells
// listeners.
void TAutoTiling::putInForce(const TAutoTileRuleSet& rules, const QString& refusal)
{
    m_rules = rules;
    m_tiler = TAutoTiler(rules, m_fileName);
    m_refusal = refusal;
    recountUnmatched(MapCells);
    Q_EMIT rulesChanged();
}

void TAutoTiling::setRules(const TAutoTileRuleSet& rules)
{
    TAutoTiler tiler(rules, m_fileName); // throws before anything changes
    m_rules = rules;
    m_tiler = std::move(tiler);
    m_refusal.clear();
    recountUnmatched(MapCells);
    Q_EMIT rulesChanged();
}

void TAutoTiling::setTerrainClass(const QString& name)
{
    m_terrainClass = name;
}

// Falls back to the first class when the chosen name is not among the rules, and to null when
// there are no classes.
const TAutoTileClass* TAutoTiling::terrainClass() const
{
    if (const TAutoTileClass* chosen = m_rules.findClass(m_terrainClass))
        return chosen;
    return m_rules.classes.empty() ? nullptr : &m_rules.classes.front();
}

int TAutoTiling::applyRules()
{
    if (!hasRules())
        return 0;
    const QRegion selected = m_context.selection.cells();
    // A selection of many rectangles: each decided from the level as it was.
    const QRegion region = selected.isEmpty() ? QRegion(MapCells) : selected;
    int changed = 0;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
    // before and after cover the bounding rectangle row by row. Cells of bounds outside the region
    // keep their tiles in after, so they count as unchanged.
    const QRect bounds = region.boundingRect() & MapCells;
    before = TCellChanges::tilesIn(m_context.document.Map(), bounds);
    after = before;
    // Every part is decided from the map as it stands, never from another part's result, because
    // only after is written here.
    for (const QRect& rect : region) {
        const QRect part = rect & MapCells;
        std::vector<std::uint8_t> out(std::size_t(part.width()) * std::size_t(part.height()));
        m_tiler.run(m_context.document.Map().data(), part, out.data());
        for (int y = 0; y < part.height(); ++y)
            std::memcpy(
                after.data() +
                    std::size_t(part.top() - bounds.top() + y) * std::size_t(bounds.width()) +
                    std::size_t(part.left() - bounds.left()),
                out.data() + std::size_t(y) * std::size_t(part.width()), std::size_t(part.width()));
    }
    // The return value counts the cells whose tile differs; the command is pushed even when that
    // count is zero.
    for (std::size_t i = 0; i < before.size(); ++i)
        changed += before[i] != after[i];
    m_context.history.push(new TChangeCellsCommand(
        m_context.document, TStep::ApplyRules,
        TCellChanges::compared(bounds, std::move(before), std::move(after))));
    return changed;
}

QUndoCommand* TAutoTiling::withRules(QUndoCommand* command)
{
    // Only while painting with rules, and only for a TEditCommand whose id is -1 (one that never
    // merges with the step before). Every other command passes through unchanged.
    if (!m_whilePainting || !hasRules() || command->id() != -1 ||
        !dynamic_cast<TEditCommand*>(command))
        return command;
    // The wrapper takes ownership of command and keeps a reference to m_tiler, which it reads on
    // its first redo.
    return new TWithRulesCommand(m_context.document, m_tiler, command);
}

void TAutoTiling::setShowUnmatched(bool on)
{
    if (on == m_showUnmatched)
        return;
    m_showUnmatched = on;
    // Turning marks off frees the array, zeroes the count and asks for the whole map to be
    // redrawn.
    if (!on) {
        m_unmatched = {};
        m_unmatchedCount = 0;
        Q_EMIT unmatchedChanged(MapCells);
        return;
    }
    recountUnmatched(MapCells);
}

void TAutoTiling::addUnmatchedMarks(TOverlay& overlay, const QRect& shown,
                                    const TViewport& viewport) const
{
    if (!m_showUnmatched || m_unmatched.empty())
        return;
    const QRect cells = shown & MapCells;
    QRegion marks;
    // Each run of marked cells along a row becomes one rectangle. For example, marks at x 3, 4 and
    // 5 give a single 3-cell rectangle in view pixels.
    for (int y = cells.top(); y <= cells.bottom(); ++y) {
        const std::uint8_t* row = m_unmatched.data() + std::size_t(y) * MapColumns;
        for (int x = cells.left(); x <= cells.right(); ++x) {
            if (!row[x])
                continue;
            int end = x;
            // end stops at cells.right(), so a run is cut at the shown edge.
            while (end < cells.right() && row[end + 1])
                ++end;
            marks += viewport.levelPixelRect(QRect(x, y, end - x + 1, 1));
            x = end;
        }
    }
    if (!marks.isEmpty())
        overlay.fills.push_back({marks, UnmatchedFill});
}

void TAutoTiling::recountUnmatched(const QRect& cells)
{
    // Does nothing while marks are hidden; setShowUnmatched calls it again when they are turned
    // on.
    if (!m_showUnmatched || cells.isEmpty())
        return;
    // One byte for each cell of the whole map, allocated on first use.
    if (m_unmatched.empty())
        m_unmatched.assign(TTileMap::ByteCount, 0);
    const std::size_t width = std::size_t(cells.width());
    std::vector<std::uint8_t> out(width * std::size_t(cells.height()));
    std::vector<std::uint8_t> marks(out.size());
    // The tiles written to out are not used; only marks, one byte for each cell of cells, is
    // copied in.
    m_tiler.run(m_context.document.Map().data(), cells, out.data(), nullptr, marks.data());
    for (int y = 0; y < cells.height(); ++y) {
        std::uint8_t* row = m_unmatched.data() + std::size_t(cells.top() + y) * MapColumns +
                            std::size_t(cells.left());
        const std::uint8_t* from = marks.data() + std::size_t(y) * width;
        for (std::size_t x = 0; x < width; ++x) {
            // The count moves by the difference between each cell's new and old mark, so it stays
            // current without a scan of the whole map.
            m_unmatchedCount += int(from[x]) - int(row[x]);
            row[x] = from[x];
        }
    }
    Q_EMIT unmatchedChanged(cells);
}

// Copies the whole map at the start of the stroke; painted tiles go into this copy, not into the
// document.
TRulesStroke::TRulesStroke(const TAutoTiler& tiler, const TLevelDocument& document)
    : m_tiler(tiler), m_base(document.Map().data(), document.Map().data() + TTileMap::ByteCount)
{
}

// mask holds 1 for each cell within reach (a square) of any listed cell, over their bounding
// rectangle grown by reach and clipped to the map. With cells (4,4) and (9,4) and reach 1, bounds
// are (3,3)-(10,5), and columns 6 and 7 stay 0.
QRect TRulesStroke::reachOf(const std::vector<QPoint>& cells, int reach,
                            std::vector<std::uint8_t>& mask)
{
    QRect bounds;
    for (QPoint cell : cells)
        bounds |= QRect(cell, cell);
    bounds = bounds.adjusted(-reach, -reach, reach, reach) & MapCells;
    mask.assign(std::size_t(bounds.width()) * std::size_t(bounds.height()), 0);
    for (QPoint cell : cells) {
        const QRect square =
            QRect(cell.x() - reach, cell.y() - reach, 2 * reach + 1, 2 * reach + 1) & bounds;
        for (int y = square.top(); y <= square.bottom(); ++y)
            std::memset(mask.data() + std::size_t(y - bounds.top()) * std::size_t(bounds.width()) +
                            std::size_t(square.left() - bounds.left()),
                        1, std::size_t(square.width()));
    }
    return bounds;
}

// Writes tile into the copy at each cell, remembers the cells for finish, and decides only around
// this call's cells.
TRulesStroke::TPieces TRulesStroke::painted(const std::vector<QPoint>& cells, std::uint8_t tile,
                                            const TLevelDocument& document)
{
    for (QPoint cell : cells) {
        m_base[std::size_t(cell.y()) * MapColumns + std::size_t(cell.x())] = tile;
        m_painted.push_back(cell);
    }
    return decide(cells, document);
}

TRulesStroke::TPieces TRulesStroke::finish(const TLevelDocument& document)
{
    // Each cell once.
    std::sort(m_painted.begin(), m_painted.end(),
              [](QPoint a, QPoint b) { return std::pair(a.y(), a.x()) < std::pair(b.y(), b.x()); });
    // std::unique removes only adjacent duplicates, hence the sort by row and then column before
    // it.
    m_painted.erase(std::unique(m_painted.begin(), m_painted.end()), m_painted.end());
    return decide(m_painted, document);
}

TRulesStroke::TPieces TRulesStroke::decide(const std::vector<QPoint>& around,
                                           const TLevelDocument& document) const
{
    TPieces pieces;
    if (around.empty())
        return pieces;
    std::vector<std::uint8_t> mask;
    const QRect bounds = reachOf(around, m_tiler.reach(), mask);
    std::vector<std::uint8_t> out(mask.size());
    // run gets the stroke's copy with every painted tile in place, plus the mask of cells within
    // reach.
    m_tiler.run(m_base.data(), bounds, out.data(), mask.data());
    for (int y = 0; y < bounds.height(); ++y)
        for (int x = 0; x < bounds.width(); ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(bounds.width()) + std::size_t(x);
            const QPoint cell(bounds.left() + x, bounds.top() + y);
            // Cells outside the mask are skipped whatever run wrote there. The others are listed
            // under their new tile only when it differs from the document's tile.
            if (mask[i] && out[i] != document.Cell(cell.x(), cell.y()))
                pieces[out[i]].push_back(cell);
        }
    return pieces;
}
