/*
 * Shows the Preferences dialog: a list of pages beside a stack of pages for keys, theme and window
 * size, with OK and Cancel. The Theme and Window rows are registered through addRow, which shows
 * the values of m_shown at once and keeps a take closure; preferences() applies all takes to a
 * copy of m_shown. The Keys page edits m_keys, a per-command copy of the key sequences indexed
 * like the shortcut table's commands. After each change fillKeys redraws the table and showCommand
 * redraws the chosen command's list. The dialog itself applies none of these values.
 */
#include "PreferencesDialog.h"

#include "Dialogs.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum Column { CommandColumn, KeysColumn };

// Without auto-default, focus on one of these buttons does not make it the default, so Return does
// not press Add, Remove or Reset.
QPushButton* button(const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

TPreferencesDialog::TPreferencesDialog(QWidget* parent, const TPreferences& preferences,
                                       const TShortcutTable& shortcuts, const QList<TKeys>& keys)
    : QDialog(parent), m_shortcuts(shortcuts), m_keys(keys), m_shown(preferences)
{
    setObjectName(QStringLiteral("PreferencesDialog"));
    setWindowTitle(QStringLiteral("Preferences"));

    m_pageList = new QListWidget;
    m_pageList->setObjectName(QStringLiteral("PreferencesPages"));
    m_pageList->setMaximumWidth(130);
    m_pages = new QStackedWidget;
    // The list rows and the stack pages are added together in addPage, so a row number is its
    // page's index.
    connect(m_pageList, &QListWidget::currentRowChanged, m_pages, &QStackedWidget::setCurrentIndex);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("PreferencesButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(m_pageList);
    row->addWidget(m_pages, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row, 1);
    auto* note = new QLabel(QStringLiteral("Every change takes effect when you click OK."));
    note->setObjectName(QStringLiteral("PreferencesNote"));
    column->addWidget(note);
    column->addWidget(buttons);

    // Keys is added first, so row 0 opens it; m_filter exists only after addKeysPage, so the focus
    // call must come after it.
    addKeysPage();
    addThemePage();
    addWindowPage();
    m_pageList->setCurrentRow(0);
    m_filter->setFocus();
    resize(640, 460);
}

TPreferences TPreferencesDialog::preferences() const
{
    // Takes run in the order the rows were added; each theme take writes only if its radio is
    // checked, so the checked radio decides the theme.
    TPreferences result = m_shown;
    for (const auto& take : m_takes)
        take(result);
    return result;
}

void TPreferencesDialog::addPage(const QString& caption, QWidget* page)
{
    page->setObjectName(caption + QStringLiteral("Page"));
    m_pageList->addItem(caption);
    m_pages->addWidget(page);
}

QFormLayout* TPreferencesDialog::addPage(const QString& caption)
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    addPage(caption, page);
    return form;
}

// Finds a page by caption; it gives nullptr when no page has that caption or its layout is not a
// form, as with the Keys page.
QFormLayout* TPreferencesDialog::page(const QString& caption) const
{
    for (int i = 0; i < m_pageList->count(); ++i)
        if (m_pageList->item(i)->text() == caption)
            return qobject_cast<QFormLayout*>(m_pages->widget(i)->layout());
    return nullptr;
}

void TPreferencesDialog::addRow(QFormLayout* page, QWidget* control,
                                std::function<void(const TPreferences&)> show,
                                std::function<void(TPreferences&)> take, const QString& label)
{
    // With an empty label the control spans the whole row.
    if (label.isEmpty())
        page->addRow(control);
    else
        page->addRow(label, control);
    // The control shows the current value at once; take is read only when preferences() is called.
    show(m_shown);
    m_takes.push_back(std::move(take));
}

void TPreferencesDialog::addThemePage()
{
    QFormLayout* page = addPage(QStringLiteral("Theme"));
    auto* group = new QButtonGroup(this);
    const struct
    {
        TTheme theme;
        const char* name;
        const char* caption;
    } choices[] = {{TTheme::Desktop, "ThemeDesktop", "Follow the desktop"},
                   {TTheme::Light, "ThemeLight", "Light"},
                   {TTheme::Dark, "ThemeDark", "Dark"}};
    for (const auto& choice : choices) {
        auto* radio = new QRadioButton(QString::fromLatin1(choice.caption));
        radio->setObjectName(QString::fromLatin1(choice.name));
        group->addButton(radio);
        const TTheme theme = choice.theme;
        addRow(
            page, radio,
            [radio, theme](const TPreferences& p) { radio->setChecked(p.theme == theme); },
            [radio, theme](TPreferences& p) {
                if (radio->isChecked())
                    p.theme = theme;
            });
    }
    auto* note = new QLabel(QStringLiteral("The level view keeps its own colours."));
    page->addRow(note);
}

void TPreferencesDialog::addWindowPage()
{
    QFormLayout* page = addPage(QStringLiteral("Window"));
    auto* keepSize =
        new QCheckBox(QStringLiteral("Start with the size the window had when it was last closed"));
    keepSize->setObjectName(QStringLiteral("KeepWindowSize"));
    addRow(
        page, keepSize,
        [keepSize](const TPreferences& p) { keepSize->setChecked(p.keepWindowSize); },
        [keepSize](TPreferences& p) { p.keepWindowSize = keepSize->isChecked(); });
}

void TPreferencesDialog::addKeysPage()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);

    m_filter = new QLineEdit;
    m_filter->setObjectName(QStringLiteral("KeysFilter"));
    m_filter->setPlaceholderText(QStringLiteral("Filter"));
    m_filter->setClearButtonEnabled(true);
    column->addWidget(m_filter);

    m_commands = new QTreeWidget;
    m_commands->setObjectName(QStringLiteral("KeysTable"));
    m_commands->setRootIsDecorated(false);
    m_commands->setUniformRowHeights(true);
    m_commands->setHeaderLabels({QStringLiteral("Command"), QStringLiteral("Shortcut")});
    m_commands->header()->setSectionResizeMode(CommandColumn, QHeaderView::Stretch);
    column->addWidget(m_commands, 1);

    // The chosen command's sequences: one added from the editor, one removed from the list.
    auto* editRow = new QHBoxLayout;
    m_sequences = new QListWidget;
    m_sequences->setObjectName(QStringLiteral("KeySequences"));
    m_sequences->setMaximumHeight(64);
    editRow->addWidget(m_sequences, 1);
    auto* editColumn = new QVBoxLayout;
    m_newSequence = new QKeySequenceEdit;
    m_newSequence->setObjectName(QStringLiteral("NewKeySequence"));
    editColumn->addWidget(m_newSequence);
    auto* buttonRow = new QHBoxLayout;
    m_add = button("AddKeySequence", QStringLiteral("Add"));
    m_remove = button("RemoveKeySequence", QStringLiteral("Remove"));
    QPushButton* reset = button("ResetKeys", QStringLiteral("Reset"));
    reset->setToolTip(QStringLiteral("Every command's built-in keys"));
    buttonRow->addWidget(m_add);
    buttonRow->addWidget(m_remove);
    buttonRow->addStretch(1);
    buttonRow->addWidget(reset);
    editColumn->addLayout(buttonRow);
    editRow->addLayout(editColumn, 2);
    column->addLayout(editRow);

    fillKeys();
    connect(m_filter, &QLineEdit::textChanged, this, &TPreferencesDialog::filterKeys);
    connect(m_commands, &QTreeWidget::currentItemChanged, this, &TPreferencesDialog::showCommand);
    connect(m_add, &QPushButton::clicked, this, &TPreferencesDialog::addSequence);
    // A sequence is added as soon as the field ends it, as Add does; the focus leaves the field,
    // which would take Return or Tab for the start of another sequence.
    connect(m_newSequence, &QKeySequenceEdit::editingFinished, this, [this] {
        if (m_newSequence->keySequence().isEmpty())
            return;
        addSequence();
        m_sequences->setFocus(Qt::OtherFocusReason);
    });
    // Delete in the list removes the sequence chosen there.
    auto* removeKey = new QAction(m_sequences);
    removeKey->setShortcut(QKeySequence(Qt::Key_Delete));
    removeKey->setShortcutContext(Qt::WidgetShortcut);
    m_sequences->addAction(removeKey);
    connect(removeKey, &QAction::triggered, this, &TPreferencesDialog::removeSequence);
    connect(m_remove, &QPushButton::clicked, this, &TPreferencesDialog::removeSequence);
    connect(reset, &QPushButton::clicked, this, &TPreferencesDialog::resetKeys);
    // No command is chosen yet, so this leaves the list empty and Add, Remove and the sequence
    // field disabled.
    showCommand();
    addPage(QStringLiteral("Keys"), page);
}

void TPreferencesDialog::fillKeys()
{
    const auto& commands = m_shortcuts.commands();
    // Rows are created only on the first call, in command order, so a row's number equals its
    // stored command index; later calls only update the keys column.
    if (m_commands->topLevelItemCount() == 0)
        for (size_t i = 0; i < commands.size(); ++i) {
            auto* item = new QTreeWidgetItem(m_commands, {commands[i].caption, QString()});
            item->setData(CommandColumn, Qt::UserRole, int(i));
        }
    for (int row = 0; row < m_commands->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = m_commands->topLevelItem(row);
        const TKeys& keys = m_keys[item->data(CommandColumn, Qt::UserRole).toInt()];
        item->setText(KeysColumn, TShortcutTable::shownText(keys));
        // A command whose keys are no longer the built-in ones stands out.
        QFont font = item->font(KeysColumn);
        // For example, a command given one extra sequence no longer equals its built-in keys and
        // shows bold until it is reset.
        font.setBold(keys != commands[size_t(row)].builtIn);
        item->setFont(KeysColumn, font);
    }
}

void TPreferencesDialog::filterKeys(const QString& text)
{
    for (int row = 0; row < m_commands->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = m_commands->topLevelItem(row);
        // A row matches on its caption or its shown keys, case-insensitively; an empty filter
        // shows every row.
        const bool shown = text.isEmpty() ||
                           item->text(CommandColumn).contains(text, Qt::CaseInsensitive) ||
                           item->text(KeysColumn).contains(text, Qt::CaseInsensitive);
        item->setHidden(!shown);
    }
    // The first command shown is chosen, so that a filter and a key are enough.
    if (!m_commands->currentItem() || m_commands->currentItem()->isHidden())
        for (int row = 0; row < m_commands->topLevelItemCount(); ++row)
            if (!m_commands->topLevelItem(row)->isHidden()) {
                m_commands->setCurrentItem(m_commands->topLevelItem(row));
                break;
            }
}

int TPreferencesDialog::currentCommand() const
{
    const QTreeWidgetItem* item = m_commands->currentItem();
    // A chosen row hidden by the filter counts as no command, so adding and removing sequences do
    // nothing while it stays chosen.
    return item && !item->isHidden() ? item->data(CommandColumn, Qt::UserRole).toInt() : -1;
}

void TPreferencesDialog::showCommand()
{
    const int command = currentCommand();
    m_sequences->clear();
    if (command >= 0)
        for (const QKeySequence& key : m_keys[command])
            m_sequences->addItem(key.toString(QKeySequence::NativeText));
    m_add->setEnabled(command >= 0);
    m_remove->setEnabled(command >= 0);
    m_newSequence->setEnabled(command >= 0);
}

void TPreferencesDialog::addSequence()
{
    const int command = currentCommand();
    const QKeySequence key = m_newSequence->keySequence();
    if (command < 0 || key.isEmpty())
        return;
    // Cleared also when refused, so that the field's own end adds nothing.
    m_newSequence->clear();
    // A sequence the command already has is dropped without a message.
    if (m_keys[command].contains(key))
        return;
    // Two commands on one key would leave the key doing neither.
    for (qsizetype other = 0; other < m_keys.size(); ++other)
        if (other != command && m_keys[other].contains(key)) {
            dialogs().message(this,
                              {QStringLiteral("%1 is already the shortcut of \"%2\".")
                                   .arg(key.toString(QKeySequence::NativeText),
                                        m_shortcuts.commands()[size_t(other)].caption),
                               QStringLiteral("Preferences"), MsgButtons::Ok, MsgIcon::Warning});
            return;
        }
    m_keys[command].append(key);
    fillKeys();
    showCommand();
}

void TPreferencesDialog::removeSequence()
{
    const int command = currentCommand();
    const int row = m_sequences->currentRow();
    // The list is filled in the order of m_keys[command], so the chosen row is that sequence's
    // index.
    if (command < 0 || row < 0 || row >= m_keys[command].size())
        return;
    m_keys[command].removeAt(row);
    fillKeys();
    showCommand();
}

void TPreferencesDialog::resetKeys()
{
    // Every command's keys go back to the built-in ones at once, in the dialog's copy only.
    m_keys = m_shortcuts.builtInKeys();
    fillKeys();
    showCommand();
}
