#pragma once

#include <QPoint>
#include <QScrollArea>
#include <functional>
#include <optional>

class QAction;
class TLevelEditor;

// The Tiles panel: the tile bitmap as a grid of its tiles, as many columns as it holds tiles per
// row, zoomed 1x to 4x by Ctrl+wheel. A click chooses the current tile as the palette's does; a
// drag over several tiles makes them the stamp. It draws from the editor's tile set at each paint
// and follows the document's reports; it holds no copy of the level.
class TTilesPanel : public QScrollArea
{
    Q_OBJECT
public:
    // setHint: the main window's status line.
    TTilesPanel(TLevelEditor& editor, std::function<void(const QString&)> setHint,
                QWidget* parent = nullptr);

    int zoom() const { return m_zoom; }
    void setZoom(int zoom);
    // The grid widget the tiles are drawn on.
    QWidget* grid() const { return widget(); }
    // The tile under a point of the grid; none beyond the tiles.
    std::optional<int> tileAt(QPoint point) const;
    // The rectangle of tile n in the grid.
    QRect tileRect(int n) const;
    int columns() const;

    // The bitmap or its metrics changed: the grid takes its new size.
    void rebuild();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintGrid();
    void choose(QPoint from, QPoint to);

    TLevelEditor& m_editor;
    std::function<void(const QString&)> m_setHint;
    int m_zoom = 1;
    std::optional<QPoint> m_pressed; // the grid cell a drag started at
    std::optional<QPoint> m_dragTo;
};
