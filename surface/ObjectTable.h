#pragma once

#include "LevelObject.h"
#include "ObjectFilter.h"

#include <QAbstractTableModel>
#include <QRect>
#include <QSortFilterProxyModel>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class TLevelDocument;
struct TDocumentChange;

// The placed objects as a table, one row per object in list order, read from the document as it
// stands (no copy of the list). It follows each change report in place: a replaced object changes
// its row, an insert or removal moves the rows after it, so that views and proxies keep their
// selection and scroll position; only a Reset resets the model.
class TObjectTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { IndexColumn, TypeColumn, NameColumn, XColumn, YColumn, ParamColumn, ColumnCount };
    // The object's list index, as an int, for any column.
    static constexpr int IndexRole = Qt::UserRole;

    explicit TObjectTableModel(const TLevelDocument& document, QObject* parent = nullptr);

    const TLevelDocument& document() const { return m_document; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The catalogue's name for a type, as its bytes (empty when it has none).
    QByteArray nameBytes(int type) const;

    // Type, x, y and param are edited in place through edit, which pushes the change as one
    // step; without it the table is read-only.
    using Editor = std::function<void(int index, const TLevelObject& after)>;
    void setEditor(Editor edit) { m_edit = std::move(edit); }
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

Q_SIGNALS:
    // Before the one layout change that follows many objects inserted or removed.
    void manyRowsAboutToChange();

private:
    void follow(const TDocumentChange& change);
    void followMany(bool inserted, const std::vector<int>& indices);

    const TLevelDocument& m_document;
    // The rows the model has announced; the document is already one step ahead inside a report.
    int m_rows = 0;
    Editor m_edit;
};

// The rows of a TObjectTableModel that the filter field's terms and the toggles let through,
// sortable by any column; sorting and filtering follow the objects as they change.
class TObjectTableProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TObjectTableProxy(TObjectTableModel& model, QObject* parent = nullptr);

    // The filter field's text; error() names a term it could not read.
    void setFilterText(const QString& text);
    const QString& error() const { return m_filter.error(); }

    // Only objects whose top-left corner lies in pixels (level pixels), or none when empty.
    void setInside(const std::optional<QRect>& pixels);
    // Only objects whose top-left corner lies outside pixels (level pixels), or none when empty.
    void setOutside(const std::optional<QRect>& pixels);

    // The shown rows' count for each type, in type order.
    std::map<int, int> countsByType() const;

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    void refilter();

    TObjectTableModel& m_model;
    TObjectFilter m_filter;
    std::optional<QRect> m_inside;
    std::optional<QRect> m_outside;
};
