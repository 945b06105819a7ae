#pragma once

#include <QObject>
#include <QRect>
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

// The level being edited. Its data is reached through the operations below only: each keeps
// the level's invariants (the header's ObjectCount follows the object list), marks the level
// modified when it changes what the next save writes, and reports what changed to whoever
// listens (the view, the edit history, the object index).
class TLevelDocument : public QObject
{
    Q_OBJECT
public:
    TLevelDocument();
    ~TLevelDocument() override;

    const TLevelHeader& Header() const { return m_header; }
    // Takes every field but ObjectCount, which stays the length of the object list.
    void setHeader(const TLevelHeader& header);
    // Changes a copy of the header, then takes it as setHeader does.
    template <typename Change> void editHeader(Change&& change)
    {
        TLevelHeader header = m_header;
        change(header);
        setHeader(header);
    }

    // The file names. They are set by the file commands and by the edit history, whose own
    // rules decide whether the level counts as modified, so setting one marks nothing.
    const QString& LevelFileName() const { return m_levelFileName; }
    const QString& ObjectFileName() const { return m_objectFileName; }
    const QString& TileBitmapFileName() const { return m_tileBitmapFileName; }
    void setLevelFileName(const QString& name);
    void setObjectFileName(const QString& name);
    void setTileBitmapFileName(const QString& name);

    bool Modified() const { return m_modified; }
    void setModified(bool modified);

    // Every cell 0, no objects, no level or catalogue name, not modified, the header's tile
    // metrics the given ones; the rest of the header and the tile bitmap name stay.
    void Reset(std::int32_t tileWidth, std::int32_t tileHeight, std::int32_t tilesPerRow);

    std::uint8_t Cell(int x, int y) const;
    // Outside the map nothing is written.
    void SetCell(int x, int y, std::uint8_t tile);
    bool ColumnHasContent(int x) const;
    bool RowHasContent(int y) const;
    const TTileMap& Map() const { return m_map; }

    int ObjectListCount() const { return int(m_objects.size()); }
    const TLevelObject& ObjectAt(int index) const { return m_objects.at(std::size_t(index)); }
    void ReplaceObject(int index, const TLevelObject& object);
    void AppendObject(const TLevelObject& object);
    // index may be ObjectListCount(), which appends.
    void InsertObject(int index, const TLevelObject& object);
    void DeleteObject(int index);

Q_SIGNALS:
    // Cells inside this rectangle (in cells, within the map) may hold other tiles.
    void cellsChanged(const QRect& cells);
    void objectInserted(int index);
    void objectRemoved(int index, const TLevelObject& removed);
    void objectReplaced(int index, const TLevelObject& before);
    // The header or one of the names.
    void headerChanged();
    void modifiedChanged(bool modified);
    // Everything may have changed: New, or a level read from a file.
    void levelReset();

private:
    friend class TLevelFileAccess;
    friend class TCellEdit;

    void markModified() { setModified(true); }
    void checkIndex(int index, int last, const char* operation) const;

    TTileMap m_map;
    TLevelHeader m_header{};
    QString m_levelFileName;
    QString m_objectFileName;
    QString m_tileBitmapFileName;
    bool m_modified = false;
    std::vector<TLevelObject> m_objects;
};

// Writes many cells and reports them as one change when done: the rows are reached directly,
// so that a fill of the whole map costs no more than a pass over it. Cells written through
// row() count once the written area is named with touch().
class TCellEdit
{
public:
    explicit TCellEdit(TLevelDocument& document) : m_document(document) {}
    TCellEdit(const TCellEdit&) = delete;
    TCellEdit& operator=(const TCellEdit&) = delete;
    // Reports what is left unreported; an edit that throws half-way still reports its cells.
    ~TCellEdit();

    std::uint8_t Cell(int x, int y) const { return m_document.Cell(x, y); }
    // Outside the map nothing is written; a cell that keeps its tile counts as unchanged.
    void set(int x, int y, std::uint8_t tile);
    // Row y (0..1023) to write into; the caller names the written cells with touch().
    std::uint8_t* row(int y) { return m_document.m_map.row(y); }
    void touch(const QRect& cells);
    // Reports the cells written so far and marks the level modified when any changed.
    void finish();

private:
    TLevelDocument& m_document;
    QRect m_touched;
};
