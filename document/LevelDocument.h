#pragma once

#include "DocumentChange.h"
#include "LevelObject.h"
#include "ObjectCatalogue.h"
#include "ParamSchema.h"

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

// The tile set's three numbers, as the level header carries them.
struct TTileMetrics
{
    std::int32_t TileWidth = 16;
    std::int32_t TileHeight = 16;
    std::int32_t TilesPerRow = 4;

    friend bool operator==(const TTileMetrics&, const TTileMetrics&) = default;
};

// The level being edited, with its tile metrics (the one copy that saves, recovery copies and
// exports write) and the object catalogue it names. Its data is reached through the operations
// below only: each keeps the level's invariants (the header's ObjectCount follows the object list)
// and reports what it changed as one TDocumentChange to whoever listens (the view, the object
// index, the selection, the editor). No operation that edits the level marks it modified: the edit
// history and the file commands decide that (setModified).
class TLevelDocument : public QObject
{
    Q_OBJECT
public:
    TLevelDocument();
    ~TLevelDocument() override;

    // Connects listener to every change report, for as long as context lives: a listener is
    // always connected with its own lifetime.
    template <typename Listener>
    QMetaObject::Connection listen(const QObject* context, Listener&& listener) const
    {
        return QObject::connect(this, &TLevelDocument::changed, context,
                                std::forward<Listener>(listener));
    }

    const TLevelHeader& Header() const { return m_header; }
    // The header as the level file last read or written holds it: its tile metrics are those of
    // that file (see tileMetrics() for the level's own). setHeader takes every field but
    // ObjectCount, which stays the length of the object list.
    void setHeader(const TLevelHeader& header);
    // Changes a copy of the header, then takes it as setHeader does.
    template <typename Change> void editHeader(Change&& change)
    {
        TLevelHeader header = m_header;
        change(header);
        setHeader(header);
    }

    // The tile metrics as stored, also those nothing can divide by (see UsableMetrics).
    const TTileMetrics& tileMetrics() const { return m_tileMetrics; }
    void setTileMetrics(const TTileMetrics& metrics);

    // The file names. They are set by the file commands and by the edit history.
    const QString& LevelFileName() const { return m_levelFileName; }
    const QString& ObjectFileName() const { return m_objectFileName; }
    const QString& TileBitmapFileName() const { return m_tileBitmapFileName; }
    void setLevelFileName(const QString& name);
    void setObjectFileName(const QString& name);
    void setTileBitmapFileName(const QString& name);

    // Written by the edit history (its clean state) and the file commands only.
    bool Modified() const { return m_modified; }
    void setModified(bool modified);

    // Every cell 0, no objects, no level or catalogue name, not modified, the header's tile
    // metrics the level's; the tile metrics, the rest of the header and the tile bitmap name
    // stay. The catalogue is the file commands' business and stays too.
    void Reset();
    // As Reset(), with these tile metrics.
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
    // Many objects in one report (ObjectsRemoved, ObjectsInserted), so that a listener follows
    // thousands of them at once. indices ascend: those of the objects to remove as the list
    // stands, or those the inserted objects take in the list afterwards.
    void DeleteObjects(const std::vector<int>& indices);
    void InsertObjects(const std::vector<int>& indices, const std::vector<TLevelObject>& objects);

    // The object catalogue, changed through the operations below, each as TObjectCatalogue's
    // namesake does (and throws); each reports Catalogue when the entries may have changed and
    // CatalogueModified when its Modified changed.
    const TObjectCatalogue& catalogue() const { return m_catalogue; }
    void loadCatalogue(const QString& fileName);
    void saveCatalogue(const QString& fileName);
    void clearCatalogue();
    void addOrReplaceObjectInfo(const TObjectInfo& record, const QByteArray& nameText);
    void appendObjectInfo(const TObjectInfo& record);
    // Replaced only when they differ, so that the object box keeps its choice otherwise.
    void replaceCatalogueEntries(const std::vector<TObjectInfo>& entries);
    // The file commands': a newly chosen catalogue counts as modified, Save Objects As clears it.
    void setCatalogueModified(bool modified);
    // The param schema beside the catalogue file, loaded with it (its Catalogue report tells of
    // both) and cleared with it; a refused one is empty, its refusal kept until the next load.
    const TParamSchema& paramSchema() const { return m_paramSchema; }
    const QString& paramSchemaProblem() const { return m_paramSchemaProblem; }

Q_SIGNALS:
    void changed(const TDocumentChange& change);

private:
    friend class TLevelFileAccess;
    friend class TCellEdit;

    void report(TDocumentChange::Kind kind) { Q_EMIT changed(TDocumentChange{kind, {}, -1, {}}); }
    void checkIndex(int index, int last, const char* operation) const;
    // Runs a catalogue operation, then reports what it changed.
    enum class CatalogueChange { State, Entries, EntriesEvenOnFailure };
    template <typename Operation>
    void changeCatalogue(CatalogueChange change, Operation&& operation);

    TTileMap m_map;
    TLevelHeader m_header{};
    TTileMetrics m_tileMetrics;
    QString m_levelFileName;
    QString m_objectFileName;
    QString m_tileBitmapFileName;
    bool m_modified = false;
    std::vector<TLevelObject> m_objects;
    TObjectCatalogue m_catalogue;
    TParamSchema m_paramSchema;
    QString m_paramSchemaProblem;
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
    // Reports the cells written so far, when any changed.
    void finish();

private:
    TLevelDocument& m_document;
    QRect m_touched;
};
