#pragma once

#include <QImage>

// A copy of image whose rows each start on a cache line (64 bytes), whatever the allocator hands
// out. The tile rows that the drawing copies are then split across lines in the same way in
// every run, rather than as the heap's history of that run places them.
QImage CacheLineAlignedCopy(const QImage& image);
