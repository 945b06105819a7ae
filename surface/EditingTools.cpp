#include "EditingTools.h"

#include "BrushTool.h"
#include "EditHistory.h"
#include "LevelDocument.h"
#include "LevelView.h"
#include "ObjectCatalogue.h"
#include "ObjectHitTest.h"
#include "ObjectTools.h"
#include "SurfaceContext.h"

#include <QComboBox>

TEditingTools::TEditingTools(TSurfaceContext& context, TLevelView& view)
    : m_context(context), m_view(view), m_none(std::make_unique<TNoTool>(context, view)),
      m_brush(std::make_unique<TBrushTool>(context, view)),
      m_putObject(std::make_unique<TPutObjectTool>(context, view)),
      m_deleteObject(std::make_unique<TDeleteObjectTool>(context, view))
{
}

TEditingTools::~TEditingTools() = default;

QString TEditingTools::putTileText(int x, int y, int tile)
{
    return QString::asprintf("|Put tile     x=%d     y=%d     tyle=%d", x, y, tile);
}

QString TEditingTools::putObjectText(int x, int y, std::int32_t type, std::int32_t param)
{
    return QString::asprintf("|Put object     x=%d     y=%d     type=%d    default param=%d", x, y,
                             type, param);
}

QString TEditingTools::deleteObjectText(const TLevelObject& object)
{
    return QString::asprintf("|Delete object     x=%d     y=%d     type=%d   param=%d", object.X,
                             object.Y, object.Type, object.Param);
}

QString TEditingTools::searchTargetText()
{
    return QStringLiteral("Search target for delete");
}

TTool& TEditingTools::toolFor(int mode)
{
    switch (mode) {
    case emPutTile:
        return *m_brush;
    case emPutObject:
        return *m_putObject;
    case emDeleteObject:
        return *m_deleteObject;
    default:
        return *m_none;
    }
}

TTool& TEditingTools::activeTool()
{
    const int mode = m_context.state.Mode;
    if (mode != m_activeMode) {
        if (m_activeMode != -1)
            toolFor(m_activeMode).leave();
        m_activeMode = mode;
        m_lastPosition.reset();
    }
    return toolFor(mode);
}

void TEditingTools::finishEdits()
{
    m_brush->endStroke();
}

void TEditingTools::PaintBoxMouseDown(Qt::MouseButton button)
{
    TEditorState& s = m_context.state;
    if (button == Qt::LeftButton) {
        s.Dragging = true;
        m_pressed = &activeTool();
        m_pressed->press(button);
    } else if (button == Qt::RightButton) {
        s.Mode = emIdle;
        activeTool();
        if (m_context.setHint)
            m_context.setHint(QString());
        m_view.PaintBoxPaint();
    }
}

void TEditingTools::PaintBoxMouseUp()
{
    m_context.state.Dragging = false;
    if (TTool* pressed = std::exchange(m_pressed, nullptr))
        pressed->release();
    m_view.flush();
}

void TEditingTools::PaintBoxMouseMove(int X, int Y)
{
    TSurfaceContext& c = m_context;
    TEditorState& s = c.state;
    TTool& tool = activeTool();
    const QPoint pointer(X, Y);
    s.PreviewX = X;
    s.PreviewY = Y;
    const QPoint cell = c.viewport().viewCell(pointer);
    s.CursorCellX = cell.x();
    s.CursorCellY = cell.y();
    const QPoint position = tool.track(pointer);
    if (m_lastPosition == position)
        return;
    m_lastPosition = position;
    tool.moved();
    // The tool's state is complete before anything is drawn, so the status text follows even
    // when the redraw fails.
    const QString text = tool.statusText();
    if (c.setHint)
        c.setHint(text);
    m_view.flush();
}

void TEditingTools::PaintBoxClick()
{
    activeTool().click();
    m_view.flush();
}

void TEditingTools::PaintBoxDblClick()
{
    TSurfaceContext& c = m_context;
    TEditorState& s = c.state;
    // In put-object mode the point is the snapped one.
    const QPoint point = c.viewport().levelPixel(QPoint(s.PreviewX, s.PreviewY));
    const int i = FindObjectAt(point.x(), point.y());
    if (i != -1) {
        s.PropertiesIndex = i;
        finishEdits();
        if (showObjectProperties)
            showObjectProperties();
    }
    s.Mode = emIdle;
    activeTool();
    m_view.flush();
}

int TEditingTools::FindObjectAt(int x, int y)
{
    return ::FindObjectAt(m_context.document, m_context.images, m_context.objectImage,
                          QPoint(x, y));
}

void TEditingTools::SnapPreview()
{
    TPutObjectTool::SnapPreview(m_context);
}

void TEditingTools::ObjectBoxChange()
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

bool TEditingTools::objectBoxIsCurrent() const
{
    return m_boxGeneration == m_context.catalogue.generation();
}

void TEditingTools::AddObjectSpeedButtonClick()
{
    if (showObjectDescription)
        showObjectDescription();
    RefillObjectBox();
    m_context.state.Mode = emIdle;
}

void TEditingTools::DeleteObjectButtonClick()
{
    m_context.state.Mode = emDeleteObject;
}

void TEditingTools::RefillObjectBox()
{
    QComboBox* box = m_context.controls.objectBox;
    const QSignalBlocker blocker(box);
    box->clear();
    for (int i = 0; i < m_context.catalogue.Count(); ++i) {
        const TObjectInfo& info = m_context.catalogue.ObjectAt(i);
        box->addItem(QString::fromLocal8Bit(FieldText(info.Name, sizeof info.Name)), i);
    }
    box->setCurrentIndex(-1);
    m_boxGeneration = m_context.catalogue.generation();
}

namespace {

void align(TSurfaceContext& c, TVerticalAlign vertical)
{
    c.state.VerticalAlign = vertical;
    mirrorViewSettings(c.controls, c.state);
}

void align(TSurfaceContext& c, THorizontalAlign horizontal)
{
    c.state.HorizontalAlign = horizontal;
    mirrorViewSettings(c.controls, c.state);
}

} // namespace

void TEditingTools::VNoneClick()
{
    align(m_context, TVerticalAlign::None);
}

void TEditingTools::VTopClick()
{
    align(m_context, TVerticalAlign::Top);
}

void TEditingTools::VBottomClick()
{
    align(m_context, TVerticalAlign::Bottom);
}

void TEditingTools::HNoneClick()
{
    align(m_context, THorizontalAlign::None);
}

void TEditingTools::HLeftClick()
{
    align(m_context, THorizontalAlign::Left);
}

void TEditingTools::HRightClick()
{
    align(m_context, THorizontalAlign::Right);
}
