/*
 * Edits the rule set of the editor's auto-tiling: a list of rules, the chosen rule's fields and
 * pattern grid, and the tile classes. Each edit builds a changed copy of m_rules and pushes it
 * onto the panel's own undo stack as a TRulesEdit. Both redo and undo go through putInForce, which
 * gives the rules to the auto-tiling and refills the panel. m_showing is set while the panel fills
 * its widgets or puts rules in force, so the signals those fills raise make no edits. The stack's
 * clean state stands for rules matching the file on disk. A watcher on the file's folder compares
 * the file's bytes with m_fileBytes to notice changes made outside the panel.
 */
#include "RulesPanel.h"

#include "AutoTiling.h"
#include "Dialogs.h"
#include "LevelEditor.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QUndoCommand>
#include <QVBoxLayout>

namespace {

// One edit of the panel: the rules before and after it.
class TRulesEdit : public QUndoCommand
{
public:
    // Holds whole rule sets, not differences. QUndoStack::push calls redo at once, so pushing an
    // edit also puts it in force through m_put.
    TRulesEdit(const QString& text, TAutoTileRuleSet before, TAutoTileRuleSet after,
               std::function<void(const TAutoTileRuleSet&)> put)
        : QUndoCommand(text), m_before(std::move(before)), m_after(std::move(after)),
          m_put(std::move(put))
    {
    }
    void redo() override { m_put(m_after); }
    void undo() override { m_put(m_before); }

private:
    TAutoTileRuleSet m_before;
    TAutoTileRuleSet m_after;
    std::function<void(const TAutoTileRuleSet&)> m_put;
};

// The pattern as rows of tokens, each column as wide as its widest token.
QString patternText(const TAutoTileRule& rule)
{
    // Token t lies in column t % size. For size 3 with tokens "*", "grass", "#" in the first row,
    // the widths become 1, 5 and 1.
    std::vector<qsizetype> widths(std::size_t(rule.size), 1);
    for (qsizetype t = 0; t < rule.tokens.size(); ++t)
        widths[std::size_t(t % rule.size)] =
            std::max(widths[std::size_t(t % rule.size)], rule.tokens[t].size());
    QStringList rows;
    for (int row = 0; row < rule.size; ++row) {
        QStringList cells;
        for (int column = 0; column < rule.size; ++column)
            cells += rule.tokens.value(row * rule.size + column)
                         .leftJustified(widths[std::size_t(column)], u' ');
        // A row comes out as, for example, "[* grass #]".
        rows += QStringLiteral("[") + cells.join(u' ') + QStringLiteral("]");
    }
    return rows.join(u'\n');
}

QString choicesText(const std::vector<TAutoTileChoice>& tiles)
{
    QStringList parts;
    for (const TAutoTileChoice& choice : tiles)
        parts += choice.weight == 1 ? QString::number(choice.tile)
                                    : QStringLiteral("%1:%2").arg(choice.tile).arg(choice.weight);
    return parts.join(QStringLiteral(", "));
}

// "10:3, 12" as tiles with weights; nothing for a text that is none.
std::optional<std::vector<TAutoTileChoice>> choicesFrom(const QString& text)
{
    std::vector<TAutoTileChoice> tiles;
    // Empty parts are skipped, so "10,,12" and a trailing comma are read without error.
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList pair = part.trimmed().split(u':');
        // Text with more than one colon, such as "1:2:3", fails.
        bool ok = pair.size() <= 2;
        TAutoTileChoice choice;
        // When no weight is written, the weight keeps TAutoTileChoice's default.
        choice.tile = ok ? pair[0].trimmed().toInt(&ok) : 0;
        if (ok && pair.size() == 2)
            choice.weight = pair[1].trimmed().toDouble(&ok);
        // The weight test is written as !(weight > 0), so a NaN weight fails too.
        if (!ok || choice.tile < 0 || choice.tile > 255 || !(choice.weight > 0))
            return std::nullopt;
        tiles.push_back(choice);
    }
    // Text with no tiles, such as "" or ",", gives nothing, so this function never gives a rule an
    // empty tile list.
    if (tiles.empty())
        return std::nullopt;
    return tiles;
}

} // namespace

TRulesPanel::TRulesPanel(TLevelEditor& editor, QWidget* parent) : QWidget(parent), m_editor(editor)
{
    auto* layout = new QVBoxLayout(this);
    m_file = new QLabel;
    m_file->setWordWrap(true);
    m_file->setObjectName(QStringLiteral("RulesFile"));
    layout->addWidget(m_file);

    auto* terrainRow = new QHBoxLayout;
    terrainRow->addWidget(new QLabel(tr("Terrain:")));
    m_terrain = new QComboBox;
    m_terrain->setObjectName(QStringLiteral("RulesTerrain"));
    terrainRow->addWidget(m_terrain, 1);
    layout->addLayout(terrainRow);
    // Choosing a terrain goes straight to the auto-tiling and is not an undoable edit.
    connect(m_terrain, &QComboBox::currentTextChanged, this,
            [this](const QString& name) { m_editor.autoTiling().setTerrainClass(name); });

    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("RulesList"));
    m_list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Dragging reorders the items, and the rowsMoved handler below turns the new order into an
    // edit.
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    layout->addWidget(m_list, 2);
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { showRule(); });
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // Skips the check-state changes that showRules makes while it fills the list.
        if (m_showing)
            return;
        // The item holds its rule's index in m_rules, not its row, because a drag changes rows.
        const int index = item->data(Qt::UserRole).toInt();
        const bool on = item->checkState() == Qt::Checked;
        TAutoTileRuleSet rules = m_rules;
        // An unchanged state, or an index out of range, pushes no step.
        if (index < 0 || index >= int(rules.rules.size()) ||
            rules.rules[std::size_t(index)].enabled == on)
            return;
        rules.rules[std::size_t(index)].enabled = on;
        edit(on ? tr("Enable Rule") : tr("Disable Rule"), rules);
    });
    // A drop reorders the items; the rules follow in their new order.
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        if (m_showing)
            return;
        TAutoTileRuleSet rules = m_rules;
        // Rules are taken in the new row order, through each item's stored index. After the last
        // of three rows is dragged to the top, the rows hold 2, 0, 1, and the rules follow that
        // order.
        rules.rules.clear();
        for (int row = 0; row < m_list->count(); ++row)
            rules.rules.push_back(
                m_rules.rules[std::size_t(m_list->item(row)->data(Qt::UserRole).toInt())]);
        edit(tr("Move Rule"), rules);
    });

    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(tr("Add"));
    add->setObjectName(QStringLiteral("RulesAdd"));
    auto* remove = new QPushButton(tr("Remove"));
    remove->setObjectName(QStringLiteral("RulesRemove"));
    auto* undo = new QPushButton(tr("Undo"));
    undo->setObjectName(QStringLiteral("RulesUndo"));
    auto* redo = new QPushButton(tr("Redo"));
    redo->setObjectName(QStringLiteral("RulesRedo"));
    auto* save = new QPushButton(tr("Save"));
    save->setObjectName(QStringLiteral("RulesSave"));
    for (QPushButton* button : {add, remove, undo, redo, save})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, [this] {
        TAutoTileRuleSet rules = m_rules;
        TAutoTileRule rule;
        rule.name = tr("new rule");
        // The new rule's one token is the first class's name, or "*" when there are no classes.
        rule.tokens = {rules.classes.empty() ? QStringLiteral("*") : rules.classes.front().name};
        // The & 0xff keeps the current tile within 0..255.
        rule.tiles = {{m_editor.state().CurrentTile & 0xff, 1}};
        // The new rule goes after the chosen one, or at the end when none is chosen.
        const int at = currentRule() < 0 ? int(rules.rules.size()) : currentRule() + 1;
        rules.rules.insert(rules.rules.begin() + at, rule);
        edit(tr("Add Rule"), rules);
        // Runs after edit has refilled the list, so the new rule ends up chosen.
        m_list->setCurrentRow(at);
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        const int index = currentRule();
        if (index < 0)
            return;
        TAutoTileRuleSet rules = m_rules;
        // The index comes from currentRule, so it points into m_rules even after drags.
        rules.rules.erase(rules.rules.begin() + index);
        edit(tr("Remove Rule"), rules);
    });
    connect(undo, &QPushButton::clicked, &m_stack, &QUndoStack::undo);
    connect(redo, &QPushButton::clicked, &m_stack, &QUndoStack::redo);
    connect(&m_stack, &QUndoStack::canUndoChanged, undo, &QWidget::setEnabled);
    connect(&m_stack, &QUndoStack::canRedoChanged, redo, &QWidget::setEnabled);
    // Save is enabled only while the stack holds edits that are not saved.
    connect(&m_stack, &QUndoStack::cleanChanged, save,
            [save](bool clean) { save->setEnabled(!clean); });
    // All three buttons start disabled, because the stack's signals fire only when its state
    // changes.
    undo->setEnabled(false);
    redo->setEnabled(false);
    save->setEnabled(false);
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });

    // The chosen rule.
    auto* form = new QFormLayout;
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("RuleName"));
    form->addRow(tr("Name:"), m_name);
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        const QString name = m_name->text();
        // editRule ignores an unchanged name, so leaving the field without a change adds no step.
        editRule([&](TAutoTileRule& rule) { rule.name = name; }, tr("Rename Rule"));
    });
    m_size = new QSpinBox;
    m_size->setObjectName(QStringLiteral("RuleSize"));
    m_size->setRange(1, AutoTileMaxSize);
    // A step of 2 keeps an odd size odd; an even size typed in is ignored by the handler below.
    m_size->setSingleStep(2);
    form->addRow(tr("Size:"), m_size);
    connect(m_size, &QSpinBox::valueChanged, this, [this](int size) {
        // An even size is skipped, so the pattern always keeps a middle cell.
        if (m_showing || size % 2 == 0)
            return;
        editRule(
            [size](TAutoTileRule& rule) {
                // The pattern grows or shrinks around its middle.
                QStringList tokens;
                // Going from 3 to 5 gives a shift of 1: old cell (0, 0) moves to (1, 1), and the
                // new outer ring is "*". Going from 5 to 3 gives a shift of -1: new (0, 0) takes
                // old (1, 1), and the old outer ring is dropped.
                const int shift = (size - rule.size) / 2;
                for (int row = 0; row < size; ++row)
                    for (int column = 0; column < size; ++column) {
                        const int r = row - shift;
                        const int c = column - shift;
                        tokens += r >= 0 && c >= 0 && r < rule.size && c < rule.size
                                      ? rule.tokens.value(r * rule.size + c)
                                      : QStringLiteral("*");
                    }
                rule.size = size;
                rule.tokens = tokens;
            },
            tr("Pattern Size"));
    });
    m_patternBox = new QWidget;
    m_pattern = new QGridLayout(m_patternBox);
    m_pattern->setSpacing(1);
    m_pattern->setContentsMargins(0, 0, 0, 0);
    form->addRow(tr("Pattern:"), m_patternBox);
    auto* tilesRow = new QHBoxLayout;
    m_tiles = new QLineEdit;
    m_tiles->setObjectName(QStringLiteral("RuleTiles"));
    m_tiles->setToolTip(tr("Tiles written, each as tile or tile:weight"));
    auto* addTile = new QPushButton(tr("+ Current Tile"));
    addTile->setObjectName(QStringLiteral("RuleAddTile"));
    tilesRow->addWidget(m_tiles, 1);
    tilesRow->addWidget(addTile);
    form->addRow(tr("Tiles:"), tilesRow);
    connect(m_tiles, &QLineEdit::editingFinished, this, [this] {
        // Text that can't be read is replaced with the rule's tiles again, through showRule.
        if (const auto tiles = choicesFrom(m_tiles->text()))
            editRule([&](TAutoTileRule& rule) { rule.tiles = *tiles; }, tr("Rule Tiles"));
        else
            showRule();
    });
    connect(addTile, &QPushButton::clicked, this, [this] {
        const int tile = m_editor.state().CurrentTile & 0xff;
        editRule(
            [tile](TAutoTileRule& rule) {
                // The current tile is appended with a weight of 1.
                rule.tiles.push_back({tile, 1});
            },
            tr("Rule Tiles"));
    });
    m_chance = new QDoubleSpinBox;
    m_chance->setObjectName(QStringLiteral("RuleChance"));
    m_chance->setRange(0, 1);
    m_chance->setDecimals(3);
    m_chance->setSingleStep(0.05);
    form->addRow(tr("Chance:"), m_chance);
    connect(m_chance, &QDoubleSpinBox::editingFinished, this, [this] {
        const double chance = m_chance->value();
        // The spin box keeps the chance within 0..1.
        editRule([chance](TAutoTileRule& rule) { rule.chance = chance; }, tr("Rule Chance"));
    });
    layout->addLayout(form);

    // The classes, "name: tiles", edited in place; the current tile joins the chosen class.
    m_classes = new QListWidget;
    m_classes->setObjectName(QStringLiteral("RulesClasses"));
    layout->addWidget(new QLabel(tr("Classes:")));
    layout->addWidget(m_classes, 1);
    auto* classButtons = new QHBoxLayout;
    auto* addClass = new QPushButton(tr("Add Class"));
    addClass->setObjectName(QStringLiteral("RulesAddClass"));
    auto* addToClass = new QPushButton(tr("+ Current Tile"));
    addToClass->setObjectName(QStringLiteral("RulesAddToClass"));
    classButtons->addWidget(addClass);
    classButtons->addWidget(addToClass);
    layout->addLayout(classButtons);
    connect(addClass, &QPushButton::clicked, this, [this] {
        TAutoTileRuleSet rules = m_rules;
        QString name = QStringLiteral("class");
        // Takes the first free name in the order "class", "class2", "class3" and so on.
        for (int n = 2; rules.findClass(name); ++n)
            name = QStringLiteral("class%1").arg(n);
        rules.classes.push_back({name, {m_editor.state().CurrentTile & 0xff}});
        edit(tr("Add Class"), rules);
    });
    connect(addToClass, &QPushButton::clicked, this, [this] {
        const int row = m_classes->currentRow();
        if (row < 0 || row >= int(m_rules.classes.size()))
            return;
        TAutoTileRuleSet rules = m_rules;
        std::vector<int>& tiles = rules.classes[std::size_t(row)].tiles;
        const int tile = m_editor.state().CurrentTile & 0xff;
        // A tile already in the class is not added a second time.
        if (std::find(tiles.begin(), tiles.end(), tile) == tiles.end())
            tiles.push_back(tile);
        edit(tr("Class Tiles"), rules);
        m_classes->setCurrentRow(row);
    });
    connect(m_classes, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (m_showing)
            return;
        const int row = m_classes->row(item);
        const QString text = item->text();
        // With no colon, left(-1) and mid(0) both give the whole text, and the parser then judges
        // it.
        const qsizetype colon = text.indexOf(u':');
        TAutoTileRuleSet rules = m_rules;
        TAutoTileClass& changed = rules.classes[std::size_t(row)];
        const QString oldName = changed.name;
        try {
            // The text read as a rules file's class would be.
            const QJsonObject classes{{text.left(colon).trimmed(), text.mid(colon + 1).trimmed()}};
            const TAutoTileRuleSet one = ParseAutoTileRules(
                QJsonDocument(QJsonObject{{QStringLiteral("classes"), classes},
                                          {QStringLiteral("rules"), QJsonArray()}})
                    .toJson(),
                tr("class"));
            changed = one.classes.front();
            // The rules that named the class by its old name follow it.
            for (TAutoTileRule& rule : rules.rules)
                for (QString& token : rule.tokens) {
                    // A token such as "grass|!water" is split into its alternatives, so a rename
                    // of grass gives each alternative, including the "!" form, the new name.
                    QStringList parts = token.split(u'|');
                    for (QString& part : parts)
                        if (part == oldName)
                            part = changed.name;
                        else if (part == u'!' + oldName)
                            part = u'!' + changed.name;
                    token = parts.join(u'|');
                }
            edit(tr("Edit Class"), rules);
        } catch (const TError& e) {
            // The parse error is shown in the file label, and the list is refilled from m_rules,
            // which discards the typed text.
            m_file->setText(e.message());
            showRules();
        }
    });

    // rulesChanged fires for rules read from the file, and for rules the panel itself puts in
    // force.
    connect(&m_editor.autoTiling(), &TAutoTiling::rulesChanged, this, [this] { followRules(); });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        QFile file(m_editor.autoTiling().fileName());
        // The folder signal fires for any file in it, so only a change in the rules file's bytes
        // counts. A file that can't be read compares as empty.
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (bytes != m_fileBytes)
            fileChangedOnDisk();
    });
    followRules();
}

void TRulesPanel::addItems(QMainWindow& window, QMenu& tools, QMenu& view, QStatusBar& status)
{
    TAutoTiling& tiling = m_editor.autoTiling();
    tools.addSeparator();
    QAction* apply = tools.addAction(tr("Apply &Rules"));
    apply->setObjectName(QStringLiteral("ToolsApplyRules"));
    // The action is also added to the window, so its Ctrl+Shift+R shortcut works.
    apply->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    window.addAction(apply);
    connect(apply, &QAction::triggered, this, [this] { m_editor.autoTiling().applyRules(); });
    QAction* whilePainting = tools.addAction(tr("Apply Rules While &Painting"));
    whilePainting->setObjectName(QStringLiteral("ToolsApplyRulesWhilePainting"));
    whilePainting->setCheckable(true);
    connect(whilePainting, &QAction::toggled, this,
            [this](bool on) { m_editor.autoTiling().setApplyWhilePainting(on); });

    QAction* unmatched = view.addAction(tr("Show &Unmatched Cells"));
    unmatched->setObjectName(QStringLiteral("ViewShowUnmatched"));
    unmatched->setCheckable(true);
    m_unmatched = new QLabel;
    m_unmatched->setObjectName(QStringLiteral("StatusUnmatched"));
    m_unmatched->hide();
    status.addPermanentWidget(m_unmatched);
    // The overlay is refreshed and the view flushed, so unmatched cells show or vanish at once.
    connect(unmatched, &QAction::toggled, this, [this](bool on) {
        m_editor.autoTiling().setShowUnmatched(on);
        m_unmatched->setVisible(on);
        m_editor.tools().refreshOverlay();
        m_editor.view().flush();
    });
    connect(&tiling, &TAutoTiling::unmatchedChanged, this, [this] {
        m_unmatched->setText(tr("Unmatched: %1").arg(m_editor.autoTiling().unmatchedCount()));
        if (m_editor.autoTiling().showUnmatched()) {
            m_editor.tools().refreshOverlay();
            m_editor.view().flush();
        }
    });
    connect(&tiling, &TAutoTiling::rulesChanged, this, [this, &status] {
        // Only a refusal from the auto-tiling is put in the status bar.
        if (!m_editor.autoTiling().refusal().isEmpty())
            status.showMessage(m_editor.autoTiling().refusal());
    });
}

int TRulesPanel::currentRule() const
{
    QListWidgetItem* item = m_list->currentItem();
    // Gives the rule index stored in the item, or -1 when no item is chosen.
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void TRulesPanel::followRules()
{
    TAutoTiling& tiling = m_editor.autoTiling();
    // The panel takes the auto-tiling's rules when it has no unsaved edits, or when those rules
    // differ from its own. During putInForce, m_showing is set, so rules that the panel itself
    // just set neither replace m_rules nor clear its history.
    if (m_stack.isClean() || tiling.rules().rules != m_rules.rules) {
        // Rules from the file (another level, bitmap or a reading again): the panel's history
        // starts anew.
        if (!m_showing) {
            m_rules = tiling.rules();
            m_stack.clear();
        }
    }
    QFile file(tiling.fileName());
    // Stores the file's bytes for the watcher to compare with; they are empty when there is no
    // file or it can't be read.
    m_fileBytes = !tiling.fileName().isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                                 : QByteArray();
    watch();
    showRules();
}

void TRulesPanel::watch()
{
    // Only the folder of the current rules file is watched, so any earlier folder is dropped
    // first.
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    const QString name = m_editor.autoTiling().fileName();
    if (!name.isEmpty())
        m_watcher.addPath(QFileInfo(name).absolutePath());
}

void TRulesPanel::putInForce(const TAutoTileRuleSet& rules)
{
    m_rules = rules;
    // m_showing stays set during setRules, so the followRules run by rulesChanged keeps m_rules
    // and the undo history.
    m_showing = true;
    try {
        m_editor.autoTiling().setRules(rules);
    } catch (const TError& e) {
        m_file->setText(e.message());
    }
    m_showing = false;
    showRules();
}

void TRulesPanel::edit(const QString& step, const TAutoTileRuleSet& rules)
{
    // The edit's before-state is the current m_rules. push runs redo, which puts rules in force
    // right away.
    m_stack.push(new TRulesEdit(step, m_rules, rules,
                                [this](const TAutoTileRuleSet& set) { putInForce(set); }));
}

void TRulesPanel::editRule(const std::function<void(TAutoTileRule&)>& change, const QString& step)
{
    const int index = currentRule();
    // m_showing guards against the signals that showRule raises while it sets the fields.
    if (m_showing || index < 0 || index >= int(m_rules.rules.size()))
        return;
    TAutoTileRuleSet rules = m_rules;
    change(rules.rules[std::size_t(index)]);
    // An unchanged rule pushes no step.
    if (rules.rules[std::size_t(index)] == m_rules.rules[std::size_t(index)])
        return;
    edit(step, rules);
}

void TRulesPanel::showRules()
{
    const TAutoTiling& tiling = m_editor.autoTiling();
    m_showing = true;
    // The chosen rows are remembered and restored after the refill, clamped when the lists got
    // shorter; -1 stays as no choice.
    const int row = m_list->currentRow();
    // The label shows no bitmap, or the auto-tiling's refusal, or the file name with " *" while
    // there are unsaved edits.
    m_file->setText(
        tiling.fileName().isEmpty() ? tr("No tile bitmap: no rules.")
        : !tiling.refusal().isEmpty()
            ? tiling.refusal()
            : QStringLiteral("%1%2").arg(QFileInfo(tiling.fileName()).fileName(),
                                         isModified() ? QStringLiteral(" *") : QString()));
    m_list->clear();
    for (std::size_t i = 0; i < m_rules.rules.size(); ++i) {
        const TAutoTileRule& rule = m_rules.rules[i];
        // An item reads, for example, "2. corner → 10:3, 12" on one line and the pattern rows
        // below it.
        auto* item = new QListWidgetItem(QStringLiteral("%1. %2 \u2192 %3\n%4")
                                             .arg(i + 1)
                                             .arg(rule.name.isEmpty() ? tr("(unnamed)") : rule.name,
                                                  choicesText(rule.tiles), patternText(rule)));
        item->setData(Qt::UserRole, int(i));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                       Qt::ItemIsDragEnabled);
        item->setCheckState(rule.enabled ? Qt::Checked : Qt::Unchecked);
        m_list->addItem(item);
    }
    m_list->setCurrentRow(std::min(row, m_list->count() - 1));
    // The terrain is kept by name when its class still exists; otherwise the combo's first class
    // is used.
    const QString terrain = m_terrain->currentText();
    m_terrain->clear();
    const int classRow = m_classes->currentRow();
    m_classes->clear();
    for (const TAutoTileClass& each : m_rules.classes) {
        m_terrain->addItem(each.name);
        auto* item = new QListWidgetItem(
            QStringLiteral("%1: %2").arg(each.name, AutoTileTilesText(each.tiles)));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        m_classes->addItem(item);
    }
    m_classes->setCurrentRow(std::min(classRow, m_classes->count() - 1));
    if (m_terrain->findText(terrain) >= 0)
        m_terrain->setCurrentText(terrain);
    // Clearing and filling the combo also fire its change handler, so the terrain that ends up
    // shown is passed once more here.
    m_editor.autoTiling().setTerrainClass(m_terrain->currentText());
    m_showing = false;
    // Runs after m_showing is cleared, because showRule returns at once while it is set.
    showRule();
}

void TRulesPanel::showRule()
{
    if (m_showing)
        return;
    m_showing = true;
    const int index = currentRule();
    const bool has = index >= 0 && index < int(m_rules.rules.size());
    const TAutoTileRule rule = has ? m_rules.rules[std::size_t(index)] : TAutoTileRule{};
    for (QWidget* field : std::initializer_list<QWidget*>{m_name, m_size, m_tiles, m_chance})
        field->setEnabled(has);
    m_name->setText(rule.name);
    m_size->setValue(rule.size);
    m_tiles->setText(choicesText(rule.tiles));
    m_chance->setValue(rule.chance);
    // The pattern grid is rebuilt each time, and the old combo boxes are deleted.
    while (QLayoutItem* item = m_pattern->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Offers "*", "#", each class and each "!class". The boxes are editable, so tile numbers and
    // "a|b" can be typed too.
    QStringList choices{QStringLiteral("*"), QStringLiteral("#")};
    for (const TAutoTileClass& each : m_rules.classes)
        choices += each.name;
    for (const TAutoTileClass& each : m_rules.classes)
        choices += u'!' + each.name;
    for (int t = 0; has && t < rule.tokens.size(); ++t) {
        auto* cell = new QComboBox;
        cell->setObjectName(QStringLiteral("RuleCell%1").arg(t));
        cell->setEditable(true); // a tile number, or a|b
        cell->addItems(choices);
        // The token is set before the handler is connected, so setting it makes no edit.
        cell->setCurrentText(rule.tokens[t]);
        cell->setToolTip(tr("* anything, # outside the map, a class, !class, a tile, a|b"));
        m_pattern->addWidget(cell, t / rule.size, t % rule.size);
        connect(cell, &QComboBox::currentTextChanged, this, [this, t](const QString& token) {
            // Text that is empty or holds a space is not taken as a token.
            if (token.trimmed().isEmpty() || token.contains(u' '))
                return;
            editRule([&](TAutoTileRule& edited) { edited.tokens[t] = token.trimmed(); },
                     tr("Pattern Cell"));
        });
    }
    m_showing = false;
}

bool TRulesPanel::save()
{
    const QString name = m_editor.autoTiling().fileName();
    // With no rules file name there is nothing to save to, and false is returned.
    if (name.isEmpty())
        return false;
    try {
        SaveAutoTileRules(m_rules, name);
    } catch (const TError& e) {
        dialogs().message(this, {e.message(), tr("Rules"), MsgButtons::Ok, MsgIcon::Error});
        return false;
    }
    // m_fileBytes is set to what was written, so the watcher doesn't take the panel's own save for
    // a change made outside.
    m_fileBytes = AutoTileRulesJson(m_rules);
    // Marking the stack clean disables Save, and the refill drops the " *".
    m_stack.setClean();
    showRules();
    return true;
}

void TRulesPanel::fileChangedOnDisk()
{
    QFile file(m_editor.autoTiling().fileName());
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // With no unsaved edits, the file is read again without asking.
    if (isModified()) {
        const MsgResult answer = dialogs().message(
            this, {tr("The rules file %1 changed on disk, and the Rules panel holds edits not "
                      "saved. Read the file again and drop the edits?")
                       .arg(m_editor.autoTiling().fileName()),
                   tr("Rules"), MsgButtons::YesNo, MsgIcon::Question});
        if (answer != MsgResult::Yes) {
            // The panel's edits stay; asked again at the next change.
            m_fileBytes = bytes;
            return;
        }
    }
    // The history is cleared before the reload, so the followRules that comes from the reload sees
    // a clean stack and takes the rules from the file.
    m_stack.clear();
    m_editor.autoTiling().reload();
}

bool TRulesPanel::askToKeepEdits()
{
    // Gives false only for Cancel, or for a save that fails. No clears the history, which drops
    // the panel's edits from it.
    if (!isModified())
        return true;
    const MsgResult answer = dialogs().message(
        this, {tr("Save the changes to the rules file %1?").arg(m_editor.autoTiling().fileName()),
               tr("Rules"), MsgButtons::YesNoCancel, MsgIcon::Question});
    if (answer == MsgResult::Cancel)
        return false;
    if (answer == MsgResult::Yes)
        return save();
    m_stack.clear();
    return true;
}
