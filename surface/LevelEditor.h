#pragma once

#include "EditingTools.h"
#include "EditorControls.h"
#include "EditorState.h"
#include "LevelView.h"
#include "ObjectImage.h"
#include "SurfaceContext.h"
#include "TilePalette.h"
#include "TileSet.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>

class TLevelDocument;
class TObjectCatalogue;

// The editing surface of the main window: owns the tile set, the scratch object image, the
// grid image and the editor state, and has one method per main-window handler, so the window
// only forwards its controls' events here. Mouse wheel over the view scrolls it (three cells a
// notch, Shift for horizontal) through the scroll bars.
class TLevelEditor : public QObject
{
    Q_OBJECT
public:
    using HintSetter = std::function<void(const QString&)>;

    // drawingHelpers: threads that share large redraws of the view; < 0 picks as many as the
    // machine has processors to spare.
    TLevelEditor(TLevelDocument& document, const TObjectCatalogue& catalogue,
                 const TEditorControls& controls, HintSetter setHint, QObject* parent = nullptr,
                 int drawingHelpers = -1);

    TTileSet& tileSet() { return m_tiles; }
    TEditorState& state() { return m_state; }
    TObjectImages& objectImages() { return m_images; }
    QImage& objectImage() { return m_objectImage; }
    TLevelView& view() { return m_view; }
    TTilePalette& palette() { return m_palette; }
    TEditingTools& tools() { return m_tools; }

    void setShowObjectProperties(std::function<void()> show);
    void setShowObjectDescription(std::function<void()> show);

    // Level view (FormPaint forwards to PaintBoxPaint too).
    void PaintBoxPaint() { m_view.PaintBoxPaint(); }
    void BuildGridImage() { m_view.BuildGridImage(); }
    void ViewLevelObjectClick() { m_view.ViewLevelObjectClick(); }
    void ViewGridClick() { m_view.ViewGridClick(); }

    // Tile palette.
    void ItemBoxPaint() { m_palette.ItemBoxPaint(); }
    void ItemBoxMouseMove(int X) { m_palette.ItemBoxMouseMove(X); }
    void ItemBoxClick() { m_palette.ItemBoxClick(); }

    // Tools.
    void PaintBoxMouseDown(Qt::MouseButton button) { m_tools.PaintBoxMouseDown(button); }
    void PaintBoxMouseUp() { m_tools.PaintBoxMouseUp(); }
    void PaintBoxMouseMove(int X, int Y) { m_tools.PaintBoxMouseMove(X, Y); }
    void PaintBoxClick() { m_tools.PaintBoxClick(); }
    void PaintBoxDblClick() { m_tools.PaintBoxDblClick(); }
    void ObjectBoxChange() { m_tools.ObjectBoxChange(); }
    void AddObjectSpeedButtonClick() { m_tools.AddObjectSpeedButtonClick(); }
    void DeleteObjectButtonClick() { m_tools.DeleteObjectButtonClick(); }
    void RefillObjectBox() { m_tools.RefillObjectBox(); }
    void VNoneClick() { m_tools.VNoneClick(); }
    void VTopClick() { m_tools.VTopClick(); }
    void VBottomClick() { m_tools.VBottomClick(); }
    void HNoneClick() { m_tools.HNoneClick(); }
    void HLeftClick() { m_tools.HLeftClick(); }
    void HRightClick() { m_tools.HRightClick(); }

    // New's part: editor state back to its start (ObjectWidth, ObjectHeight, PaletteColumn and
    // PropertiesIndex stay) and the object box emptied, since the catalogue entries its items
    // carried are gone.
    void resetForNewLevel();

    // Connects every control's event to its handler, for a window that wants no wiring of its
    // own (tests, tools); the main window may do the same itself.
    void connectControls();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wheel(int delta, bool horizontal);

    TTileSet m_tiles;
    TEditorState m_state;
    QImage m_objectImage;
    TObjectImages m_images;
    TSurfaceContext m_context;
    TLevelView m_view;
    TTilePalette m_palette;
    TEditingTools m_tools;
    int m_wheelRemainderX = 0;
    int m_wheelRemainderY = 0;
};
