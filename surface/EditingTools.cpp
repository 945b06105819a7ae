#include "EditingTools.h"

#include "AutoTiling.h"
#include "EditHistory.h"
#include "LevelBlock.h"
#include "LevelDocument.h"
#include "LevelView.h"
#include "ObjectCatalogue.h"
#include "ObjectHitTest.h"
#include "ObjectImage.h"
#include "ObjectIndex.h"
#include "ObjectTools.h"
#include "Overlay.h"
#include "PaintBox.h"
#include "Selection.h"
#include "SelectionTools.h"
#include "SurfaceContext.h"
#include "TileTools.h"
#include "ToolRegistry.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>

TEditingTools::TEditingTools(TSurfaceContext& context, TLevelView& view)
    : m_context(context), m_view(view)
{
    for (const TToolEntry& tool : RegisteredTools())
        m_tools.push_back(tool.create(context, view));
}

TEditingTools::~TEditingTools() = default;

QString TEditingTools::putTileText(int x, int y, int tile)
{
    return QCoreApplication::translate("TEditingTools", "|Put tile     x=%1     y=%2     tyle=%3")
        .arg(x)
        .arg(y)
        .arg(tile);
}

QString TEditingTools::putObjectText(int x, int y, std::int32_t type, std::int32_t param)
{
    return QCoreApplication::translate(
               "TEditingTools", "|Put object     x=%1     y=%2     type=%3    default param=%4")
        .arg(x)
        .arg(y)
        .arg(type)
        .arg(param);
}

QString TEditingTools::deleteObjectText(const TLevelObject& object)
{
    return QCoreApplication::translate("TEditingTools",
                                       "|Delete object     x=%1     y=%2     type=%3   param=%4")
        .arg(object.X)
        .arg(object.Y)
        .arg(object.Type)
        .arg(object.Param);
}

QString TEditingTools::searchTargetText()
{
    return QCoreApplication::translate("TEditingTools", "Search target for delete");
}

TTool& TEditingTools::toolFor(int mode)
{
    const std::vector<TToolEntry>& tools = RegisteredTools();
    for (std::size_t i = 0; i < tools.size(); ++i)
        if (tools[i].traits.mode == mode)
            return *m_tools[i];
    return toolFor(emNone);
}

TTool& TEditingTools::activeTool()
{
    TEditorState& s = m_context.state;
    const int mode = s.Mode;
    if (mode != m_activeMode) {
        if (m_activeMode != -1)
            toolFor(m_activeMode).leave();
        if (isOneShot(mode) && !isOneShot(m_activeMode))
            s.ResumeMode = m_activeMode == -1 ? emNone : TEditMode(m_activeMode);
        // A selection belongs to the tool that made it: another tool ends it, so that nothing
        // the user no longer sees is cut or erased. A one-shot tool (a paste, the eyedropper)
        // hands back to the tool before it, which keeps its selection.
        if (!isOneShot(mode)) {
            if (m_selectingMode != -1 && mode != m_selectingMode)
                m_context.selection.clear();
            m_selectingMode = mode;
        }
        m_activeMode = mode;
        m_lastPosition.reset();
        if (onToolChanged)
            onToolChanged(mode);
    }
    return toolFor(mode);
}

void TEditingTools::finishEdits()
{
    for (const std::unique_ptr<TTool>& tool : m_tools)
        tool->finishEdit();
}

void TEditingTools::startPaste(std::shared_ptr<const TLevelBlock> block)
{
    tool<TPasteTool>().setBlock(std::move(block));
    chooseTool(emPaste);
}

void TEditingTools::refreshOverlay()
{
    TSurfaceContext& c = m_context;
    TOverlay overlay;
    overlay.fills = m_standingFills;
    overlay.frames = m_standingFrames;
    const TViewport viewport = c.viewport();
    for (const QRect& cells : c.selection.cells())
        overlay.selectedCells += viewport.levelPixelRect(cells);
    if (!overlay.selectedCells.isEmpty())
        overlay.fills.push_back({overlay.selectedCells, SelectionFill});
    for (int index : c.selection.objects())
        overlay.frames.push_back(
            {c.objects.drawnRect(c.document.ObjectAt(index)), TFrameStyle::Objects});
    overlay.marks = m_marks;
    if (c.autoTiling)
        c.autoTiling->addUnmatchedMarks(overlay, m_view.shownCells().toAlignedRect(), viewport);
    activeTool().addOverlay(overlay);
    // What follows the pointer belongs to where the pointer was over the level: after a scroll
    // it shows again once the pointer moves.
    if (m_pointerView != viewport || m_pointerOutside || (m_offMap && !m_pressed))
        overlay = overlay.withoutPointerParts();
    m_view.setOverlay(overlay);
}

void TEditingTools::setStandingOverlay(std::vector<TOverlayFill> fills,
                                       std::vector<TOverlayFrame> frames)
{
    m_standingFills = std::move(fills);
    m_standingFrames = std::move(frames);
    refreshOverlay();
    m_view.flush();
}

void TEditingTools::finishEvent()
{
    // The flush below draws what this marks: no later one is asked for.
    const TLevelView::TFlushFollows flushFollows(m_view);
    activeTool();
    if (m_context.state.TileChoices != m_toldChoices) {
        m_toldChoices = m_context.state.TileChoices;
        if (onCurrentTileChosen)
            onCurrentTileChosen(m_context.state.CurrentTile);
    }
    refreshOverlay();
    updateCursor();
    m_view.flush();
}

void TEditingTools::setPanCursor(std::optional<Qt::CursorShape> shape)
{
    m_panCursor = shape;
    updateCursor();
}

void TEditingTools::updateCursor()
{
    PaintBox* box = m_context.controls.paintBox;
    if (!box)
        return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (m_panCursor)
        shape = *m_panCursor;
    else if (const TToolTraits* traits = ToolTraitsOf(m_context.state.Mode); traits && !m_offMap)
        shape = traits->cursor;
    if (box->cursor().shape() != shape)
        box->setCursor(shape);
}

void TEditingTools::chooseTool(TEditMode mode)
{
    m_context.state.Mode = mode;
    activeTool();
    // The new tool's status text and outline, where the pointer is.
    const PaintBox* box = m_context.controls.paintBox;
    if (m_pointer && box && box->underMouse())
        track(*m_pointer);
    else
        finishEvent();
}

void TEditingTools::pointerLeft()
{
    // A drag goes on outside the view, and its outline with it.
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    m_pointerOutside = true;
    m_lastPosition.reset();
    refreshOverlay();
    m_view.flush();
}

void TEditingTools::viewMoved()
{
    if (!m_pointer || m_pointerOutside)
        return;
    // The tool hears of a new level point; one that stayed (zoomed around the pointer) keeps
    // its outline, which a whole redraw took away.
    track(*m_pointer);
    finishEvent();
}

void TEditingTools::escape()
{
    TEditorState& s = m_context.state;
    if (s.Mode == emPaste) {
        chooseTool(s.ResumeMode);
        // The paste's text goes; the tool handed back tells its own.
        showStatus(activeTool());
    } else
        dropTool();
}

bool TEditingTools::keyPress(int key, Qt::KeyboardModifiers modifiers)
{
    const bool taken = activeTool().keyPress(key, modifiers);
    finishEvent();
    return taken;
}

void TEditingTools::dropTool()
{
    m_context.state.Mode = emIdle;
    activeTool();
    if (m_context.setHint)
        m_context.setHint(QString());
    refreshOverlay();
    updateCursor();
    m_view.paint();
}

bool TEditingTools::pointerOnMap() const
{
    // The cell a pointer left of or above the view lies in counts as the view's does.
    const QPoint cell = m_context.viewport().levelCell(m_context.state.Pointer);
    return cell.x() >= 0 && cell.x() < MapColumns && cell.y() >= 0 && cell.y() < MapRows;
}

void TEditingTools::trackTo(const TPointerEvent& event)
{
    // The platform tells of a movement before a press or release elsewhere; an event made by
    // other means is tracked to its place here.
    if (m_pointer != event.position)
        track(event.position);
}

void TEditingTools::press(const TPointerEvent& event)
{
    // What the event changes is drawn at its end: no later redraw is asked for.
    const TLevelView::TFlushFollows flushFollows(m_view);
    trackTo(event);
    TEditorState& s = m_context.state;
    if (event.button == Qt::LeftButton) {
        s.Dragging = true;
        // Beyond the map a press begins nothing.
        if (!pointerOnMap()) {
            m_pressed = nullptr;
            return;
        }
        m_pressed = &activeTool();
        m_pressed->press(event);
        showStatus(*m_pressed);
        finishEvent();
    } else if (event.button == Qt::RightButton) {
        dropTool();
    }
}

void TEditingTools::release(const TPointerEvent&)
{
    const TLevelView::TFlushFollows flushFollows(m_view);
    m_context.state.Dragging = false;
    if (TTool* pressed = std::exchange(m_pressed, nullptr)) {
        pressed->release();
        // A tool that gave way meanwhile tells nothing more.
        if (pressed == &activeTool())
            showStatus(*pressed);
    }
    finishEvent();
}

void TEditingTools::move(const TPointerEvent& event)
{
    track(event.position);
}

void TEditingTools::track(QPoint pointer)
{
    const TLevelView::TFlushFollows flushFollows(m_view);
    TSurfaceContext& c = m_context;
    TEditorState& s = c.state;
    TTool& tool = activeTool();
    m_pointer = pointer;
    m_pointerOutside = false;
    const TViewport viewport = c.viewport();
    s.Pointer = pointer;
    const QPoint fromCorner = viewport.fromCorner(pointer);
    s.PreviewX = fromCorner.x();
    s.PreviewY = fromCorner.y();
    const QPoint cell = viewport.viewCell(pointer);
    s.CursorCellX = cell.x();
    s.CursorCellY = cell.y();
    const QPoint position = tool.track(pointer);
    m_pointerView = viewport;
    // Beyond the map the tool hears nothing and tells nothing, unless a press of its own is
    // held (a drag goes on, and does what it does within the map).
    const bool wasOffMap = std::exchange(m_offMap, !pointerOnMap());
    if (m_offMap && !m_pressed) {
        m_lastPosition.reset();
        if (!wasOffMap) {
            if (m_context.setHint)
                m_context.setHint(QString());
            finishEvent();
        }
        return;
    }
    if (m_lastPosition == position)
        return;
    m_lastPosition = position;
    tool.moved();
    // The tool's state is complete before anything is drawn, so the status text follows even
    // when the redraw fails.
    showStatus(tool);
    finishEvent();
}

void TEditingTools::refreshStatus()
{
    if (m_lastPosition && !m_offMap)
        showStatus(activeTool());
}

void TEditingTools::showStatus(const TTool& tool)
{
    const QString text = m_offMap ? QString() : tool.statusText();
    if (m_context.setHint)
        m_context.setHint(text);
}

void TEditingTools::click(const TPointerEvent&)
{
    const TLevelView::TFlushFollows flushFollows(m_view);
    if (!pointerOnMap())
        return;
    TTool& tool = activeTool();
    tool.click();
    // A tool that hands back at its click (the eyedropper, a paste): the next one tells its text.
    if (TTool& next = activeTool(); &next != &tool)
        showStatus(next);
    finishEvent();
}

void TEditingTools::doubleClick(const TPointerEvent& event)
{
    trackTo(event);
    TSurfaceContext& c = m_context;
    TEditorState& s = c.state;
    // In put-object mode the point is the snapped one. Of overlapping objects the one drawn on
    // top is the one the user sees and means.
    const QPoint point = s.Mode == emPutObject ? c.previewLevel() : c.pointerHitLevel();
    const int i = pointerOnMap() ? FindTopmostObjectAt(c.objects, point) : -1;
    if (i != -1) {
        s.PropertiesIndex = i;
        finishEdits();
        if (showObjectProperties)
            showObjectProperties();
    }
    s.Mode = emIdle;
    finishEvent();
}

int TEditingTools::findObjectAt(int x, int y)
{
    return ::FindObjectAt(m_context.objects, QPoint(x, y));
}

void TEditingTools::chooseObject()
{
    TSurfaceContext& c = m_context;
    QComboBox* box = c.controls.objectBox;
    const int item = box->currentIndex();
    // Only an item of the catalogue as it stands stands for an entry.
    if (item < 0 || !objectBoxIsCurrent())
        return;
    const int index = box->itemData(item).toInt();
    if (index < 0 || index >= c.catalogue.Count())
        return;
    const TObjectInfo& info = c.catalogue.ObjectAt(index);
    TEditorState& s = c.state;
    s.ObjectType = info.Type;
    s.ObjectWidth = info.Width;
    s.ObjectHeight = info.Height;
    s.ObjectParam = info.DefaultParam;
    s.Mode = emPutObject;
    forgetPointer();
}

void TEditingTools::addObject()
{
    if (showObjectDescription)
        showObjectDescription();
    refillObjectBox();
    m_view.markStale(); // a description changed shows on every object of its type
    m_context.state.Mode = emIdle;
}

void TEditingTools::refillObjectBox()
{
    QComboBox* box = m_context.controls.objectBox;
    const QSignalBlocker blocker(box);
    box->clear();
    for (int i = 0; i < m_context.catalogue.Count(); ++i) {
        const TObjectInfo& info = m_context.catalogue.ObjectAt(i);
        box->addItem(QString::fromLocal8Bit(FieldText(info.Name, sizeof info.Name)), i);
    }
    box->setCurrentIndex(-1);
    m_boxStale = false;
}

void TEditingTools::setVerticalAlignment(TVerticalAlign alignment)
{
    m_context.state.VerticalAlign = alignment;
    mirrorViewSettings(m_context.controls, m_context.state);
}

void TEditingTools::setHorizontalAlignment(THorizontalAlign alignment)
{
    m_context.state.HorizontalAlign = alignment;
    mirrorViewSettings(m_context.controls, m_context.state);
}
