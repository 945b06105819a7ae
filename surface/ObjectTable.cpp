#include "ObjectTable.h"

#include "LevelDocument.h"

#include <cstdint>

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
    case Kind::ObjectReplaced:
        Q_EMIT dataChanged(index(change.index, 0), index(change.index, ColumnCount - 1));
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

TObjectTableProxy::TObjectTableProxy(TObjectTableModel& model, QObject* parent)
    : QSortFilterProxyModel(parent), m_model(model)
{
    setSourceModel(&model);
    setDynamicSortFilter(true);
    setSortRole(Qt::EditRole);
}

void TObjectTableProxy::setFilterText(const QString& text)
{
    m_filter = TObjectFilter::parse(text);
    invalidateFilter();
}

void TObjectTableProxy::setInside(const std::optional<QRect>& pixels)
{
    m_inside = pixels;
    invalidateFilter();
}

void TObjectTableProxy::setOutside(const std::optional<QRect>& pixels)
{
    m_outside = pixels;
    invalidateFilter();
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

bool TObjectTableProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QVariant a = left.data(Qt::EditRole);
    const QVariant b = right.data(Qt::EditRole);
    if (left.column() == TObjectTableModel::NameColumn) {
        const int order = QString::localeAwareCompare(a.toString(), b.toString());
        if (order != 0)
            return order < 0;
    } else if (a.toLongLong() != b.toLongLong()) {
        return a.toLongLong() < b.toLongLong();
    }
    // Equal keys keep list order either way, so that a sort is the same however the rows arrived.
    return sortOrder() == Qt::AscendingOrder ? left.row() < right.row() : left.row() > right.row();
}

std::map<int, int> TObjectTableProxy::countsByType() const
{
    std::map<int, int> counts;
    const TLevelDocument& document = m_model.document();
    for (int row = 0, rows = rowCount(); row < rows; ++row) {
        const int source = mapToSource(index(row, 0)).row();
        if (source < document.ObjectListCount())
            ++counts[document.ObjectAt(source).Type];
    }
    return counts;
}
