/*
 * Builds and updates the Properties panel's rows for the param of the selected objects, following
 * the param schema of their common type. refresh reads the selection summary, rebuilds the rows
 * only when the schema differs or a catalogue or reset change marked it due, and then runs every
 * row's update closure with the shared param value and the mask of bits on which all selected
 * objects agree. rebuild pairs each control with one closure in m_updates. A user edit goes
 * through push, which records one change command over the selected objects, with a mask so that
 * only the field's bits change. THistoryKeys passes Undo and Redo on to the editor's history when
 * a spin box's text has nothing to undo.
 */
#include "ParamFieldsBox.h"

#include "EditHistory.h"
#include "EditingTools.h"
#include "LevelEditor.h"
#include "Selection.h"
#include "SelectionSummary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>
#include <climits>

namespace {

// With nothing typed to take back in a spin box, Undo and Redo are the history's.
class THistoryKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    // Ignoring a ShortcutOverride tells Qt that the spin box does not want the key, so the
    // application's shortcut (the history's Undo or Redo) fires. Returning true keeps the spin box
    // from seeing the event and claiming it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            // The spin box hands the event to its text field itself, past any filter of the field.
            auto* edit = watched->findChild<QLineEdit*>();
            if ((key->matches(QKeySequence::Undo) && !edit->isUndoAvailable()) ||
                (key->matches(QKeySequence::Redo) && !edit->isRedoAvailable())) {
                event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The box starts hidden and with m_schemaDue set, so the first refresh builds the rows and shows
// the box only if a schema is found.
TParamFieldsBox::TParamFieldsBox(TLevelEditor& editor, const TSelectionSummary& summary,
                                 QWidget* parent)
    : QWidget(parent), m_editor(editor), m_summary(summary), m_form(new QFormLayout(this))
{
    setObjectName(QStringLiteral("PropertiesParamFields"));
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // A schema comes with its catalogue: the rows are built again after a load or New.
    editor.document().listen(this, [this](const TDocumentChange& change) {
        // The flag only marks the rows as stale; they are rebuilt at the next refresh, even when
        // the schema pointer is unchanged.
        if (change.kind == TDocumentChange::Kind::Catalogue ||
            change.kind == TDocumentChange::Kind::Reset)
            m_schemaDue = true;
    });
    hide();
}

void TParamFieldsBox::refresh()
{
    // With no selection, or when common gives no value, there is no type, so schema is null and
    // the box is hidden with no rows.
    const std::optional<std::int32_t> type =
        m_summary.count() > 0 ? m_summary.common(TObjectField::Type) : std::nullopt;
    const TParamTypeSchema* schema =
        type ? m_editor.document().paramSchema().forType(*type) : nullptr;
    // The comparison is by pointer: the same schema keeps its controls and only their values are
    // updated below.
    if (schema != m_shown || m_schemaDue)
        rebuild(schema);
    setVisible(schema != nullptr);
    // shared holds the param bits on which every selected object agrees; param's value counts only
    // under those bits.
    const std::uint32_t shared = m_summary.sharedBits(TObjectField::Param);
    const std::int32_t param = std::int32_t(m_summary.sharedValue(TObjectField::Param));
    for (const auto& update : m_updates)
        update(param, shared);
}

void TParamFieldsBox::rebuild(const TParamTypeSchema* schema)
{
    m_schemaDue = false;
    m_shown = schema;
    // The closures hold pointers to the row controls, so they are dropped before removeRow deletes
    // those controls.
    m_updates.clear();
    while (m_form->rowCount() > 0)
        m_form->removeRow(0);
    if (!schema)
        return;
    for (const TParamField& field : schema->fields) {
        const QString name = QStringLiteral("PropertiesField_") + field.name;
        const QString label = field.name + QLatin1Char(':');
        switch (field.kind) {
        case TParamField::Kind::Int: {
            auto* spin = new QSpinBox(this);
            spin->setObjectName(name);
            // The field's bounds are 64-bit and QSpinBox takes int, so a bound past the int range
            // is cut to INT_MIN or INT_MAX.
            const auto clampInt = [](std::int64_t v) {
                return int(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
            };
            spin->setRange(clampInt(field.min.value_or(field.lowest())),
                           clampInt(field.max.value_or(field.highest())));
            // With keyboard tracking off, typing does not change the value until Return is pressed
            // or the focus leaves.
            spin->setKeyboardTracking(false);
            spin->installEventFilter(new THistoryKeys(spin));
            m_form->addRow(label, spin);
            connect(spin, &QSpinBox::editingFinished, this, [this, spin, field] {
                const std::uint32_t shared = m_summary.sharedBits(TObjectField::Param);
                const std::int32_t param = std::int32_t(m_summary.sharedValue(TObjectField::Param));
                // When every object already holds this value, no step is pushed, so leaving the
                // field unchanged adds nothing to the history.
                const bool same =
                    (shared & field.mask()) == field.mask() && field.decode(param) == spin->value();
                // An empty text is the differ state written by the update closure, so leaving it
                // untouched changes no object.
                if (!same && !spin->text().isEmpty())
                    push(field.rangeMask(), std::uint32_t(field.encode(0, spin->value())));
                // What was typed is set: Ctrl+Z now undoes the step rather than the typing.
                QLineEdit* text = spin->findChild<QLineEdit*>();
                text->setText(text->text());
            });
            m_updates.push_back([spin, field](std::int32_t param, std::uint32_t shared) {
                // The blocker keeps setValue and clear from emitting signals, so showing a value
                // never pushes a step.
                const QSignalBlocker blocker(spin);
                if ((shared & field.mask()) == field.mask()) {
                    spin->setValue(int(field.decode(param)));
                } else {
                    spin->findChild<QLineEdit*>()->clear();
                }
            });
            break;
        }
        case TParamField::Kind::Enum: {
            auto* list = new QComboBox(this);
            list->setObjectName(name);
            // The placeholder shows while the current index is -1, which the update closure sets
            // when the objects differ.
            list->setPlaceholderText(QStringLiteral("(differ)"));
            for (const TParamField::Name& value : field.names)
                list->addItem(value.name, qlonglong(value.number));
            m_form->addRow(label, list);
            // activated fires only on the user's choice, not on the update closure's
            // setCurrentIndex.
            connect(list, &QComboBox::activated, this, [this, list, field](int item) {
                const qlonglong number = list->itemData(item).toLongLong();
                push(field.rangeMask(), std::uint32_t(field.encode(0, number)));
            });
            m_updates.push_back([list, field](std::int32_t param, std::uint32_t shared) {
                const QSignalBlocker blocker(list);
                // A value no name stands for shows as its number, last, while it is shown.
                if (list->count() > int(field.names.size()))
                    list->removeItem(list->count() - 1);
                if ((shared & field.mask()) != field.mask()) {
                    list->setCurrentIndex(-1);
                    return;
                }
                const std::int64_t value = field.decode(param);
                int item = list->findData(qlonglong(value));
                if (item < 0) {
                    list->addItem(QString::number(value), qlonglong(value));
                    item = list->count() - 1;
                }
                list->setCurrentIndex(item);
            });
            break;
        }
        case TParamField::Kind::Bool:
        case TParamField::Kind::Flags: {
            auto* row = new QHBoxLayout;
            const bool isBool = field.kind == TParamField::Kind::Bool;
            // A bool is handled as a single flag at bit field.low with an empty caption, so one
            // box per bit serves both kinds.
            const std::vector<TParamField::Name> bits =
                isBool ? std::vector<TParamField::Name>{{QString(), field.low}} : field.names;
            for (const TParamField::Name& bit : bits) {
                auto* box = new QCheckBox(bit.name, this);
                box->setObjectName(isBool ? name : name + QLatin1Char('_') + bit.name);
                row->addWidget(box);
                // bit.number is a bit position: 3 gives a mask of 0x8, and a click sets or clears
                // only that bit in every selected object.
                const std::uint32_t mask = std::uint32_t(1) << bit.number;
                connect(box, &QCheckBox::clicked, this,
                        [this, mask](bool on) { push(mask, on ? mask : 0); });
                m_updates.push_back([box, mask](std::int32_t param, std::uint32_t shared) {
                    const QSignalBlocker blocker(box);
                    // A box is tristate only while the objects differ, so clicks on a box whose
                    // value is shared go only between checked and unchecked.
                    box->setTristate(!(shared & mask));
                    box->setCheckState(!(shared & mask)              ? Qt::PartiallyChecked
                                       : std::uint32_t(param) & mask ? Qt::Checked
                                                                     : Qt::Unchecked);
                });
            }
            row->addStretch();
            m_form->addRow(label, row);
            break;
        }
        }
    }
}

// Every selected object changes in one history step; with no selection nothing is pushed.
// finishCommand runs after the push.
void TParamFieldsBox::push(std::uint32_t mask, std::uint32_t bits)
{
    const std::vector<int>& objects = m_editor.selection().objects();
    if (objects.empty())
        return;
    m_editor.history().push(new TChangeObjectsCommand(
        m_editor.document(), objects, TObjectField::Param, mask, std::int32_t(bits)));
    m_editor.tools().finishCommand();
}
