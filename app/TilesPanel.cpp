/*
 * Shows the tile set's tiles as a grid in a scroll area, zoomable from 1 to 4 times. The grid
 * widget's painting, mouse and wheel events all pass through eventFilter. A press and drag marks a
 * rectangle of cells. On release, that rectangle becomes the editor's stamp and current tile, and
 * the put-tile tool is chosen. Changes to the document's metrics, names or a reset resize the
 * grid.
 */
#include "TilesPanel.h"

#include "EditingTools.h"
#include "LevelDocument.h"
#include "LevelEditor.h"
#include "Overlay.h"
#include "Stamp.h"
#include "TilePalette.h"
#include "TileSet.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

namespace {
// The grid always shows this many tiles, whatever the bitmap holds; the last row may be partial.
constexpr int TileCount = 256;
}

TTilesPanel::TTilesPanel(TLevelEditor& editor, std::function<void(const QString&)> setHint,
                         QWidget* parent)
    : QScrollArea(parent), m_editor(editor), m_setHint(std::move(setHint))
{
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("TilesGrid"));
    grid->setMouseTracking(true);
    grid->installEventFilter(this);
    setWidget(grid);
    setWidgetResizable(false);
    editor.document().listen(this, [this](const TDocumentChange& change) {
        using Kind = TDocumentChange::Kind;
        // The rebuild is deferred through a zero timer, so it runs after the tile set has taken
        // the new bitmap.
        if (change.kind == Kind::TileMetrics || change.kind == Kind::Names ||
            change.kind == Kind::Reset)
            // The bitmap is read after the report that names it.
            QTimer::singleShot(0, this, &TTilesPanel::rebuild);
    });
    rebuild();
}

int TTilesPanel::columns() const
{
    // At least one column, so that the divisions by columns() never divide by zero when
    // TilesPerRow is 0.
    return std::max(m_editor.tileSet().metrics().TilesPerRow, 1);
}

void TTilesPanel::rebuild()
{
    const TTileMetrics& m = m_editor.tileSet().metrics();
    // Rows are rounded up. For example, 256 tiles in 10 columns give (256+9)/10 = 26 rows.
    const int rows = (TileCount + columns() - 1) / columns();
    widget()->resize(columns() * m.TileWidth * m_zoom, rows * m.TileHeight * m_zoom);
    widget()->update();
}

void TTilesPanel::setZoom(int zoom)
{
    m_zoom = std::clamp(zoom, 1, 4);
    rebuild();
}

QRect TTilesPanel::tileRect(int n) const
{
    const TTileMetrics& m = m_editor.tileSet().metrics();
    const int w = m.TileWidth * m_zoom;
    const int h = m.TileHeight * m_zoom;
    // For example, with 16 columns, 16x16 tiles and zoom 2, tile 37 lands in column 5, row 2,
    // giving (160, 64, 32, 32).
    return QRect((n % columns()) * w, (n / columns()) * h, w, h);
}

std::optional<int> TTilesPanel::tileAt(QPoint point) const
{
    const TTileMetrics& m = m_editor.tileSet().metrics();
    // Integer division truncates toward zero, so without this check a point at -5 would fall into
    // column 0.
    if (point.x() < 0 || point.y() < 0)
        return std::nullopt;
    const int column = point.x() / (m.TileWidth * m_zoom);
    const int row = point.y() / (m.TileHeight * m_zoom);
    const int n = row * columns() + column;
    // This rejects points right of the last column and cells past tile 255 in a partial last row.
    if (column >= columns() || n >= TileCount)
        return std::nullopt;
    return n;
}

void TTilesPanel::paintGrid()
{
    const TTileSet& tiles = m_editor.tileSet();
    QPainter p(widget());
    p.fillRect(widget()->rect(), Qt::black);
    for (int n = 0; n < TileCount; ++n) {
        const QRect target = tileRect(n);
        // Stretched without smoothing: tiles are pixel art.
        if (!tiles.TileBitmap.isNull())
            p.drawImage(target, tiles.TileBitmap, tiles.TileSourceRect(n));
    }
    const TEditorState& state = m_editor.state();
    QRect frame;
    // During a drag the frame follows the dragged rectangle. Otherwise it shows the current stamp,
    // or the single current tile as a 1x1 cell.
    if (m_pressed && m_dragTo) {
        frame = TStamp::cut(*m_pressed, *m_dragTo, columns()).source;
    } else {
        const TStamp stamp = state.currentStamp();
        frame = stamp.isSingle()
                    ? QRect(state.CurrentTile % columns(), state.CurrentTile / columns(), 1, 1)
                    : stamp.source;
    }
    // The frame is in cell units; its top-left cell's pixel rectangle is scaled by the frame's
    // width and height in cells.
    const QRect first = tileRect(frame.top() * columns() + frame.left());
    drawContrastFrame(p,
                      QRect(first.topLeft(),
                            QSize(first.width() * frame.width(), first.height() * frame.height())),
                      Qt::white);
}

void TTilesPanel::choose(QPoint from, QPoint to)
{
    TEditorState& state = m_editor.state();
    state.Stamp = TStamp::cut(from, to, columns());
    // The current tile becomes the stamp's first tile.
    state.CurrentTile = state.Stamp.tiles.front();
    ++state.TileChoices;
    state.Dragging = false;
    m_editor.palette().followCurrentTile();
    m_editor.tools().chooseTool(emPutTile);
    widget()->update();
}

bool TTilesPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != widget())
        return QScrollArea::eventFilter(watched, event);
    const auto gridCell = [this](QPoint point) {
        const std::optional<int> n = tileAt(point);
        return n ? std::optional<QPoint>(QPoint(*n % columns(), *n / columns())) : std::nullopt;
    };
    switch (event->type()) {
    // The grid is drawn entirely here, so the widget's own painting is skipped.
    case QEvent::Paint:
        paintGrid();
        return true;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            m_pressed = m_dragTo = gridCell(mouse->position().toPoint());
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const std::optional<int> n = tileAt(mouse->position().toPoint());
        if (n && m_setHint)
            m_setHint(QStringLiteral("Tile %1").arg(*n));
        if (m_pressed) {
            // A move outside the tiles keeps the last cell inside them as the drag's end.
            if (const auto cell = gridCell(mouse->position().toPoint()))
                m_dragTo = cell;
            widget()->update();
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_pressed) {
            // m_pressed is cleared before choose, so a later move no longer counts as a drag.
            const QPoint from = *std::exchange(m_pressed, std::nullopt);
            // A press with no movement chooses the single tile under it, since from and to are the
            // same cell.
            const QPoint to = m_dragTo.value_or(from);
            m_dragTo.reset();
            choose(from, to);
        }
        return true;
    }
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<int> n = tileAt(help->pos()))
            QToolTip::showText(help->globalPos(), QStringLiteral("Tile %1").arg(*n), widget(),
                               tileRect(*n));
        else
            QToolTip::hideText();
        return true;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Ctrl+wheel changes the zoom by one step per event. Without Ctrl, the event is passed on
        // unhandled.
        if (wheel->modifiers() & Qt::ControlModifier) {
            setZoom(m_zoom + (wheel->angleDelta().y() > 0 ? 1 : -1));
            return true;
        }
        return false;
    }
    default:
        return QScrollArea::eventFilter(watched, event);
    }
}
