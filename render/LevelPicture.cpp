/*
 * Draws a rectangle of cells at a zoom one band at a time and streams the bands into a PNG. The
 * constructor fixes the picture size and splits the cell rows into bands. drawBand renders one
 * band through the renderer into a reused image. writePicturePng feeds the bands in order to a PNG
 * writer that writes into a safe-save file, committed only after finish().
 */
#include "LevelPicture.h"

#include "PngWriter.h"
#include "SafeSaveFile.h"
#include "TileSet.h"

#include <algorithm>
#include <climits>

TLevelPicture::TLevelPicture(const TRenderSource& source, const QRect& cells,
                             const Options& options)
    : m_source(source), m_cells(cells), m_options(options), m_renderer(options.helpers)
{
    const TTileMetrics m = source.tiles.metrics();
    const TZoom zoom = options.zoom;
    const auto viewSpan = [zoom](int first, int count, int size) {
        // Each span is the difference of two zoomed edge positions, so the band tops telescope:
        // the band heights add up to exactly the picture height.
        return zoom.toView(qint64(first + count) * size) - zoom.toView(qint64(first) * size);
    };
    const qint64 width = viewSpan(cells.x(), cells.width(), m.TileWidth);
    const qint64 height = viewSpan(cells.y(), cells.height(), m.TileHeight);
    if (width > INT_MAX || height > INT_MAX)
        throw EWriteError(
            QStringLiteral("A picture of %1 x %2 pixels is too large").arg(width).arg(height));
    m_size = QSize(int(width), int(height));
    // Bands of as many cell rows as fit the band's bytes, at least one.
    const double rowBytes = double(std::max(width, qint64(1))) * 4 * m.TileHeight * zoom.value();
    // For example, at a zoom value of 1, a 1000-pixel-wide picture with 16-pixel tiles has 64000
    // bytes per cell row, so 8 MiB gives 131 rows per band.
    const int rowsPerBand = int(std::clamp(double(options.bandBytes) / rowBytes, 1.0, 1024.0));
    for (int row = 0; row < cells.height(); row += rowsPerBand) {
        m_bandRows.push_back(cells.y() + row);
        m_bandTops.push_back(int(viewSpan(cells.y(), row, m.TileHeight)));
    }
    // These closing entries let band k span entries k and k + 1, and make bandCount one less than
    // the vector size.
    m_bandRows.push_back(cells.y() + cells.height());
    m_bandTops.push_back(m_size.height());
}

const QImage& TLevelPicture::drawBand(int k)
{
    const int rows = m_bandRows[std::size_t(k) + 1] - m_bandRows[std::size_t(k)];
    const QSize size(m_size.width(), bandTop(k + 1) - bandTop(k));
    // Every pixel of a band is drawn: the cells cover it whole. A band of cells too low for a
    // view pixel of their own has no rows, and its image is empty.
    if (m_band.size() != size)
        m_band = size.isEmpty() ? QImage() : QImage(size, QImage::Format_RGB32);
    TRenderOptions options;
    options.zoom = m_options.zoom;
    options.objects = m_options.objects;
    const TTileMetrics m = m_source.tiles.metrics();
    if (m_options.grid)
        options.grid = TGridLines{size.width(), size.height(), m.TileWidth, m.TileHeight};
    m_renderer.draw(m_band, m_source,
                    {QPoint(m_cells.x(), m_bandRows[std::size_t(k)]), m_cells.width(), rows},
                    options);
    return m_band;
}

bool writePicturePng(TLevelPicture& picture, const QByteArray& nativeName, const QString& shownName,
                     const std::function<bool(int, int)>& progress)
{
    TSafeSaveFile file(nativeName, shownName);
    TPngWriter png(picture.size(),
                   [&file](const char* data, qsizetype size) { file.write(data, size); });
    const int bands = picture.bandCount();
    for (int k = 0; k < bands; ++k) {
        png.writeRows(picture.drawBand(k));
        if (progress && !progress(k + 1, bands))
            return false;
    }
    png.finish();
    file.commit();
    return true;
}
