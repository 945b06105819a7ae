#pragma once

#include "LevelRenderer.h"
#include "Zoom.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

// A picture of a rectangle of cells as the level view shows them at a zoom: the tiles, the
// objects (optionally) and the grid along every cell's top and left edge (optionally). It is
// drawn in bands of whole cell rows, and only one band is held at a time, however large the
// picture, so that it can be encoded as it is drawn.
class TLevelPicture
{
public:
    struct Options
    {
        TZoom zoom;
        bool grid = false;
        bool objects = true;
        // Helper threads of the renderer; < 0 picks as the machine allows.
        int helpers = -1;
        // About how many bytes a band holds; a band is never less than one row of cells.
        qsizetype bandBytes = 8 * 1024 * 1024;
    };

    // cells: the rectangle of cells, which may reach beyond the map (those show tile 0).
    TLevelPicture(const TRenderSource& source, const QRect& cells, const Options& options);

    // In pixels of the zoom.
    QSize size() const { return m_size; }
    int bandCount() const { return int(m_bandRows.size()) - 1; }
    // Draws band k and returns it: the picture's rows from bandTop(k) on. The image is reused
    // by the next band. Throws as the renderer does for a picture that cannot be read.
    const QImage& drawBand(int k);
    int bandTop(int k) const { return m_bandTops[std::size_t(k)]; }

private:
    TRenderSource m_source;
    QRect m_cells;
    Options m_options;
    TLevelRenderer m_renderer;
    QSize m_size;
    std::vector<int> m_bandRows; // the first cell row of each band, and one past the last
    std::vector<int> m_bandTops; // the first picture row of each band, and the picture's height
    QImage m_band;
};

// Draws the picture into a PNG file band by band, through a safe save: the file is replaced
// only once every row is written. progress(bands drawn, bands in all) is asked after each band;
// when it answers false, the save is given up, the file is left as it was and false returned.
// Throws (leaving the file as it was) when a picture cannot be read or the file not written.
bool writePicturePng(TLevelPicture& picture, const QByteArray& nativeName, const QString& shownName,
                     const std::function<bool(int done, int total)>& progress = {});
