#pragma once

// The baselines the benchmarks measure against, and the line each figure is printed as.

#include "LevelDocument.h"
#include "PairedRatio.h"

#include <QImage>
#include <QPainter>
#include <cstdio>
#include <functional>
#include <vector>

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

// The least a frame can cost: a fill of it, which writes every pixel and reads none.
struct FrameFill
{
    QImage frame;

    explicit FrameFill(QSize size) : frame(size, QImage::Format_RGB32) { frame.fill(Qt::black); }
    void operator()() { frame.fill(0xff102030u); }
};

// A drawing of a frame, or of part of one, over the write-only floor and over the frame copy,
// both of this run and of the same size. The floor is the bounded figure: what the drawing costs
// beyond writing the frame's pixels, which is the share of the machine's memory that one core
// gets and differs between machines; the copy, which reads as much as it writes, is shown.
struct DrawingFigure
{
    Figure overFloor;
    Figure overCopy;
};

inline DrawingFigure measureDrawing(int runs, const std::function<void()>& work, FrameFill& floor,
                                    FrameCopy& copy, int warmups = 5)
{
    const std::vector<Figure> f =
        pairedRatios(runs, work, {[&] { floor(); }, [&] { copy(); }}, warmups);
    return {f[0], f[1]};
}

// Prints the figure with its times and bound; true when the bound is met.
inline bool reportRatio(const char* what, const Figure& f, double bound)
{
    const bool met = f.ratio <= bound;
    std::printf("%-62s %9.1f us / %9.1f us = %5.2f (bound %.1f) %s\n", what, f.measured / 1e3,
                f.baseline / 1e3, f.ratio, bound, met ? "ok" : "MISSED");
    return met;
}

// Prints a drawing's figure over the floor with its bound and, beside, over the copy.
inline bool reportDrawing(const char* what, const DrawingFigure& f, double bound)
{
    const bool met = f.overFloor.ratio <= bound;
    std::printf("%-62s %9.1f us / %9.1f us = %5.2f (bound %.1f) %s  copy %5.2f\n", what,
                f.overFloor.measured / 1e3, f.overFloor.baseline / 1e3, f.overFloor.ratio, bound,
                met ? "ok" : "MISSED", f.overCopy.ratio);
    return met;
}
