#include "LevelEditor.h"

#include "Error.h"
#include "LevelDocument.h"
#include "ObjectCatalogue.h"
#include "PaintBox.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <cstdlib>

namespace {

constexpr int CellsPerNotch = 3;
constexpr int NotchDelta = 120; // QWheelEvent's angle delta of one wheel notch

} // namespace

TLevelEditor::TLevelEditor(TLevelDocument& document, const TEditorControls& controls,
                           HintSetter setHint, QObject* parent, int drawingHelpers)
    : QObject(parent), m_objectImage(1, 1, QImage::Format_RGB32),
      m_images(document.catalogue(), m_tiles), m_index(document, m_images), m_history(document),
      m_selection(document), m_context{document,  document.catalogue(),
                                       m_tiles,   m_images,
                                       m_index,   m_cellColours,
                                       m_state,   m_objectImage,
                                       m_history, m_selection,
                                       controls,  std::move(setHint)},
      m_view(m_context, drawingHelpers), m_palette(m_context), m_tools(m_context, m_view),
      m_commands(m_context, m_tools), m_autoTiling(m_context)
{
    m_context.autoTiling = &m_autoTiling;
    m_history.wrapEdit = [this](QUndoCommand* command) { return m_autoTiling.withRules(command); };
    m_objectImage.fill(Qt::white);
    m_palette.chooseTool = [this](TEditMode mode) {
        m_tools.forgetPointer();
        m_tools.chooseTool(mode);
    };
    if (controls.paintBox) {
        controls.paintBox->installEventFilter(this);
        controls.paintBox->setFocusPolicy(Qt::StrongFocus);
        controls.paintBox->setFocus();
        // The keys that reach the tools come to the view's window unless a control takes them.
        controls.paintBox->window()->installEventFilter(this);
    }
    if (controls.itemBox)
        controls.itemBox->installEventFilter(this);
    if (controls.objectBox)
        controls.objectBox->installEventFilter(this);
    if (controls.itemScrollBar)
        controls.itemScrollBar->setPageStep(TTilePalette::SlotCount);
    mirrorViewSettings(controls, m_state);

    // A stroke whose button is still held becomes a step before the history moves.
    m_history.beforeChange = [this] { m_tools.finishEdits(); };
    m_history.afterChange = [this] { afterUndoOrRedo(); };
    m_tiles.setMetrics(document.tileMetrics());
    document.listen(this, [this](const TDocumentChange& change) {
        using Kind = TDocumentChange::Kind;
        switch (change.kind) {
        case Kind::Modified:
        case Kind::CatalogueModified:
            return;
        case Kind::TileMetrics:
        case Kind::Reset:
            m_tiles.setMetrics(m_context.document.tileMetrics());
            break;
        case Kind::Catalogue:
            m_images.forget();
            m_tools.catalogueChanged();
            break;
        default:
            break;
        }
        // What lies under the pointer may have changed: the next movement reaches the tool.
        m_tools.forgetPointer();
        // The colours follow the cells; the tiles' colours are made again at the next whole
        // redraw after the tiles changed.
        if (change.kind == Kind::Cells && m_cellColours.isValid()) {
            m_cellColours.cellsChanged(m_context.document, change.cells);
            Q_EMIT cellColoursChanged(change.cells);
        } else if (change.kind == Kind::Reset) {
            m_cellColours.levelReset(m_context.document);
            Q_EMIT cellColoursReset();
        }
    });
    m_view.onColoursRedrawn = [this] { Q_EMIT cellColoursReset(); };
    // The tool hears of the level point now under the pointer, and the window of the new place.
    m_view.onMoved = [this] {
        m_tools.viewMoved();
        Q_EMIT viewMoved();
        if (m_state.Zoom != std::exchange(m_shownZoom, m_state.Zoom))
            Q_EMIT zoomChanged(m_state.Zoom);
    };
    // Changes made outside a handler of the surface are shown once the loop is idle.
    m_view.onStale = [this] {
        QMetaObject::invokeMethod(
            this, [this] { m_view.flush(); }, Qt::QueuedConnection);
    };
    // The selection changes as objects come and go, perhaps many at once: its frames follow
    // once the loop is idle.
    connect(&m_selection, &TSelection::changed, this, [this] {
        if (std::exchange(m_overlayQueued, true))
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_overlayQueued = false;
                m_tools.refreshOverlay();
                m_view.flush();
            },
            Qt::QueuedConnection);
    });
}

void TLevelEditor::setShowObjectProperties(std::function<void()> show)
{
    m_tools.showObjectProperties = std::move(show);
}

void TLevelEditor::setShowObjectDescription(std::function<void()> show)
{
    m_tools.showObjectDescription = std::move(show);
}

void TLevelEditor::setPictureFailureHandler(std::function<void(const TError&)> report)
{
    m_reportPictureFailure = std::move(report);
    if (!m_reportPictureFailure) {
        m_images.setFailureHandler({});
        return;
    }
    // Told after the redraw: a message box inside a paint would run a loop in the middle of it.
    m_images.setFailureHandler([this](const TError& error) {
        if (m_pictureFailures.isEmpty())
            QMetaObject::invokeMethod(this, &TLevelEditor::reportPictureFailures,
                                      Qt::QueuedConnection);
        m_pictureFailures << error.message();
    });
}

void TLevelEditor::reportPictureFailures()
{
    const QStringList failures = std::exchange(m_pictureFailures, {});
    for (const QString& failure : failures)
        if (m_reportPictureFailure)
            m_reportPictureFailure(TError(failure));
}

void TLevelEditor::afterUndoOrRedo()
{
    // An options step may have brought back another catalogue and tile bitmap.
    if (!m_tools.objectBoxIsCurrent())
        m_tools.refillObjectBox();
    m_palette.paint();
    m_tools.refreshOverlay();
    m_view.flush();
}

QString TLevelEditor::zoomText(TZoom zoom)
{
    return tr("Zoom %1").arg(zoom.text());
}

void TLevelEditor::setZoom(TZoom zoom)
{
    const QSize size = m_context.controls.paintBox->surface().size();
    m_view.zoomAround(zoom, QPoint(size.width() / 2, size.height() / 2));
}

void TLevelEditor::restoreZoom(TZoom zoom)
{
    m_state.Zoom = zoom;
    m_shownZoom = zoom;
    m_view.markStale();
}

void TLevelEditor::zoomIn()
{
    setZoom(m_state.Zoom.zoomedIn());
}

void TLevelEditor::zoomOut()
{
    setZoom(m_state.Zoom.zoomedOut());
}

void TLevelEditor::zoomNormal()
{
    setZoom(TZoom());
}

void TLevelEditor::zoomToLevel()
{
    // A stored extent of no cells stands for the whole map.
    const TLevelHeader& header = m_context.document.Header();
    const auto cells = [](std::int32_t stored) {
        return stored > 0 && stored <= MapColumns ? int(stored) : MapColumns;
    };
    m_view.showAt(m_view.zoomFitting(QSize(cells(header.Width), cells(header.Height))), 0, 0);
}

void TLevelEditor::centreOnCell(QPoint cell)
{
    const TViewport viewport = m_context.viewport();
    const QPoint corner = viewport.levelPixelOfCell(cell);
    m_view.centreOn(corner + QPoint(viewport.tileWidth() / 2, viewport.tileHeight() / 2));
}

void TLevelEditor::deleteObject()
{
    // Cells selected in the tool that selects them go as Erase Selection takes them; the selection
    // shows, so nothing unseen is erased.
    if (m_state.Mode == emRectangleSelect && !m_selection.cells().isEmpty()) {
        m_commands.eraseSelection();
        return;
    }
    if (!m_commands.deleteSelectedObjects())
        m_tools.chooseTool(emDeleteObject);
}

void TLevelEditor::resetForNewLevel()
{
    m_tools.finishEdits();
    m_state.Mode = emNone;
    m_state.ScrollX = 0;
    m_state.ScrollY = 0;
    m_state.CurrentTile = 0;
    m_state.ObjectType = 0;
    m_state.ObjectParam = 0;
    m_state.PaletteFirst = 0;
    m_state.Dragging = false;
    m_context.controls.objectBox->clear();
    m_history.clear();
    m_tools.refreshOverlay();
    // The tiles it shows stay until its next redraw, but the mark follows the current tile.
    if (m_context.controls.itemBox)
        m_palette.paint();
}

void TLevelEditor::connectControls()
{
    const TEditorControls& k = m_context.controls;
    connect(k.paintBox, &PaintBox::paint, this, [this] { m_view.paint(); });
    connect(k.paintBox, &PaintBox::mouseDown, this, &TLevelEditor::pointerPressed);
    connect(k.paintBox, &PaintBox::mouseUp, this, &TLevelEditor::pointerReleased);
    connect(k.paintBox, &PaintBox::mouseMove, this, &TLevelEditor::pointerMoved);
    connect(k.paintBox, &PaintBox::click, this, &TLevelEditor::pointerClicked);
    connect(k.paintBox, &PaintBox::dblClick, this, &TLevelEditor::pointerDoubleClicked);
    connect(k.paintBox, &PaintBox::pointerLeft, this, [this] { m_tools.pointerLeft(); });
    connect(k.bottomScrollBar, &QScrollBar::valueChanged, this, [this] { m_view.paint(); });
    connect(k.rightScrollBar, &QScrollBar::valueChanged, this, [this] { m_view.paint(); });
    connect(k.itemBox, &PaintBox::paint, this, [this] { m_palette.paint(); });
    connect(k.itemBox, &PaintBox::mouseMove, this,
            [this](const TPointerEvent& event) { m_palette.pointAt(event.position.x()); });
    connect(k.itemBox, &PaintBox::click, this, [this] { m_palette.chooseTile(); });
    connect(k.itemScrollBar, &QScrollBar::valueChanged, this, [this] { m_palette.paint(); });
    // Only a choice the user makes counts as a change.
    connect(k.objectBox, &QComboBox::activated, this, [this] { m_tools.chooseObject(); });
    // The handlers set the settings; the items only mirror them.
    const auto bind = [this](QAction* item, auto handler) {
        if (item)
            connect(item, &QAction::triggered, this, handler);
    };
    bind(k.viewLevelObject, [this] { m_view.toggleObjects(); });
    bind(k.viewGrid, [this] { m_view.toggleGrid(); });
    bind(k.vNone, [this] { m_tools.setVerticalAlignment(TVerticalAlign::None); });
    bind(k.vTop, [this] { m_tools.setVerticalAlignment(TVerticalAlign::Top); });
    bind(k.vBottom, [this] { m_tools.setVerticalAlignment(TVerticalAlign::Bottom); });
    bind(k.hNone, [this] { m_tools.setHorizontalAlignment(THorizontalAlign::None); });
    bind(k.hLeft, [this] { m_tools.setHorizontalAlignment(THorizontalAlign::Left); });
    bind(k.hRight, [this] { m_tools.setHorizontalAlignment(THorizontalAlign::Right); });
}

namespace {

// The keys a drop-down list of names moves in its list with. Letters are not among them: a
// letter that is a tool key chooses the tool wherever the focus is, and the others still reach
// the list's type-ahead, since no shortcut takes them.
bool isListKey(const QKeyEvent& key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        return true;
    default:
        return false;
    }
}

} // namespace

bool TLevelEditor::eventFilter(QObject* watched, QEvent* event)
{
    const TEditorControls& k = m_context.controls;
    switch (event->type()) {
    case QEvent::KeyRelease:
        if (k.paintBox && watched == k.paintBox->window()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Space && !key->isAutoRepeat()) {
                setSpaceHeld(false);
                return true;
            }
        }
        return false;
    case QEvent::WindowDeactivate:
    case QEvent::FocusOut:
        // A release that goes to another window never comes.
        if (k.paintBox && watched == k.paintBox->window())
            setSpaceHeld(false);
        return false;
    case QEvent::ShortcutOverride:
        // The object box keeps the keys that move in its list while it has the focus.
        if (watched == k.objectBox && isListKey(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress:
        if (k.paintBox && watched == k.paintBox->window())
            return keyPressed(*static_cast<QKeyEvent*>(event));
        return false;
    case QEvent::Wheel:
        if (watched == k.itemBox && k.itemScrollBar) {
            // Over the palette the wheel scrolls it as over its scroll bar.
            QCoreApplication::sendEvent(k.itemScrollBar, event);
            return true;
        }
        if (watched == k.paintBox)
            break;
        return false;
    default:
        return false;
    }
    const auto* wheelEvent = static_cast<QWheelEvent*>(event);
    const QPoint delta = wheelEvent->angleDelta();
    if (wheelEvent->modifiers() & Qt::ControlModifier)
        wheelZoom(delta.y() != 0 ? delta.y() : delta.x(), wheelEvent->position().toPoint());
    else if (wheelEvent->modifiers() & Qt::ShiftModifier)
        wheel(delta.y() != 0 ? delta.y() : delta.x(), true); // some systems turn Shift+wheel to x
    else if (delta.y() != 0)
        wheel(delta.y(), false);
    else
        wheel(delta.x(), true); // a tilting wheel
    return true;
}

bool TLevelEditor::keyPressed(const QKeyEvent& key)
{
    if (key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier) {
        m_tools.escape();
        return true;
    }
    if (key.key() == Qt::Key_Space) {
        if (!key.isAutoRepeat())
            setSpaceHeld(true);
        return true;
    }
    switch (key.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return m_tools.keyPress(key.key(), key.modifiers());
    default:
        return false;
    }
}

void TLevelEditor::wheel(int delta, bool horizontal)
{
    // Fine-grained wheels send fractions of a notch; whole notches are taken as they add up.
    int& remainder = horizontal ? m_wheelRemainderX : m_wheelRemainderY;
    remainder += delta;
    const int notches = remainder / NotchDelta;
    remainder -= notches * NotchDelta;
    if (notches == 0)
        return;
    // Turning the wheel away from the user (positive delta) scrolls toward the top or left, as
    // far on the screen at every zoom as three cells are at zoom 1.
    const TTileMetrics m = m_tiles.metrics();
    const int step = notches * CellsPerNotch * (horizontal ? m.TileWidth : m.TileHeight);
    m_view.scrollBy(horizontal ? QPoint(-step, 0) : QPoint(0, -step));
}

void TLevelEditor::wheelZoom(int delta, QPoint at)
{
    m_zoomRemainder += delta;
    const int notches = m_zoomRemainder / NotchDelta;
    m_zoomRemainder -= notches * NotchDelta;
    TZoom zoom = m_state.Zoom;
    for (int i = 0; i < std::abs(notches); ++i)
        zoom = notches > 0 ? zoom.zoomedIn() : zoom.zoomedOut();
    if (zoom == m_state.Zoom)
        return;
    m_tools.setPointer(at);
    m_view.zoomAround(zoom, at);
}

void TLevelEditor::setSpaceHeld(bool held)
{
    if (m_spaceHeld == held)
        return;
    m_spaceHeld = held;
    // The hand tells that a press drags the view; a drag going on keeps its closed hand.
    if (m_dragButton == Qt::NoButton)
        m_tools.setPanCursor(held ? std::optional(Qt::OpenHandCursor) : std::nullopt);
}

bool TLevelEditor::pressDragsView(const TPointerEvent& event) const
{
    if (m_dragButton != Qt::NoButton)
        return true;
    return (event.button == Qt::MiddleButton || (event.button == Qt::LeftButton && m_spaceHeld)) &&
           (event.buttons & ~event.button) == Qt::NoButton;
}

void TLevelEditor::pointerPressed(const TPointerEvent& event)
{
    const bool drags = pressDragsView(event);
    if (event.button == Qt::LeftButton)
        m_leftPressDragged = drags;
    if (!drags) {
        m_tools.press(event);
        return;
    }
    if (m_dragButton != Qt::NoButton)
        return; // other buttons wait for the drag to end
    m_dragButton = event.button;
    m_dragFrom = event.position;
    m_tools.setPanCursor(Qt::ClosedHandCursor);
}

void TLevelEditor::pointerDoubleClicked(const TPointerEvent& event)
{
    // Its press comes next, and drags the view instead.
    if (!pressDragsView(event))
        m_tools.doubleClick(event);
}

void TLevelEditor::pointerMoved(const TPointerEvent& event)
{
    if (m_dragButton == Qt::NoButton) {
        m_tools.move(event);
        return;
    }
    // The level point under the pointer stays there.
    m_tools.setPointer(event.position);
    m_view.panBy(m_dragFrom - event.position);
    m_dragFrom = event.position;
}

void TLevelEditor::pointerClicked(const TPointerEvent& event)
{
    // The click of a press that went to dragging, or came while a drag went on, is none.
    if (m_dragButton == Qt::NoButton && !m_leftPressDragged)
        m_tools.click(event);
}

void TLevelEditor::pointerReleased(const TPointerEvent& event)
{
    if (m_dragButton == Qt::NoButton || event.button != m_dragButton) {
        m_tools.release(event);
        return;
    }
    m_dragButton = Qt::NoButton;
    m_tools.setPanCursor(m_spaceHeld ? std::optional(Qt::OpenHandCursor) : std::nullopt);
}
