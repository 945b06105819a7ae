#include "ObjectsPanel.h"

#include "BlockCommands.h"
#include "EditCommands.h"
#include "EditHistory.h"
#include "EditingTools.h"
#include "LevelDocument.h"
#include "LevelEditor.h"
#include "LevelView.h"
#include "MapEdge.h"
#include "ObjectTable.h"
#include "Selection.h"

#include <QApplication>
#include <QCheckBox>
#include <QGlyphRun>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRawFont>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// The level pixels the view shows, those partly shown included.
QRect shownPixels(TLevelEditor& editor)
{
    const TTileMetrics& metrics = editor.document().tileMetrics();
    const QRectF cells = editor.view().shownCells();
    return QRectF(cells.x() * metrics.TileWidth, cells.y() * metrics.TileHeight,
                  cells.width() * metrics.TileWidth, cells.height() * metrics.TileHeight)
        .toAlignedRect();
}

bool isTableKey(const QKeyEvent& key)
{
    return key.matches(QKeySequence::SelectAll) ||
           (key.key() == Qt::Key_Delete && key.modifiers() == Qt::NoModifier);
}

// Paints a cell's text straight onto the row, in the view's palette and font: the style's item
// painting lays out each cell's text anew and costs most of a table's paint. Numbers are laid
// from the font's own digit glyphs, so no text is shaped for them; editing stays the styled one.
class TObjectCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const QStyle::State state = option.state;
        const QPalette::ColorGroup group = !(state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (state & QStyle::State_Active) ? QPalette::Active
                                                                            : QPalette::Inactive;
        const bool selected = state & QStyle::State_Selected;
        if (selected)
            painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        const QVariant value = index.data(Qt::DisplayRole);
        const int margin = option.widget
                               ? option.widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin,
                                                                     nullptr, option.widget) +
                                     1
                               : 3;
        const QRect room = option.rect.adjusted(margin, 0, -margin, 0);
        painter->setPen(
            option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        if (value.typeId() == QMetaType::Int) {
            if (!drawNumber(painter, option.font, room, value.toInt()))
                drawText(painter, option, room, QString::number(value.toInt()),
                         Qt::AlignRight | Qt::AlignVCenter);
        } else {
            drawText(painter, option, room, value.toString(), Qt::AlignLeft | Qt::AlignVCenter);
        }
        if (state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.rect = option.rect;
            focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            focus.backgroundColor =
                option.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
            const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
        }
    }

private:
    static void drawText(QPainter* painter, const QStyleOptionViewItem& option, const QRect& room,
                         const QString& text, int alignment)
    {
        painter->setFont(option.font);
        painter->drawText(room, alignment | Qt::TextSingleLine,
                          option.fontMetrics.elidedText(text, Qt::ElideRight, room.width()));
    }

    // Right-aligned from the digit glyphs; false when the font has none or the number is wider
    // than its room (then it is elided as text).
    bool drawNumber(QPainter* painter, const QFont& font, const QRect& room, int number) const
    {
        if (!(m_font == font) || !m_digits.isValid()) {
            m_font = font;
            m_digits = QRawFont::fromFont(font);
            if (!m_digits.isValid())
                return false;
            m_glyphs = m_digits.glyphIndexesForString(QStringLiteral("0123456789-"));
            if (m_glyphs.size() != 11 || m_glyphs.contains(0)) {
                m_digits = QRawFont();
                return false;
            }
            m_advances = m_digits.advancesForGlyphIndexes(m_glyphs);
        }
        char digits[16];
        const int length = std::snprintf(digits, sizeof digits, "%d", number);
        QList<quint32> glyphs(length);
        QList<QPointF> positions(length);
        qreal x = 0;
        for (int i = 0; i < length; ++i) {
            const int at = digits[i] == '-' ? 10 : digits[i] - '0';
            glyphs[i] = m_glyphs[at];
            positions[i] = QPointF(x, 0);
            x += m_advances[at].x();
        }
        if (x > room.width())
            return false;
        QGlyphRun run;
        run.setRawFont(m_digits);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        const qreal ascent = m_digits.ascent();
        const qreal height = ascent + m_digits.descent();
        const QPointF baseline(room.right() + 1 - x,
                               room.top() + (room.height() - height) / 2 + ascent);
        painter->drawGlyphRun(QPointF(std::round(baseline.x()), std::round(baseline.y())), run);
        return true;
    }

    mutable QFont m_font;
    mutable QRawFont m_digits;
    mutable QList<quint32> m_glyphs;
    mutable QList<QPointF> m_advances;
};

} // namespace

bool TObjectTableView::event(QEvent* event)
{
    // Taken before the window's shortcuts see them, as a text field takes its letters.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isTableKey(*key) || ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                                 key->modifiers() == Qt::NoModifier)) {
            event->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

void TObjectTableView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        Q_EMIT deleteRequested();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        state() != EditingState) {
        if (currentIndex().isValid())
            Q_EMIT activatedRow(currentIndex());
        return;
    }
    QTableView::keyPressEvent(event);
}

void TObjectTableView::selectionChanged(const QItemSelection& selected,
                                        const QItemSelection& deselected)
{
    // Thousands of scattered rows would each be measured for the region to repaint: the rows
    // shown are repainted whole instead.
    constexpr int ManyRanges = 64;
    if (selected.size() + deselected.size() > ManyRanges) {
        viewport()->update();
        return;
    }
    QTableView::selectionChanged(selected, deselected);
}

TObjectsPanel::TObjectsPanel(TLevelEditor& editor, QWidget* parent)
    : QWidget(parent), m_editor(editor), m_model(new TObjectTableModel(editor.document(), this)),
      m_proxy(new TObjectTableProxy(*m_model, this)), m_filter(new QLineEdit(this)),
      m_error(new QLabel(this)), m_inView(new QCheckBox(QStringLiteral("In view"), this)),
      m_outside(new QCheckBox(QStringLiteral("Outside the map"), this)),
      m_table(new TObjectTableView(this)), m_counts(new QLabel(this))
{
    m_filter->setObjectName(QStringLiteral("ObjectFilter"));
    m_filter->setPlaceholderText(QStringLiteral("Filter: name, type, type=20, param=0x10, x<0"));
    m_filter->setClearButtonEnabled(true);
    m_error->setObjectName(QStringLiteral("ObjectFilterError"));
    m_error->setWordWrap(true);
    m_error->hide();
    m_inView->setObjectName(QStringLiteral("ObjectsInView"));
    m_outside->setObjectName(QStringLiteral("ObjectsOutside"));
    m_table->setObjectName(QStringLiteral("ObjectTable"));
    m_counts->setObjectName(QStringLiteral("ObjectCounts"));
    m_counts->setWordWrap(true);

    // Rows of one height, so that the table never measures 100,000 of them; set before the
    // rows come, since a new default resizes every row one by one.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 4);
    m_table->setModel(m_proxy);
    // In list order from the start: enabling sorting sorts by the header's indicator, which
    // starts out descending.
    m_table->horizontalHeader()->setSortIndicator(TObjectTableModel::IndexColumn,
                                                  Qt::AscendingOrder);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(TObjectTableModel::IndexColumn, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A double click centres the view; F2 or a click on the current row's cell edits it.
    m_table->setEditTriggers(QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::SelectedClicked);
    m_model->setEditor([this](int index, const TLevelObject& after) {
        m_editor.history().push(new TChangeObjectCommand(m_editor.document(), index, after));
        m_editor.tools().finishCommand();
    });
    m_table->verticalHeader()->hide();
    // Columns as wide as their numbers, so that the table fits a panel's width.
    m_table->horizontalHeader()->setDefaultSectionSize(
        m_table->fontMetrics().horizontalAdvance(QStringLiteral("-0000000")) + 8);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Rows are what is selected: a header that marks selected columns asks of every selected
    // row at each paint.
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->setWordWrap(false);
    m_table->setItemDelegate(new TObjectCellDelegate(m_table));
    m_table->setTabKeyNavigation(false);

    auto* toggles = new QHBoxLayout;
    toggles->addWidget(m_inView);
    toggles->addWidget(m_outside);
    toggles->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_filter);
    layout->addWidget(m_error);
    layout->addLayout(toggles);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_counts);
    setTabOrder(m_filter, m_table);

    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_proxy->setFilterText(text);
        m_error->setText(m_proxy->error());
        m_error->setVisible(!m_proxy->error().isEmpty());
    });
    connect(m_inView, &QCheckBox::toggled, this, &TObjectsPanel::applyToggles);
    connect(m_outside, &QCheckBox::toggled, this, &TObjectsPanel::applyToggles);
    connect(&m_editor, &TLevelEditor::viewMoved, this, [this] {
        if (m_inView->isChecked())
            applyToggles();
    });
    editor.document().listen(this, [this](const TDocumentChange& change) {
        using Kind = TDocumentChange::Kind;
        if (m_outside->isChecked() &&
            (change.kind == Kind::Cells || change.kind == Kind::Header ||
             change.kind == Kind::TileMetrics || change.kind == Kind::Reset))
            applyToggles();
    });

    // The counts follow the shown rows, once for a burst of changes.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_proxy, signal, this, &TObjectsPanel::followCounts);
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &TObjectsPanel::followCounts);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, &TObjectsPanel::followCounts);
    connect(m_proxy, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                // The counts name types and their names only.
                if (topLeft.column() <= TObjectTableModel::NameColumn &&
                    bottomRight.column() >= TObjectTableModel::TypeColumn)
                    followCounts();
            });
    followCounts();

    // A layout change carries each selected row through as a persistent index, and the
    // selection model then merges them range by range; the selection is the editor's, so it is
    // dropped before and taken again once the rows stand.
    connect(m_model, &TObjectTableModel::manyRowsAboutToChange, this, [this] {
        m_syncing = true;
        m_table->selectionModel()->clearSelection();
        m_syncing = false;
        m_selectionDue = true;
    });
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, signal, this, &TObjectsPanel::followDueSelection);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &TObjectsPanel::followDueSelection);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TObjectsPanel::followDueSelection);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TObjectsPanel::tableSelectionChanged);
    connect(&m_editor.selection(), &TSelection::changed, this,
            &TObjectsPanel::editorSelectionChanged);
    connect(m_table, &TObjectTableView::deleteRequested, this, &TObjectsPanel::deleteSelected);
    connect(m_table, &TObjectTableView::activatedRow, this, &TObjectsPanel::centreOn);
    connect(m_table, &QAbstractItemView::doubleClicked, this, &TObjectsPanel::centreOn);
}

QSize TObjectsPanel::sizeHint() const
{
    const QSize hint = QWidget::sizeHint();
    return QSize(hint.width(),
                 std::max(hint.height(), 20 * m_table->verticalHeader()->defaultSectionSize()));
}

void TObjectsPanel::applyToggles()
{
    const TLevelDocument& document = m_editor.document();
    const TTileMetrics& metrics = document.tileMetrics();
    if (m_inView->isChecked()) {
        m_proxy->setInside(shownPixels(m_editor));
    } else {
        m_proxy->setInside(std::nullopt);
    }
    if (m_outside->isChecked()) {
        // The stored extent lies within the map: outside it is outside both.
        TStoredExtent stored;
        const QSize extent = stored.extent(document);
        m_proxy->setOutside(
            QRect(0, 0, extent.width() * metrics.TileWidth, extent.height() * metrics.TileHeight));
    } else {
        m_proxy->setOutside(std::nullopt);
    }
}

void TObjectsPanel::followCounts()
{
    if (m_countsDue)
        return;
    m_countsDue = true;
    // Posted, so that it runs with the repaint the same change asked for.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_countsDue = false;
            QStringList parts;
            for (const auto& [type, count] : m_proxy->countsByType()) {
                const QString name = QString::fromLocal8Bit(m_model->nameBytes(type));
                parts.append(name.isEmpty()
                                 ? QStringLiteral("%1: %2").arg(type).arg(count)
                                 : QStringLiteral("%1 %2: %3").arg(type).arg(name).arg(count));
            }
            m_counts->setText(parts.isEmpty() ? QStringLiteral("No objects") : parts.join(u", "));
        },
        Qt::QueuedConnection);
}

void TObjectsPanel::tableSelectionChanged()
{
    if (m_syncing)
        return;
    // Row by row: the proxy's own mapping of a selection makes a range of every cell.
    std::vector<int> objects;
    for (const QItemSelectionRange& range : m_table->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            objects.push_back(m_proxy->mapToSource(m_proxy->index(row, 0)).row());
    std::sort(objects.begin(), objects.end());
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    m_syncing = true;
    // Selected objects show outlined in the move tool, which keeps them.
    if (!objects.empty() && m_editor.state().Mode != emMoveObjects)
        m_editor.tools().chooseTool(emMoveObjects);
    m_editor.selection().setObjects(std::move(objects));
    m_syncing = false;
}

void TObjectsPanel::followDueSelection()
{
    if (std::exchange(m_selectionDue, false))
        editorSelectionChanged();
}

void TObjectsPanel::editorSelectionChanged()
{
    if (m_syncing)
        return;
    // Inside a report the selection may follow the objects before the table's rows do: the
    // rows take it once they stand.
    if (m_model->rowCount() != m_editor.document().ObjectListCount()) {
        m_selectionDue = true;
        return;
    }
    // The objects' shown rows, then as ranges of rows.
    std::vector<int> rows;
    const std::vector<int>& objects = m_editor.selection().objects();
    rows.reserve(objects.size());
    for (int object : objects)
        if (object < m_model->rowCount())
            if (const QModelIndex shown = m_proxy->mapFromSource(m_model->index(object, 0));
                shown.isValid())
                rows.push_back(shown.row());
    std::sort(rows.begin(), rows.end());
    QItemSelection selection;
    const int last = TObjectTableModel::ColumnCount - 1;
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        selection.append(
            QItemSelectionRange(m_proxy->index(rows[i], 0), m_proxy->index(rows[j], last)));
        i = j + 1;
    }
    m_syncing = true;
    // Cleared first, then selected: the selection model compares every old range with every new
    // one when it replaces a selection, which for thousands of scattered rows takes seconds.
    QItemSelectionModel& model = *m_table->selectionModel();
    if (model.hasSelection())
        model.clearSelection();
    // The ranges span whole rows already: the Rows flag would merge them one by one.
    if (!selection.isEmpty())
        model.select(selection, QItemSelectionModel::Select);
    m_syncing = false;
}

void TObjectsPanel::deleteSelected()
{
    std::vector<int> objects = m_editor.selection().objects();
    if (objects.empty())
        return;
    const TStep step = objects.size() == 1 ? TStep::DeleteObject : TStep::DeleteObjects;
    m_editor.history().push(
        new TLevelEditCommand(m_editor.document(), step, {}, std::move(objects), {}));
    m_editor.tools().finishCommand();
}

void TObjectsPanel::centreOn(const QModelIndex& index)
{
    const int row = index.data(TObjectTableModel::IndexRole).toInt();
    const TLevelDocument& document = m_editor.document();
    if (!index.isValid() || row >= document.ObjectListCount())
        return;
    const TLevelObject& object = document.ObjectAt(row);
    const QPoint point(object.X, object.Y);
    TLevelView& view = m_editor.view();
    view.centreOn(point);
    // Centred as far as the view goes, it shows the object if any place at this zoom does.
    if (shownPixels(m_editor).contains(point))
        return;
    // Beyond the map's right or bottom edge only a smaller zoom reaches: the largest step that
    // shows it. Where none does (left of or above the map), the zoom stays.
    const TZoom start = m_editor.state().Zoom;
    const QRectF cells = view.shownCells();
    const QSize size(qRound(cells.width() * document.tileMetrics().TileWidth * start.value()),
                     qRound(cells.height() * document.tileMetrics().TileHeight * start.value()));
    const auto centreAt = [&](TZoom zoom) {
        view.showAt(zoom, zoom.toView(point.x()) - size.width() / 2,
                    zoom.toView(point.y()) - size.height() / 2);
    };
    for (TZoom zoom = start; zoom.canZoomOut();) {
        zoom = zoom.zoomedOut();
        centreAt(zoom);
        if (shownPixels(m_editor).contains(point))
            return;
    }
    if (!(m_editor.state().Zoom == start))
        centreAt(start);
}
