#include "ObjectTable.h"

#include "LevelDocument.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

TObjectTableModel::TObjectTableModel(const TLevelDocument& document, QObject* parent)
    : QAbstractTableModel(parent), m_document(document), m_rows(document.ObjectListCount())
{
    m_document.listen(this, [this](const TDocumentChange& change) { follow(change); });
}

int TObjectTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TObjectTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QByteArray TObjectTableModel::nameBytes(int type) const
{
    const TObjectInfo* info = m_document.catalogue().FindByType(type);
    return info ? FieldText(info->Name, sizeof info->Name) : QByteArray();
}

QVariant TObjectTableModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    // Inside a removal's report the model still counts a row the document no longer has.
    if (!index.isValid() || row >= m_document.ObjectListCount())
        return {};
    if (role == IndexRole)
        return row;
    if (role == Qt::TextAlignmentRole)
        return index.column() == NameColumn ? QVariant()
                                            : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const TLevelObject& object = m_document.ObjectAt(row);
    switch (index.column()) {
    case IndexColumn:
        return row;
    case TypeColumn:
        return object.Type;
    case NameColumn:
        return QString::fromLocal8Bit(nameBytes(object.Type));
    case XColumn:
        return object.X;
    case YColumn:
        return object.Y;
    case ParamColumn:
        return object.Param;
    }
    return {};
}

Qt::ItemFlags TObjectTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const int column = index.column();
    if (m_edit &&
        (column == TypeColumn || column == XColumn || column == YColumn || column == ParamColumn))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TObjectTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int row = index.row();
    if (!m_edit || role != Qt::EditRole || !index.isValid() || row >= m_document.ObjectListCount())
        return false;
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok || number < INT32_MIN || number > INT32_MAX)
        return false;
    TLevelObject after = m_document.ObjectAt(row);
    switch (index.column()) {
    case TypeColumn:
        after.Type = std::int32_t(number);
        break;
    case XColumn:
        after.X = std::int32_t(number);
        break;
    case YColumn:
        after.Y = std::int32_t(number);
        break;
    case ParamColumn:
        after.Param = std::int32_t(number);
        break;
    default:
        return false;
    }
    if (after != m_document.ObjectAt(row))
        m_edit(row, after);
    return true;
}

QVariant TObjectTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case IndexColumn:
        return QStringLiteral("#");
    case TypeColumn:
        return tr("Type");
    case NameColumn:
        return tr("Name");
    case XColumn:
        return QStringLiteral("X");
    case YColumn:
        return QStringLiteral("Y");
    case ParamColumn:
        return tr("Param");
    }
    return {};
}

void TObjectTableModel::follow(const TDocumentChange& change)
{
    using Kind = TDocumentChange::Kind;
    switch (change.kind) {
    case Kind::ObjectInserted:
        beginInsertRows({}, change.index, change.index);
        ++m_rows;
        endInsertRows();
        break;
    case Kind::ObjectRemoved:
        beginRemoveRows({}, change.index, change.index);
        --m_rows;
        endRemoveRows();
        break;
    case Kind::ObjectReplaced: {
        // Only the columns that changed, so that a moved object leaves the counts per type and
        // a sort by another column alone.
        const TLevelObject& now = m_document.ObjectAt(change.index);
        const TLevelObject& was = change.object;
        int first = ColumnCount;
        int last = -1;
        const auto mark = [&](int from, int to) {
            first = std::min(first, from);
            last = std::max(last, to);
        };
        if (now.Type != was.Type)
            mark(TypeColumn, NameColumn);
        if (now.X != was.X)
            mark(XColumn, XColumn);
        if (now.Y != was.Y)
            mark(YColumn, YColumn);
        if (now.Param != was.Param)
            mark(ParamColumn, ParamColumn);
        if (last >= 0)
            Q_EMIT dataChanged(index(change.index, first), index(change.index, last));
        return;
    }
    case Kind::ObjectsRemoved:
    case Kind::ObjectsInserted:
        followMany(change.kind == Kind::ObjectsInserted, change.indices);
        return;
    case Kind::Catalogue:
        if (m_rows > 0)
            Q_EMIT dataChanged(index(0, NameColumn), index(m_rows - 1, NameColumn));
        return;
    case Kind::Reset:
        beginResetModel();
        m_rows = m_document.ObjectListCount();
        endResetModel();
        return;
    default:
        return;
    }
    // The rows after an insert or removal have new list indexes.
    const int first = change.kind == Kind::ObjectInserted ? change.index + 1 : change.index;
    if (first < m_rows)
        Q_EMIT dataChanged(index(first, IndexColumn), index(m_rows - 1, IndexColumn));
}

void TObjectTableModel::followMany(bool inserted, const std::vector<int>& indices)
{
    // One layout change, not a row removal or insertion each, so that a proxy sorts and filters
    // once; the persistent indexes (views' current rows, selections) follow their objects.
    Q_EMIT manyRowsAboutToChange();
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::NoLayoutChangeHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    // An inserted object lands before the old row r when fewer than r + 1 rows stood before it.
    std::vector<int> standing;
    if (inserted) {
        standing.reserve(indices.size());
        for (std::size_t i = 0; i < indices.size(); ++i)
            standing.push_back(indices[i] - int(i));
    }
    for (const QModelIndex& old : before) {
        const int row = old.row();
        int moved;
        if (inserted) {
            moved = row +
                    int(std::upper_bound(standing.begin(), standing.end(), row) - standing.begin());
        } else {
            const auto at = std::lower_bound(indices.begin(), indices.end(), row);
            moved = at != indices.end() && *at == row ? -1 : row - int(at - indices.begin());
        }
        after.append(moved < 0 ? QModelIndex() : createIndex(moved, old.column()));
    }
    m_rows = m_document.ObjectListCount();
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::NoLayoutChangeHint);
}

TObjectTableProxy::TObjectTableProxy(TObjectTableModel& model, QObject* parent)
    : QSortFilterProxyModel(parent), m_model(model)
{
    setSourceModel(&model);
    setDynamicSortFilter(true);
    setSortRole(Qt::EditRole);
}

void TObjectTableProxy::refilter()
{
    // The rows filtered anew as one layout change: the filter's own path removes and inserts
    // each run of rows apart, and a view's header counts all its rows at each.
    invalidate();
}

void TObjectTableProxy::setFilterText(const QString& text)
{
    m_filter = TObjectFilter::parse(text, &m_model.document().paramSchema());
    refilter();
}

void TObjectTableProxy::setInside(const std::optional<QRect>& pixels)
{
    m_inside = pixels;
    refilter();
}

void TObjectTableProxy::setOutside(const std::optional<QRect>& pixels)
{
    m_outside = pixels;
    refilter();
}

bool TObjectTableProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    const TLevelDocument& document = m_model.document();
    if (sourceRow >= document.ObjectListCount())
        return false;
    const TLevelObject& object = document.ObjectAt(sourceRow);
    const QPoint corner(object.X, object.Y);
    if (m_inside && !m_inside->contains(corner))
        return false;
    if (m_outside && m_outside->contains(corner))
        return false;
    if (m_filter.isEmpty())
        return true;
    return m_filter.matches(object,
                            m_filter.readsName() ? m_model.nameBytes(object.Type) : QByteArray());
}

void TObjectTableProxy::sort(int column, Qt::SortOrder order)
{
    // The list order needs no sort: the source's own order is the shown one.
    QSortFilterProxyModel::sort(
        column == TObjectTableModel::IndexColumn && order == Qt::AscendingOrder ? -1 : column,
        order);
}

bool TObjectTableProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const int l = left.row();
    const int r = right.row();
    const TLevelDocument& document = m_model.document();
    // Read from the objects themselves: a sort of 100,000 rows compares 2 million times.
    if (l < document.ObjectListCount() && r < document.ObjectListCount()) {
        const TLevelObject& a = document.ObjectAt(l);
        const TLevelObject& b = document.ObjectAt(r);
        std::int64_t order = 0;
        switch (left.column()) {
        case TObjectTableModel::TypeColumn:
            order = std::int64_t(a.Type) - b.Type;
            break;
        case TObjectTableModel::NameColumn:
            if (a.Type != b.Type)
                order =
                    QString::localeAwareCompare(QString::fromLocal8Bit(m_model.nameBytes(a.Type)),
                                                QString::fromLocal8Bit(m_model.nameBytes(b.Type)));
            break;
        case TObjectTableModel::XColumn:
            order = std::int64_t(a.X) - b.X;
            break;
        case TObjectTableModel::YColumn:
            order = std::int64_t(a.Y) - b.Y;
            break;
        case TObjectTableModel::ParamColumn:
            order = std::int64_t(a.Param) - b.Param;
            break;
        default:
            break;
        }
        if (order != 0)
            return order < 0;
    }
    // Equal keys keep list order either way, so that a sort is the same however the rows arrived.
    return sortOrder() == Qt::AscendingOrder ? l < r : l > r;
}

std::map<int, int> TObjectTableProxy::countsByType() const
{
    // The shown rows are those the filter lets through; asking it spares mapping each row. A
    // level has a few dozen types: they are looked up in a short list, the last one first, and
    // only past that in a hash.
    constexpr std::size_t Few = 64;
    std::vector<std::pair<int, int>> few;
    few.reserve(Few);
    std::unordered_map<int, int> more;
    std::size_t last = 0;
    const QModelIndex root;
    const TLevelDocument& document = m_model.document();
    // When a few of many rows are shown, mapping those costs less than asking of every row.
    const bool fewShown = rowCount() * 4 < m_model.rowCount();
    const int rows = fewShown ? rowCount() : m_model.rowCount();
    for (int row = 0; row < rows; ++row) {
        const int object = fewShown ? mapToSource(index(row, 0)).row() : row;
        if (object < 0 || object >= document.ObjectListCount() ||
            (!fewShown && !filterAcceptsRow(object, root)))
            continue;
        const int type = document.ObjectAt(object).Type;
        if (last < few.size() && few[last].first == type) {
            ++few[last].second;
            continue;
        }
        const auto at = std::find_if(few.begin(), few.end(), [type](const std::pair<int, int>& c) {
            return c.first == type;
        });
        if (at != few.end()) {
            last = std::size_t(at - few.begin());
            ++at->second;
        } else if (few.size() < Few) {
            last = few.size();
            few.emplace_back(type, 1);
        } else {
            ++more[type];
        }
    }
    std::map<int, int> counts(more.begin(), more.end());
    for (const auto& [type, count] : few)
        counts[type] += count;
    return counts;
}
