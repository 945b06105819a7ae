#pragma once

#include "LevelFile.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>

// The tile bitmap's pixels and the metrics to cut it with, in the form everything that divides
// by them can use. The metrics as stored are the level document's (TLevelDocument::tileMetrics);
// the editor hands them over at each TileMetrics report.
class TTileSet
{
public:
    QImage TileBitmap; // Format_RGB32 once loaded; empty until then

    // Replaces the bitmap with the file's pixels, converted once to the view's format.
    // Throws as LoadBitmapFile does, keeping the previous bitmap.
    void LoadTileBitmap(const QString& fileName);

    // Takes the metrics as stored, keeping each value brought into 1..MaxTileMetric.
    void setMetrics(const TTileMetrics& metrics) { m_metrics = UsableMetrics(metrics); }
    const TTileMetrics& metrics() const { return m_metrics; }

    // Where tile n (0..255, or any non-negative number) lies in the tile bitmap; may reach
    // beyond the bitmap, which copies as black.
    QRect TileSourceRect(int n) const;

private:
    TTileMetrics m_metrics;
};
