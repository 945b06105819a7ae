#include "EditingTools.h"

#include "LevelDocument.h"
#include "LevelView.h"
#include "ObjectCatalogue.h"
#include "ObjectImage.h"
#include "PaintBox.h"
#include "SurfaceContext.h"
#include "TileSet.h"

#include <QAction>
#include <QComboBox>
#include <initializer_list>

namespace {

void tick(QAction* chosen, std::initializer_list<QAction*> group)
{
    for (QAction* item : group)
        item->setChecked(item == chosen);
}

// Ticking a radio item unticks the others of its group.
void tickVertical(const TEditorControls& k, QAction* chosen)
{
    tick(chosen, {k.vNone, k.vTop, k.vBottom});
}

void tickHorizontal(const TEditorControls& k, QAction* chosen)
{
    tick(chosen, {k.hNone, k.hLeft, k.hRight});
}

} // namespace

TEditingTools::TEditingTools(TSurfaceContext& context, TLevelView& view)
    : m_context(context), m_view(view)
{
}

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

void TEditingTools::PaintBoxMouseDown(Qt::MouseButton button)
{
    TEditorState& s = m_context.state;
    if (button == Qt::LeftButton) {
        s.Dragging = true;
    } else if (button == Qt::RightButton) {
        s.Mode = emIdle;
        if (m_context.setHint)
            m_context.setHint(QString());
        m_view.PaintBoxPaint();
    }
}

void TEditingTools::PaintBoxMouseUp()
{
    m_context.state.Dragging = false;
}

bool TEditingTools::cellInMap(int col, int row) const
{
    return col >= 0 && col < MapColumns && row >= 0 && row < MapRows;
}

void TEditingTools::putCurrentTile()
{
    const TEditorState& s = m_context.state;
    const int col = s.ScrollX + s.CursorCellX;
    const int row = s.ScrollY + s.CursorCellY;
    if (cellInMap(col, row))
        m_context.document.SetCell(col, row, std::uint8_t(s.CurrentTile & 0xff));
}

void TEditingTools::outline(int x, int y, int width, int height)
{
    PaintBox* box = m_context.controls.paintBox;
    box->frameRect(QRect(x, y, width, height), box->faceColor());
}

void TEditingTools::PaintBoxMouseMove(int X, int Y)
{
    TSurfaceContext& c = m_context;
    TEditorState& s = c.state;
    const TTileMetrics m = c.tiles.metrics();
    c.images.beginPass();
    s.PreviewX = X;
    s.PreviewY = Y;
    s.CursorCellX = X / m.TileWidth;
    s.CursorCellY = Y / m.TileHeight;

    QString text;
    switch (s.Mode) {
    case emPutTile:
        if (s.Dragging) {
            putCurrentTile();
            // Drawn straight away with the view's copy mode; the next redraw restores the grid.
            c.controls.paintBox->copyRect(
                QRect(s.CursorCellX * m.TileWidth, s.CursorCellY * m.TileHeight, m.TileWidth,
                      m.TileHeight),
                c.tiles.TileBitmap, c.tiles.TileSourceRect(s.CurrentTile));
            c.document.Modified = true;
        }
        text = putTileText(s.ScrollX + s.CursorCellX, s.ScrollY + s.CursorCellY, s.CurrentTile);
        break;
    case emPutObject:
        m_view.PaintBoxPaint();
        SnapPreview();
        outline(s.PreviewX, s.PreviewY, s.ObjectWidth, s.ObjectHeight);
        text = putObjectText(s.PreviewX, s.PreviewY, s.ObjectType, s.ObjectParam);
        break;
    case emDeleteObject: {
        m_view.PaintBoxPaint();
        const int originX = s.ScrollX * m.TileWidth;
        const int originY = s.ScrollY * m.TileHeight;
        const int i = FindObjectAt(originX + X, originY + Y);
        if (i == -1) {
            text = searchTargetText();
            break;
        }
        const TLevelObject& object = c.document.ObjectAt(i);
        const QRect rect = c.images.RenderObjectImage(object.Type, c.objectImage);
        outline(object.X - originX, object.Y - originY, rect.width(), rect.height());
        text = deleteObjectText(object);
        break;
    }
    case emNone:
    case emIdle:
        break;
    }
    if (c.setHint)
        c.setHint(text);
}

void TEditingTools::PaintBoxClick()
{
    TSurfaceContext& c = m_context;
    TEditorState& s = c.state;
    const TTileMetrics m = c.tiles.metrics();
    c.images.beginPass();
    switch (s.Mode) {
    case emPutTile:
        putCurrentTile();
        // Marked before the redraw, which may fail on an unreadable picture.
        c.document.Modified = true;
        m_view.PaintBoxPaint();
        break;
    case emPutObject: {
        TLevelObject object;
        object.Type = s.ObjectType;
        object.Param = s.ObjectParam;
        object.X = s.ScrollX * m.TileWidth + s.PreviewX;
        object.Y = s.ScrollY * m.TileHeight + s.PreviewY;
        c.document.AppendObject(object);
        c.document.Header.ObjectCount = c.document.ObjectListCount();
        c.document.Modified = true;
        break;
    }
    case emDeleteObject: {
        const int i = FindObjectAt(s.ScrollX * m.TileWidth + s.PreviewX,
                                   s.ScrollY * m.TileHeight + s.PreviewY);
        if (i == -1)
            break;
        c.document.DeleteObject(i);
        // The header's count follows the list, so that nothing reads it as more objects than
        // there are.
        c.document.Header.ObjectCount = c.document.ObjectListCount();
        c.document.Modified = true;
        m_view.PaintBoxPaint();
        break;
    }
    case emNone:
    case emIdle:
        break;
    }
}

void TEditingTools::PaintBoxDblClick()
{
    TSurfaceContext& c = m_context;
    TEditorState& s = c.state;
    const TTileMetrics m = c.tiles.metrics();
    c.images.beginPass();
    const int i =
        FindObjectAt(s.ScrollX * m.TileWidth + s.PreviewX, s.ScrollY * m.TileHeight + s.PreviewY);
    if (i != -1) {
        s.PropertiesIndex = i;
        if (showObjectProperties)
            showObjectProperties();
    }
    s.Mode = emIdle;
}

int TEditingTools::FindObjectAt(int x, int y)
{
    TSurfaceContext& c = m_context;
    for (int i = 0; i < c.document.ObjectListCount(); ++i) {
        const TLevelObject& object = c.document.ObjectAt(i);
        const QRect rect = c.images.RenderObjectImage(object.Type, c.objectImage);
        // Right and bottom count as inside too: (left, top, right, bottom) with right and bottom
        // taken as the width and height.
        const qint64 left = qint64(object.X) + rect.left();
        const qint64 top = qint64(object.Y) + rect.top();
        if (left <= x && x <= left + rect.width() && top <= y && y <= top + rect.height())
            return i;
    }
    return -1;
}

void TEditingTools::SnapPreview()
{
    const TEditorControls& k = m_context.controls;
    TEditorState& s = m_context.state;
    const TTileMetrics m = m_context.tiles.metrics();
    const int tw = m.TileWidth;
    const int th = m.TileHeight;
    if (k.vTop->isChecked())
        s.PreviewY -= s.PreviewY % th;
    if (k.hLeft->isChecked())
        s.PreviewX -= s.PreviewX % tw;
    if (k.vBottom->isChecked())
        s.PreviewY = s.PreviewY + th - (s.PreviewY + s.ObjectHeight) % th;
    if (k.hRight->isChecked())
        s.PreviewX = s.PreviewX + tw - (s.PreviewX + s.ObjectWidth) % tw;
}

void TEditingTools::ObjectBoxChange()
{
    TSurfaceContext& c = m_context;
    QComboBox* box = c.controls.objectBox;
    const int index = box->currentIndex();
    if (index < 0)
        return;
    const auto* carried =
        reinterpret_cast<const TObjectInfo*>(box->itemData(index).value<quintptr>());
    // Only an entry the catalogue still holds is read; a stale item is ignored.
    for (int i = 0; i < c.catalogue.Count(); ++i) {
        const TObjectInfo& info = c.catalogue.ObjectAt(i);
        if (&info != carried)
            continue;
        TEditorState& s = c.state;
        s.ObjectType = info.Type;
        s.ObjectWidth = info.Width;
        s.ObjectHeight = info.Height;
        s.ObjectParam = info.DefaultParam;
        s.Mode = emPutObject;
        return;
    }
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
        box->addItem(QString::fromLocal8Bit(FieldText(info.Name, sizeof info.Name)),
                     QVariant::fromValue(reinterpret_cast<quintptr>(&info)));
    }
    box->setCurrentIndex(-1);
}

void TEditingTools::VNoneClick()
{
    tickVertical(m_context.controls, m_context.controls.vNone);
}

void TEditingTools::VTopClick()
{
    tickVertical(m_context.controls, m_context.controls.vTop);
}

void TEditingTools::VBottomClick()
{
    tickVertical(m_context.controls, m_context.controls.vBottom);
}

void TEditingTools::HNoneClick()
{
    tickHorizontal(m_context.controls, m_context.controls.hNone);
}

void TEditingTools::HLeftClick()
{
    tickHorizontal(m_context.controls, m_context.controls.hLeft);
}

void TEditingTools::HRightClick()
{
    tickHorizontal(m_context.controls, m_context.controls.hRight);
}
