#pragma once

#include "LevelDocument.h"
#include "Zoom.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <functional>
#include <optional>

// ordelin-tool render: a PNG picture of a level's cells as the editor's view shows them.

struct TRenderOption
{
    QByteArray name; // "--scale"
    QByteArray value;
};

// Whether render knows the option, and whether it takes a value; nothing for one it does not.
std::optional<bool> RenderOptionTakesValue(const QByteArray& name);

// The options' lines of the tool's help.
extern const char RenderOptionsHelp[];

// Draws the level into the picture file band by band. Throws TUsageError for wrong options or
// a region wholly outside the map, TError for a file that cannot be read or written (naming
// it); the picture file is then left as it was.
void RenderLevel(const QByteArray& levelName, const QByteArray& pictureName,
                 const QList<TRenderOption>& options);

// Where a band of the picture lies: the cells drawn, the zoom, the tile metrics in force.
struct TPictureGeometry
{
    QRect cells;
    TZoom zoom;
    TTileMetrics metrics;
    // The picture's pixel of a level pixel.
    QPoint pixelOf(QPoint levelPixel) const
    {
        return {
            int(zoom.toView(levelPixel.x()) - zoom.toView(qint64(cells.x()) * metrics.TileWidth)),
            int(zoom.toView(levelPixel.y()) - zoom.toView(qint64(cells.y()) * metrics.TileHeight))};
    }
};
// Draws over each band (its first picture row top) before it is written.
using TBandPainter = std::function<void(QImage& band, int top, const TPictureGeometry& geometry)>;

// RenderLevel, with painter drawing over the picture.
void RenderLevel(const QByteArray& levelName, const QByteArray& pictureName,
                 const QList<TRenderOption>& options, const TBandPainter& painter);
