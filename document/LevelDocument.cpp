#include "LevelDocument.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

TLevelDocument::TLevelDocument()
{
    std::memset(&Header, 0, sizeof Header);
}

void TLevelDocument::Reset(std::int32_t tileWidth, std::int32_t tileHeight,
                           std::int32_t tilesPerRow)
{
    LevelFileName.clear();
    ObjectFileName.clear();
    std::fill_n(m_map.data(), TTileMap::ByteCount, std::uint8_t(0));
    m_objects.clear();
    Modified = false;
    Header.TileWidth = tileWidth;
    Header.TileHeight = tileHeight;
    Header.TilesPerRow = tilesPerRow;
}

static bool insideMap(int x, int y)
{
    return x >= 0 && x < MapColumns && y >= 0 && y < MapRows;
}

std::uint8_t TLevelDocument::Cell(int x, int y) const
{
    return insideMap(x, y) ? m_map.row(y)[x] : 0;
}

void TLevelDocument::SetCell(int x, int y, std::uint8_t tile)
{
    if (insideMap(x, y))
        m_map.row(y)[x] = tile;
}

bool TLevelDocument::ColumnHasContent(int x) const
{
    if (x < 0 || x >= MapColumns)
        return false;
    for (int y = 0; y < MapRows; ++y)
        if (m_map.row(y)[x] != 0)
            return true;
    return false;
}

bool TLevelDocument::RowHasContent(int y) const
{
    if (y < 0 || y >= MapRows)
        return false;
    const std::uint8_t* row = m_map.row(y);
    return std::any_of(row, row + MapColumns, [](std::uint8_t c) { return c != 0; });
}

void TLevelDocument::ReplaceObject(int index, const TLevelObject& object)
{
    *m_objects.at(std::size_t(index)) = object;
}

void TLevelDocument::AppendObject(const TLevelObject& object)
{
    m_objects.push_back(std::make_unique<TLevelObject>(object));
}

void TLevelDocument::DeleteObject(int index)
{
    if (index < 0 || index >= ObjectListCount())
        throw std::out_of_range("DeleteObject: no placed object at this index");
    m_objects.erase(m_objects.begin() + std::ptrdiff_t(index));
}
