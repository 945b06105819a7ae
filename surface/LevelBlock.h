#pragma once

#include "LevelDocument.h"

#include <QByteArray>
#include <QRegion>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class TViewport;

// A block of a level as Copy takes it and Paste puts it: a rectangle of cells, some of which may
// be absent (outside a selection that is no rectangle), and objects placed relative to its
// top-left corner.
struct TLevelBlock
{
    int width = 0; // cells
    int height = 0;
    std::vector<std::uint8_t> tiles;   // width * height, row by row
    std::vector<std::uint8_t> present; // 1 for each cell the block holds; empty: all of them
    // X and Y in pixels from the block's top-left corner, in level order.
    std::vector<TLevelObject> objects;

    bool holds(int x, int y) const
    {
        return present.empty() || present[std::size_t(y) * width + x] != 0;
    }
    std::uint8_t tile(int x, int y) const { return tiles[std::size_t(y) * width + x]; }
    bool isEmpty() const { return (width == 0 || height == 0) && objects.empty(); }

    friend bool operator==(const TLevelBlock&, const TLevelBlock&) = default;
};

// The object moved by a number of level pixels; positions wrap around as 32-bit numbers do.
TLevelObject Offset(TLevelObject object, QPoint by);

// The block's objects where a paste with the block's top-left corner at the level pixel origin
// puts them, but for those whose corner would lie outside the map's pixels, where nothing draws
// or finds them: those are left out and counted. Throws TError, for the paste to change nothing,
// when the rest would bring the level past MaxLevelObjects.
struct TPastedObjects
{
    std::vector<TLevelObject> objects;
    qsizetype outside = 0;
};
TPastedObjects PastedObjects(const TLevelDocument& document, const TLevelBlock& block,
                             QPoint origin, const TViewport& viewport);
// What a paste tells when it left objects out.
QString LeftOutText(qsizetype outside, const TViewport& viewport);

// The selected cells, in their bounding rectangle, and the objects whose top-left corner lies in
// one of them.
TLevelBlock CopyCells(const TLevelDocument& document, const QRegion& cells,
                      const TViewport& viewport);
// Objects alone, placed from the cell that holds the top-left-most corner of them all.
TLevelBlock CopyObjects(const TLevelDocument& document, const std::vector<int>& objects,
                        const TViewport& viewport);
// The objects whose top-left corner lies in one of the cells, ascending.
std::vector<int> ObjectsInCells(const TLevelDocument& document, const QRegion& cells,
                                const TViewport& viewport);

// The clipboard's forms of a block. Its own MIME type carries it whole; as text it is a grid of
// tile numbers, a row a line, cells apart by tabs, an absent cell an empty field, which
// spreadsheets read and write.
namespace BlockFormat {
extern const char* const MimeType;
QByteArray encode(const TLevelBlock& block);
// Throws TError for data that is no block of this format.
TLevelBlock decode(const QByteArray& data);
QString text(const TLevelBlock& block);
// A grid of tile numbers 0..255 of at most 1024 x 1024 cells; nothing for any other text.
std::optional<TLevelBlock> fromText(const QString& text);
} // namespace BlockFormat
