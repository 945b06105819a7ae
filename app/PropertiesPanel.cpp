/*
 * Shows the selected objects' type, position and parameter in a side panel and turns each edit
 * into one undoable step over the whole selection. Each Part is a line edit bound to one field and
 * to a mask and shift within it, so the parameter appears as a decimal, a hex, two words and four
 * bytes at once. Typing makes a part the one being edited and refreshes the others with its
 * pending bits merged in; finishing the edit commits through push, which puts a
 * TChangeObjectsCommand on the history. Changes of the selection summary or the catalogue only
 * mark a refresh as due, and one refresh then runs after the current events or when the panel next
 * shows.
 */
#include "PropertiesPanel.h"

#include "EditHistory.h"
#include "EditingTools.h"
#include "LevelDocument.h"
#include "LevelEditor.h"
#include "ParamFieldsBox.h"
#include "Selection.h"
#include "SelectionSummary.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <algorithm>
#include <set>

namespace {

// All 32 bits: a part with this mask shows its field as a whole.
constexpr std::uint32_t AllBits = ~std::uint32_t(0);
// Placeholder of an empty field, shown when the selected objects disagree on its bits.
const QString Differ = QStringLiteral("(differ)");

// The keys a text field takes while it has the focus, before any shortcut of the window.
bool isFieldKey(const QKeyEvent& key)
{
    // The keypad flag is dropped so keypad digits and Enter count as plain keys.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (key.matches(QKeySequence::SelectAll))
        return true;
    // Other combinations, such as Ctrl+S, stay the window's shortcuts.
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)
        return false;
    switch (key.key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        // A printable character typed alone or with Shift; keys with no text, such as arrows and
        // function keys, stay the window's.
        return !key.text().isEmpty() && key.text().at(0).isPrint();
    }
}

// The type box keeps the same keys, so that Delete there deletes no object.
class TypeBoxKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Accepting the shortcut override makes the key a key press of the box instead of a window
        // shortcut.
        if (event->type() == QEvent::ShortcutOverride &&
            isFieldKey(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // The editing keys are then swallowed, so neither the box nor the window acts on them;
            // printable keys still reach the box.
            if (key->matches(QKeySequence::SelectAll) || key->key() == Qt::Key_Delete ||
                key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return ||
                key->key() == Qt::Key_Enter)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

bool TPropertyField::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // With nothing typed to take back here, Undo and Redo are the history's.
        if ((key->matches(QKeySequence::Undo) && !isUndoAvailable()) ||
            (key->matches(QKeySequence::Redo) && !isRedoAvailable())) {
            // Ignoring the override lets the window's Undo or Redo shortcut fire.
            event->ignore();
            return true;
        }
        // Escape is the field's only while there is typing to take back.
        if (isFieldKey(*key) || (key->key() == Qt::Key_Escape && isModified())) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TPropertyField::keyPressEvent(QKeyEvent* event)
{
    // Escape with typing signals reverted instead of reaching QLineEdit; the panel then restores
    // every field.
    if (event->key() == Qt::Key_Escape && isModified()) {
        Q_EMIT reverted();
        event->accept();
        return;
    }
    // Decided before the base class runs, since it may ignore a key that the validator refused.
    const bool taken = isFieldKey(*event);
    QLineEdit::keyPressEvent(event);
    // A key the field has no use for (a letter its numbers refuse) is still no key of the window.
    if (taken)
        event->accept();
}

TPropertiesPanel::TPropertiesPanel(TLevelEditor& editor, QWidget* parent)
    : QWidget(parent), m_editor(editor),
      m_summary(new TSelectionSummary(editor.document(), editor.selection(), this)),
      m_count(new QLabel(this)), m_type(new QComboBox(this))
{
    m_count->setObjectName(QStringLiteral("PropertiesCount"));
    m_type->setObjectName(QStringLiteral("PropertiesType"));
    // The filter is a child of the box and goes with it.
    m_type->installEventFilter(new TypeBoxKeys(m_type));
    m_type->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_type->setMinimumContentsLength(12);

    // Each part owns its bits: the hex part shares the param's field and mask and differs only in
    // how its text is written and read.
    Part& typeNumber = addPart("PropertiesTypeNumber", TObjectField::Type, AllBits, 0);
    Part& param = addPart("PropertiesParam", TObjectField::Param, AllBits, 0);
    Part& hex = addPart("PropertiesParamHex", TObjectField::Param, AllBits, 0, true);
    Part& low = addPart("PropertiesLowWord", TObjectField::Param, 0xffff, 0);
    Part& high = addPart("PropertiesHighWord", TObjectField::Param, 0xffff0000, 16);
    Part* bytes[4];
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "PropertiesByte" + QByteArray::number(i + 1);
        // Byte i holds mask 0xff shifted by 8*i: the fourth byte has mask 0xff000000 and shift 24.
        bytes[i] =
            &addPart(name.constData(), TObjectField::Param, std::uint32_t(0xff) << (8 * i), 8 * i);
    }
    Part& x = addPart("PropertiesX", TObjectField::X, AllBits, 0);
    Part& y = addPart("PropertiesY", TObjectField::Y, AllBits, 0);

    const QString byteTips[] = {QStringLiteral("1-st"), QStringLiteral("2-nd"),
                                QStringLiteral("3-th"), QStringLiteral("4-th")};
    auto* words = new QHBoxLayout;
    words->addWidget(new QLabel(QStringLiteral("Low"), this));
    words->addWidget(low.edit, 1);
    words->addWidget(new QLabel(QStringLiteral("Hi"), this));
    words->addWidget(high.edit, 1);
    auto* byteRow = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        bytes[i]->edit->setToolTip(byteTips[i]);
        byteRow->addWidget(bytes[i]->edit, 1);
    }
    low.edit->setToolTip(QStringLiteral("Low word"));
    high.edit->setToolTip(QStringLiteral("High word"));

    auto* form = new QFormLayout(this);
    form->setContentsMargins(4, 4, 4, 4);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(m_count);
    form->addRow(QStringLiteral("Type:"), m_type);
    form->addRow(QStringLiteral("Type number:"), typeNumber.edit);
    form->addRow(QStringLiteral("Param:"), param.edit);
    form->addRow(QStringLiteral("Hex:"), hex.edit);
    form->addRow(QStringLiteral("Words:"), words);
    form->addRow(QStringLiteral("Bytes:"), byteRow);
    // The param schema's fields of the selected objects' type, under the param.
    m_paramFields = new TParamFieldsBox(editor, *m_summary, this);
    form->addRow(m_paramFields);
    form->addRow(QStringLiteral("X:"), x.edit);
    form->addRow(QStringLiteral("Y:"), y.edit);

    // activated comes only from the user's choice, not from showType setting the current item; the
    // type is pushed as the whole field.
    connect(m_type, &QComboBox::activated, this, [this](int item) {
        const QVariant type = m_type->itemData(item);
        if (type.isValid())
            push(TObjectField::Type, AllBits, std::uint32_t(type.toInt()));
    });
    connect(m_summary, &TSelectionSummary::changed, this, &TPropertiesPanel::scheduleRefresh);
    editor.document().listen(this, [this](const TDocumentChange& change) {
        // Only a new catalogue or a reset document changes the type names; other changes reach the
        // panel through the summary.
        if (change.kind == TDocumentChange::Kind::Catalogue ||
            change.kind == TDocumentChange::Kind::Reset) {
            m_typesDue = true;
            scheduleRefresh();
        }
    });
    // Fills the panel once for the starting selection.
    refresh();
}

TPropertiesPanel::Part& TPropertiesPanel::addPart(const char* name, TObjectField field,
                                                  std::uint32_t mask, int shift, bool hex)
{
    auto* edit = new TPropertyField(this);
    edit->setObjectName(QString::fromLatin1(name));
    // Numbers only: a letter is refused, but taken all the same.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(hex ? QStringLiteral("(0[xX])?[0-9A-Fa-f]{0,8}")
                               : QStringLiteral("[-+]?[0-9]{0,11}")),
        edit));
    m_parts.push_back({edit, field, mask, shift, hex});
    Part& part = m_parts.back();
    const std::size_t index = m_parts.size() - 1;
    // The slots look the part up by index when they run, not through a reference taken now.
    connect(edit, &QLineEdit::textEdited, this, [this, index] { edited(m_parts[index]); });
    connect(edit, &QLineEdit::editingFinished, this, [this, index] { commit(m_parts[index]); });
    connect(edit, &TPropertyField::reverted, this, &TPropertiesPanel::revert);
    return part;
}

// The validator admits up to 8 hex digits or a sign and 11 decimal ones, which can still exceed 32
// bits, so the range is checked here; the bits come back already shifted into the part's place.
std::optional<std::uint32_t> TPropertiesPanel::bitsOf(const Part& part, const QString& text)
{
    bool ok = false;
    // Hex text "0x1F" gives 31; no digits at all, or more than 32 bits, gives nothing.
    if (part.hex) {
        QString digits = text.trimmed();
        if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            digits = digits.mid(2);
        const qulonglong number = digits.toULongLong(&ok, 16);
        if (!ok || number > AllBits)
            return std::nullopt;
        return std::uint32_t(number);
    }
    // Empty text reads as no number and gives nothing; for a word or a byte the value is shifted
    // into place and masked, so "300" in the first byte keeps 44 (0x12C & 0xFF) and "1" in the
    // high word gives 0x10000.
    const qlonglong number = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // A whole field takes the signed 32-bit range: "-1" gives 0xFFFFFFFF and "3000000000" gives
    // nothing.
    if (part.mask == AllBits) {
        if (number < INT32_MIN || number > INT32_MAX)
            return std::nullopt;
        return std::uint32_t(std::int32_t(number));
    }
    // A word or a byte keeps the low bits of what is typed, as the properties dialog does.
    return (std::uint32_t(quint64(number)) << part.shift) & part.mask;
}

QString TPropertiesPanel::textOf(const Part& part, std::uint32_t value)
{
    // 255 in the hex part reads "0x000000FF".
    if (part.hex)
        return QStringLiteral("0x") +
               QString::number(value, 16).rightJustified(8, QLatin1Char('0')).toUpper();
    // A word or byte is shifted back down: the high word of 0x12345678 reads 4660.
    if (part.mask == AllBits)
        return QString::number(std::int32_t(value));
    return QString::number((value & part.mask) >> part.shift);
}

void TPropertiesPanel::scheduleRefresh()
{
    // One pending refresh is enough.
    if (m_refreshDue)
        return;
    m_refreshDue = true;
    // Hidden, it shows what is due when it next shows.
    if (!isVisible())
        return;
    // Once for a burst of reports: a step that moves 10,000 objects shows once.
    QTimer::singleShot(0, this, [this] {
        // A refresh made directly in between has already cleared the flag, so the timer then does
        // nothing.
        if (m_refreshDue)
            refresh();
    });
}

void TPropertiesPanel::showEvent(QShowEvent* event)
{
    // A refresh due while hidden runs before the panel appears.
    if (m_refreshDue)
        refresh();
    QWidget::showEvent(event);
}

void TPropertiesPanel::refillTypes()
{
    m_typesDue = false;
    m_type->clear();
    const TObjectCatalogue& catalogue = m_editor.document().catalogue();
    // A type listed once already is skipped, though the catalogue may hold several entries for it.
    std::set<std::int32_t> listed;
    for (int i = 0; i < catalogue.Count(); ++i) {
        const std::int32_t type = catalogue.ObjectAt(i).Type;
        if (!listed.insert(type).second)
            continue;
        // The last entry of a type names it.
        const TObjectInfo* info = catalogue.FindByType(type);
        // The name field has a fixed size, so FieldText takes it with its byte count.
        const QString name = QString::fromLocal8Bit(FieldText(info->Name, sizeof info->Name));
        // Each item reads "name (type)" and carries the type as its data, which findData matches.
        m_type->addItem(QStringLiteral("%1 (%2)").arg(name).arg(type), type);
    }
}

void TPropertiesPanel::showType(std::optional<std::int32_t> type)
{
    // An item for a type the catalogue does not describe stands last while it is shown.
    constexpr int UndescribedRole = Qt::UserRole + 1;
    const int last = m_type->count() - 1;
    // The undescribed item from the last call is removed first, so at most one is listed.
    if (last >= 0 && m_type->itemData(last, UndescribedRole).toBool())
        m_type->removeItem(last);
    if (!type) {
        // No current item shows the placeholder, "(differ)" while objects are selected.
        m_type->setCurrentIndex(-1);
        return;
    }
    int item = m_type->findData(*type);
    if (item < 0) {
        // A type absent from the catalogue gets an item of its own, marked so the next call
        // removes it.
        m_type->addItem(QStringLiteral("%1 (not in the catalogue)").arg(*type), *type);
        item = m_type->count() - 1;
        m_type->setItemData(item, true, UndescribedRole);
    }
    m_type->setCurrentIndex(item);
}

void TPropertiesPanel::refresh()
{
    m_refreshDue = false;
    if (m_typesDue)
        refillTypes();
    const int count = m_summary->count();
    // With nothing selected, typing in progress is dropped.
    if (count == 0)
        m_editing = nullptr;
    m_count->setText(count == 0   ? QStringLiteral("No object selected")
                     : count == 1 ? QStringLiteral("1 object selected")
                                  : QStringLiteral("%1 objects selected").arg(count));

    // What is being typed counts as the value of its bits.
    std::uint32_t pendingMask = 0;
    std::uint32_t pendingBits = 0;
    // Text that does not parse adds no pending bits.
    if (m_editing)
        if (const auto bits = bitsOf(*m_editing, m_editing->edit->text())) {
            pendingMask = m_editing->mask;
            pendingBits = *bits;
        }

    const QString placeholder = count == 0 ? QString() : Differ;
    m_type->setEnabled(count > 0);
    m_type->setPlaceholderText(placeholder);
    for (Part& part : m_parts) {
        part.edit->setEnabled(count > 0);
        part.edit->setPlaceholderText(placeholder);
        // The part being typed keeps the user's text.
        if (&part == m_editing)
            continue;
        // Typing 5 in the low word over a shared param of 0x00120000 gives pending mask 0xffff and
        // bits 5; the other param parts then show 0x00120005 in hex, 1179653 as a whole, high word
        // 18 and first byte 5.
        const bool pending = m_editing && m_editing->field == part.field;
        const std::uint32_t mask = pending ? pendingMask : 0;
        const std::uint32_t known = m_summary->sharedBits(part.field) | mask;
        const std::uint32_t value =
            (m_summary->sharedValue(part.field) & ~mask) | (pending ? pendingBits : 0);
        // A part shows text only when every selected object agrees on all its bits, or those bits
        // are being typed; otherwise it is empty and the placeholder shows.
        const QString text =
            count > 0 && (known & part.mask) == part.mask ? textOf(part, value) : QString();
        // setText also clears the modified flag; a field whose text already matches and that holds
        // no typing is left alone.
        if (part.edit->text() != text || part.edit->isModified())
            part.edit->setText(text);
    }
    std::optional<std::int32_t> type = m_summary->common(TObjectField::Type);
    // A pending mask means the typed type number parses, so the box follows the typing.
    if (m_editing && m_editing->field == TObjectField::Type && pendingMask)
        type = std::int32_t(pendingBits);
    showType(count > 0 ? type : std::nullopt);
    m_paramFields->refresh();
}

void TPropertiesPanel::edited(Part& part)
{
    m_editing = &part;
    refresh();
}

void TPropertiesPanel::commit(Part& part)
{
    // editingFinished also comes when the focus leaves an untouched field; that commits nothing.
    if (!part.edit->isModified())
        return;
    const std::optional<std::uint32_t> bits = bitsOf(part, part.edit->text());
    // Cleared before push, whose own refresh must then rewrite this part too.
    m_editing = nullptr;
    part.edit->setModified(false);
    // Text that gives no bits pushes nothing, and the refresh below puts back the shared value.
    if (bits)
        push(part.field, part.mask, *bits);
    refresh();
    // What was typed is set: Ctrl+Z now undoes the step rather than the typing.
    part.edit->setText(part.edit->text());
}

void TPropertiesPanel::revert()
{
    m_editing = nullptr;
    // With every flag cleared, refresh rewrites all parts from the summary.
    for (Part& part : m_parts)
        part.edit->setModified(false);
    refresh();
}

void TPropertiesPanel::push(TObjectField field, std::uint32_t mask, std::uint32_t bits)
{
    const std::vector<int>& objects = m_editor.selection().objects();
    if (objects.empty())
        return;
    // One command covers every selected object and changes only the bits of mask in the field.
    m_editor.history().push(
        new TChangeObjectsCommand(m_editor.document(), objects, field, mask, std::int32_t(bits)));
    m_editor.tools().finishCommand();
    refresh();
}

QSize TPropertiesPanel::sizeHint() const
{
    const QSize hint = QWidget::sizeHint();
    // The width is held to at most twice that of this text, but never below the minimum the layout
    // needs.
    const int wide = fontMetrics().horizontalAdvance(QStringLiteral("Type number: 0x00000000")) * 2;
    return QSize(std::max(std::min(hint.width(), wide), minimumSizeHint().width()), hint.height());
}
