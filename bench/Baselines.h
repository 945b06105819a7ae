#pragma once

// The baselines the benchmarks measure against, and the line each figure is printed as.

#include "LevelDocument.h"
#include "PairedRatio.h"

#include <QImage>
#include <QPainter>
#include <cstdio>

// One row-major pass over the map that compares every cell.
inline std::size_t cellsHolding(const TTileMap& map, std::uint8_t tile)
{
    std::size_t count = 0;
    for (int y = 0; y < MapRows; ++y) {
        const std::uint8_t* row = map.row(y);
        for (int x = 0; x < MapColumns; ++x)
            count += row[x] == tile;
    }
    return count;
}

// One full-frame copy of a given size: QPainter::drawImage of an RGB32 image onto another.
struct FrameCopy
{
    QImage source;
    QImage target;
    QPainter painter;

    explicit FrameCopy(QSize size)
        : source(size, QImage::Format_RGB32), target(size, QImage::Format_RGB32)
    {
        source.fill(qRgb(10, 200, 30));
        target.fill(Qt::black);
        painter.begin(&target);
    }
    void operator()() { painter.drawImage(0, 0, source); }
};

// Prints the figure with its times and bound; true when the bound is met.
inline bool reportRatio(const char* what, const Figure& f, double bound)
{
    const bool met = f.ratio <= bound;
    std::printf("%-62s %9.1f us / %9.1f us = %5.2f (bound %.1f) %s\n", what, f.measured / 1e3,
                f.baseline / 1e3, f.ratio, bound, met ? "ok" : "MISSED");
    return met;
}
