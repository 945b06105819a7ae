/*
 * Holds one level's state (header, tile map, placed objects, file names, tile metrics and object
 * catalogue) and turns each mutation into a changed signal carrying a TDocumentChange. Setters
 * compare before writing and stay silent when nothing differs. Object edits keep
 * m_header.ObjectCount equal to the list's length; the batch delete and insert take strictly
 * ascending indices and emit one change carrying those indices and the objects. Cells are written
 * either one by one through SetCell, each with its own signal, or through a TCellEdit, which
 * gathers a bounding rectangle and signals once in finish. Catalogue operations run through
 * changeCatalogue, which decides which catalogue signals follow.
 */
#include "LevelDocument.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// The map is MapColumns by MapRows cells; reads outside it give 0 and writes outside it are
// ignored.
bool insideMap(int x, int y)
{
    return x >= 0 && x < MapColumns && y >= 0 && y < MapRows;
}

} // namespace

TLevelDocument::TLevelDocument()
{
    // Zeroes the padding bytes as well, since setHeader compares whole headers byte by byte with
    // memcmp.
    std::memset(&m_header, 0, sizeof m_header);
}

TLevelDocument::~TLevelDocument() = default;

void TLevelDocument::setHeader(const TLevelHeader& header)
{
    TLevelHeader next = header;
    // The count always comes from the list, so a caller cannot make the header disagree with it,
    // and the comparison below reacts only to the other fields.
    next.ObjectCount = ObjectListCount();
    if (std::memcmp(&next, &m_header, sizeof next) == 0)
        return;
    m_header = next;
    report(TDocumentChange::Kind::Header);
}

void TLevelDocument::setTileMetrics(const TTileMetrics& metrics)
{
    if (metrics == m_tileMetrics)
        return;
    m_tileMetrics = metrics;
    report(TDocumentChange::Kind::TileMetrics);
}

void TLevelDocument::setLevelFileName(const QString& name)
{
    if (name == m_levelFileName)
        return;
    m_levelFileName = name;
    report(TDocumentChange::Kind::Names);
}

void TLevelDocument::setObjectFileName(const QString& name)
{
    if (name == m_objectFileName)
        return;
    m_objectFileName = name;
    report(TDocumentChange::Kind::Names);
}

void TLevelDocument::setTileBitmapFileName(const QString& name)
{
    if (name == m_tileBitmapFileName)
        return;
    m_tileBitmapFileName = name;
    report(TDocumentChange::Kind::Names);
}

void TLevelDocument::setModified(bool modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    report(TDocumentChange::Kind::Modified);
}

void TLevelDocument::Reset()
{
    m_levelFileName.clear();
    m_objectFileName.clear();
    std::fill_n(m_map.data(), TTileMap::ByteCount, std::uint8_t(0));
    m_objects.clear();
    // The header takes the kept tile metrics, while its other fields and the tile bitmap name stay
    // as they were; listeners get Modified (if the flag was set) and then one Reset covering the
    // map and the objects.
    m_header.TileWidth = m_tileMetrics.TileWidth;
    m_header.TileHeight = m_tileMetrics.TileHeight;
    m_header.TilesPerRow = m_tileMetrics.TilesPerRow;
    m_header.ObjectCount = 0;
    setModified(false);
    report(TDocumentChange::Kind::Reset);
}

void TLevelDocument::Reset(std::int32_t tileWidth, std::int32_t tileHeight,
                           std::int32_t tilesPerRow)
{
    // Stored without a TileMetrics report; the Reset that follows is the only signal.
    m_tileMetrics = {tileWidth, tileHeight, tilesPerRow};
    Reset();
}

std::uint8_t TLevelDocument::Cell(int x, int y) const
{
    return insideMap(x, y) ? m_map.row(y)[x] : 0;
}

void TLevelDocument::SetCell(int x, int y, std::uint8_t tile)
{
    if (!insideMap(x, y) || m_map.row(y)[x] == tile)
        return;
    m_map.row(y)[x] = tile;
    // One signal per cell; many writes go through TCellEdit to signal once.
    Q_EMIT changed(TDocumentChange{TDocumentChange::Kind::Cells, QRect(x, y, 1, 1), -1, {}});
}

bool TLevelDocument::ColumnHasContent(int x) const
{
    if (x < 0 || x >= MapColumns)
        return false;
    // Out-of-range columns count as empty, as do columns holding only tile 0.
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

void TLevelDocument::checkIndex(int index, int last, const char* operation) const
{
    // last is inclusive: callers pass count-1 to address an existing object and count to allow an
    // insert at the end. With 3 objects Replace accepts 0..2 and Insert 0..3; with none, Replace
    // and Delete reject every index.
    if (index < 0 || index > last)
        throw std::out_of_range(std::string(operation) + ": no placed object at this index");
}

void TLevelDocument::ReplaceObject(int index, const TLevelObject& object)
{
    checkIndex(index, ObjectListCount() - 1, "ReplaceObject");
    TLevelObject& slot = m_objects[std::size_t(index)];
    if (slot == object)
        return;
    const TLevelObject before = slot;
    slot = object;
    // The change carries the replaced object so listeners can tell what it was.
    Q_EMIT changed(TDocumentChange{TDocumentChange::Kind::ObjectReplaced, {}, index, before});
}

void TLevelDocument::AppendObject(const TLevelObject& object)
{
    InsertObject(ObjectListCount(), object);
}

void TLevelDocument::InsertObject(int index, const TLevelObject& object)
{
    checkIndex(index, ObjectListCount(), "InsertObject");
    m_objects.insert(m_objects.begin() + std::ptrdiff_t(index), object);
    m_header.ObjectCount = ObjectListCount();
    Q_EMIT changed(TDocumentChange{TDocumentChange::Kind::ObjectInserted, {}, index, object});
}

void TLevelDocument::DeleteObject(int index)
{
    checkIndex(index, ObjectListCount() - 1, "DeleteObject");
    const TLevelObject removed = m_objects[std::size_t(index)];
    m_objects.erase(m_objects.begin() + std::ptrdiff_t(index));
    m_header.ObjectCount = ObjectListCount();
    Q_EMIT changed(TDocumentChange{TDocumentChange::Kind::ObjectRemoved, {}, index, removed});
}

void TLevelDocument::DeleteObjects(const std::vector<int>& indices)
{
    if (indices.empty())
        return;
    for (std::size_t i = 0; i < indices.size(); ++i)
        if (i > 0 && indices[i] <= indices[i - 1])
            throw std::invalid_argument("DeleteObjects: indices do not ascend");
    // Since the indices ascend, checking the first and the last bounds all of them.
    checkIndex(indices.front(), ObjectListCount() - 1, "DeleteObjects");
    checkIndex(indices.back(), ObjectListCount() - 1, "DeleteObjects");
    TDocumentChange change{TDocumentChange::Kind::ObjectsRemoved, {}, -1, {}, indices, {}};
    change.objects.reserve(indices.size());
    // One pass: the objects that stay move up over the gaps.
    std::size_t kept = std::size_t(indices.front());
    // Example: A B C D E with indices {1,3}: kept starts at 1; B is taken, C moves to 1, D is
    // taken, E moves to 2; resize(3) leaves A C E and the change holds B, D.
    for (std::size_t i = std::size_t(indices.front()), next = 0; i < m_objects.size(); ++i) {
        if (next < indices.size() && std::size_t(indices[next]) == i) {
            change.objects.push_back(m_objects[i]);
            ++next;
        } else {
            m_objects[kept++] = m_objects[i];
        }
    }
    m_objects.resize(kept);
    m_header.ObjectCount = ObjectListCount();
    Q_EMIT changed(change);
}

void TLevelDocument::InsertObjects(const std::vector<int>& indices,
                                   const std::vector<TLevelObject>& objects)
{
    if (indices.size() != objects.size())
        throw std::invalid_argument("InsertObjects: as many indices as objects");
    if (indices.empty())
        return;
    const std::size_t total = m_objects.size() + indices.size();
    // Each index is a place in the final list of size total, so with 3 objects and 2 new ones the
    // indices may run up to 4.
    for (std::size_t i = 0; i < indices.size(); ++i)
        if ((i > 0 && indices[i] <= indices[i - 1]) || indices[i] < 0 ||
            std::size_t(indices[i]) >= total)
            throw std::out_of_range("InsertObjects: no place for an object at this index");
    // Into an empty list the indices are 0..n-1: the objects are the list (a merged level's).
    if (m_objects.empty()) {
        // Ascending indices below the new size can only be 0..n-1 here, so the new objects become
        // the list as given.
        m_objects = objects;
        m_header.ObjectCount = ObjectListCount();
        Q_EMIT changed(
            TDocumentChange{TDocumentChange::Kind::ObjectsInserted, {}, -1, {}, indices, objects});
        return;
    }
    // From the back, each object that stays moves down to its place once.
    m_objects.resize(total);
    std::size_t from = total - indices.size();
    std::size_t next = indices.size();
    // Example: A B C, inserting X at 1 and Y at 4: total 5; to 4 takes Y, to 3 takes C, to 2 takes
    // B, to 1 takes X, giving A X B C Y. Going from the back writes each slot only after its old
    // content has moved on.
    for (std::size_t to = total; to-- > std::size_t(indices.front());) {
        if (next > 0 && std::size_t(indices[next - 1]) == to)
            m_objects[to] = objects[--next];
        else
            m_objects[to] = m_objects[--from];
    }
    m_header.ObjectCount = ObjectListCount();
    Q_EMIT changed(
        TDocumentChange{TDocumentChange::Kind::ObjectsInserted, {}, -1, {}, indices, objects});
}

TCellEdit::~TCellEdit()
{
    // Listeners only draw; should one fail here, the edit that is being left by an exception
    // already has an error to report.
    try {
        // A destructor is noexcept by default, so an exception escaping here would call
        // std::terminate.
        finish();
    } catch (...) {
    }
}

void TCellEdit::set(int x, int y, std::uint8_t tile)
{
    if (!insideMap(x, y))
        return;
    // Writes the document's map directly: no signal per cell, only the touched area grows.
    std::uint8_t& cell = m_document.m_map.row(y)[x];
    if (cell == tile)
        return;
    cell = tile;
    touch(QRect(x, y, 1, 1));
}

void TCellEdit::touch(const QRect& cells)
{
    // The union keeps one bounding rectangle clipped to the map: edits at 2,3 and 5,1 give 2,1
    // 4x3.
    m_touched |= cells.intersected(QRect(0, 0, MapColumns, MapRows));
}

void TCellEdit::finish()
{
    if (m_touched.isEmpty())
        return;
    const QRect touched = m_touched;
    // Cleared before emitting, so a later finish, such as the destructor's after an explicit one,
    // emits nothing more.
    m_touched = QRect();
    Q_EMIT m_document.changed(TDocumentChange{TDocumentChange::Kind::Cells, touched, -1, {}});
}

template <typename Operation>
void TLevelDocument::changeCatalogue(CatalogueChange change, Operation&& operation)
{
    // Taken before the operation so CatalogueModified is reported only when the operation flips
    // the flag.
    const bool modified = m_catalogue.Modified();
    try {
        operation(m_catalogue);
    } catch (...) {
        // A load that fails leaves the catalogue empty; every other operation changes nothing.
        if (change == CatalogueChange::EntriesEvenOnFailure)
            report(TDocumentChange::Kind::Catalogue);
        throw;
    }
    // State operations (saving, setting the flag) leave the entries alone, so only the flag's
    // report may follow.
    if (change != CatalogueChange::State)
        report(TDocumentChange::Kind::Catalogue);
    if (modified != m_catalogue.Modified())
        report(TDocumentChange::Kind::CatalogueModified);
}

void TLevelDocument::loadCatalogue(const QString& fileName)
{
    // An empty name loads nothing and reports nothing.
    if (fileName.isEmpty())
        return;
    changeCatalogue(CatalogueChange::EntriesEvenOnFailure, [&](TObjectCatalogue& c) {
        // Cleared first, so after a failed load or a refused schema none from an earlier file is
        // left.
        m_paramSchema = {};
        m_paramSchemaProblem.clear();
        c.Load(fileName);
        // A refused schema is told once and left out: the catalogue itself is sound.
        try {
            m_paramSchema = TParamSchema::loadFor(fileName);
        } catch (const EParamSchemaError& error) {
            m_paramSchemaProblem = error.message();
        }
    });
}

void TLevelDocument::saveCatalogue(const QString& fileName)
{
    changeCatalogue(CatalogueChange::State, [&](TObjectCatalogue& c) { c.Save(fileName); });
}

void TLevelDocument::clearCatalogue()
{
    changeCatalogue(CatalogueChange::Entries, [this](TObjectCatalogue& c) {
        c.Clear();
        m_paramSchema = {};
        m_paramSchemaProblem.clear();
    });
}

void TLevelDocument::addOrReplaceObjectInfo(const TObjectInfo& record, const QByteArray& nameText)
{
    changeCatalogue(CatalogueChange::Entries,
                    [&](TObjectCatalogue& c) { c.AddOrReplace(record, nameText); });
}

void TLevelDocument::appendObjectInfo(const TObjectInfo& record)
{
    changeCatalogue(CatalogueChange::Entries, [&](TObjectCatalogue& c) { c.appendEntry(record); });
}

void TLevelDocument::replaceCatalogueEntries(const std::vector<TObjectInfo>& entries)
{
    // Identical entries change nothing: no signals and no change to the modified flag.
    if (m_catalogue.sameEntries(entries))
        return;
    changeCatalogue(CatalogueChange::Entries,
                    [&](TObjectCatalogue& c) { c.replaceEntries(entries); });
}

void TLevelDocument::setCatalogueModified(bool modified)
{
    changeCatalogue(CatalogueChange::State, [&](TObjectCatalogue& c) { c.setModified(modified); });
}
