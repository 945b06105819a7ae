#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

constexpr int MapColumns = 1024;
constexpr int MapRows = 1024;

// 1024 x 1024 tile numbers in one block, row-major: cell (x, y) is byte y * 1024 + x.
class TTileMap
{
public:
    static constexpr std::size_t ByteCount = std::size_t(MapColumns) * MapRows;

    TTileMap() : m_bytes(new std::uint8_t[ByteCount]()) {}

    std::uint8_t* data() { return m_bytes.get(); }
    const std::uint8_t* data() const { return m_bytes.get(); }
    std::uint8_t* row(int y) { return m_bytes.get() + std::size_t(y) * MapColumns; }
    const std::uint8_t* row(int y) const { return m_bytes.get() + std::size_t(y) * MapColumns; }

private:
    std::unique_ptr<std::uint8_t[]> m_bytes;
};

// The level's settings, laid out exactly as the first 296 bytes of a level file.
// Multi-byte fields hold host values; the file code converts them to little-endian.
struct TLevelHeader
{
    std::uint8_t Prefix[8];
    std::uint8_t FixedWidth;
    std::uint8_t FixedHeight;
    std::uint8_t Spare[2];
    std::int32_t TileWidth;
    std::int32_t TileHeight;
    std::int32_t TilesPerRow;
    std::int32_t Width;
    std::int32_t Height;
    std::int32_t ObjectCount;
    char TileBitmapFile[128];
    char ObjectFile[128];
    std::uint8_t Trailer[4];
};

static_assert(sizeof(TLevelHeader) == 296);
static_assert(offsetof(TLevelHeader, Prefix) == 0);
static_assert(offsetof(TLevelHeader, FixedWidth) == 8);
static_assert(offsetof(TLevelHeader, FixedHeight) == 9);
static_assert(offsetof(TLevelHeader, Spare) == 10);
static_assert(offsetof(TLevelHeader, TileWidth) == 12);
static_assert(offsetof(TLevelHeader, TileHeight) == 16);
static_assert(offsetof(TLevelHeader, TilesPerRow) == 20);
static_assert(offsetof(TLevelHeader, Width) == 24);
static_assert(offsetof(TLevelHeader, Height) == 28);
static_assert(offsetof(TLevelHeader, ObjectCount) == 32);
static_assert(offsetof(TLevelHeader, TileBitmapFile) == 36);
static_assert(offsetof(TLevelHeader, ObjectFile) == 164);
static_assert(offsetof(TLevelHeader, Trailer) == 292);

// One placed object; X and Y are level pixels of its top-left corner.
struct TLevelObject
{
    std::int32_t Type = 0;
    std::int32_t Param = 0;
    std::int32_t X = 0;
    std::int32_t Y = 0;

    friend bool operator==(const TLevelObject&, const TLevelObject&) = default;
};

static_assert(sizeof(TLevelObject) == 16);

// The level being edited. Every change to the map and the object list goes through the
// operations below, so that later tools (undo) have one place to hook into.
class TLevelDocument
{
public:
    TLevelDocument();

    TLevelHeader Header{};
    QString LevelFileName;
    QString ObjectFileName;
    QString TileBitmapFileName;
    bool Modified = false;

    void Reset(std::int32_t tileWidth, std::int32_t tileHeight, std::int32_t tilesPerRow);

    std::uint8_t Cell(int x, int y) const;
    void SetCell(int x, int y, std::uint8_t tile);
    bool ColumnHasContent(int x) const;
    bool RowHasContent(int y) const;

    int ObjectListCount() const { return int(m_objects.size()); }
    const TLevelObject& ObjectAt(int index) const { return *m_objects.at(std::size_t(index)); }
    // The one place where a placed record is changed in place (the properties dialog).
    void ReplaceObject(int index, const TLevelObject& object);
    void AppendObject(const TLevelObject& object);
    void DeleteObject(int index);

    const TTileMap& Map() const { return m_map; }

private:
    friend class TLevelFileAccess;

    TTileMap m_map;
    std::vector<std::unique_ptr<TLevelObject>> m_objects;
};
