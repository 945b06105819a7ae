/*
 * Gathers the window's commands from its menus and its own actions, keeps each command's keys as
 * first found as its built-in ones, and carries keys between the actions, the settings file and
 * the controls' hints. Every list of keys that keys(), builtInKeys(), read(), apply() and write()
 * take or give is indexed in the order of m_commands, so a list from one table means nothing to
 * another. Each followed hint or tool tip keeps a stem without its " (key)" part, and
 * showKeyInHints() rebuilds the full text from the shortcuts in force after apply() or
 * retranslateHints().
 */
#include "PreferencesKeys.h"

#include "Hints.h"
#include "IniFile.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <algorithm>

const QString TShortcutTable::Section = QStringLiteral("Shortcuts");

namespace {

// Joins a command's sequences in both the stored and the shown text; reading splits on it, drops
// empty parts and trims each one.
const QString Separator = QStringLiteral("; ");

// A doubled ampersand is a literal one, so it is parked as a placeholder character while the
// single accelerator marks are removed: "Save &As && Close" becomes "Save As & Close".
QString withoutAccelerator(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

const QString PathSeparator = QStringLiteral(" \u203A ");

// Each item with its caption, "File › Save": the menus it stands in, from the menu bar down.
void collect(QMenu* menu, const QString& path, const QMenu* rebuilt,
             QList<std::pair<QAction*, QString>>& into)
{
    // Separators are skipped; a submenu adds its title to the path and is walked in turn, except
    // the rebuilt menu, whose items are left out altogether.
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        const QString caption = path + PathSeparator + withoutAccelerator(action->text());
        if (action->menu()) {
            if (action->menu() != rebuilt)
                collect(action->menu(), caption, rebuilt, into);
        } else {
            into.append({action, caption});
        }
    }
}

// The text a hint names a key by: its first sequence's.
QString hintKey(const TKeys& keys)
{
    // With no keys the text is empty, so a suffix built from it is " ()".
    return keys.isEmpty() ? QString() : keys.first().toString(QKeySequence::NativeText);
}

QString hintSuffix(const TKeys& keys)
{
    return QStringLiteral(" (") + hintKey(keys) + QLatin1Char(')');
}

} // namespace

TShortcutTable::TShortcutTable(QWidget& window, QMenuBar& menuBar, const QMenu* rebuilt)
{
    QList<std::pair<QAction*, QString>> actions;
    // Each top-level menu's title starts its items' paths, so "&Edit" leads to "Edit › Undo".
    for (QAction* action : menuBar.actions())
        if (action->menu())
            collect(action->menu(), withoutAccelerator(action->text()), rebuilt, actions);
    const auto listed = [&actions](QAction* action) {
        return std::any_of(actions.begin(), actions.end(),
                           [action](const auto& entry) { return entry.first == action; });
    };
    // The window's own actions that no menu shows: named by their text alone.
    for (QAction* action : window.actions())
        if (!action->isSeparator() && !action->menu() && !listed(action) &&
            !(rebuilt && action->associatedObjects().contains(rebuilt)))
            actions.append({action, withoutAccelerator(action->text())});
    // Only actions with an object name become commands, as the settings file names each by it;
    // menu items come first, then the window's own, in the order found.
    for (const auto& [action, caption] : actions)
        if (!action->objectName().isEmpty())
            m_commands.push_back({action, caption, action->shortcuts()});
    // Buttons that show a command: a tool tip of the form "Brush (B)" follows the key.
    for (const Command& command : m_commands) {
        const QString tip = command.action->toolTip();
        // A tool tip counts only if it ends in exactly the built-in key's suffix; "Brush (B)" is
        // kept with the stem "Brush".
        if (!command.builtIn.isEmpty() && tip.endsWith(hintSuffix(command.builtIn)))
            m_tips.push_back({nullptr, command.action,
                              tip.left(tip.size() - hintSuffix(command.builtIn).size()),
                              command.builtIn});
    }
}

QList<TKeys> TShortcutTable::keys() const
{
    QList<TKeys> result;
    for (const Command& command : m_commands)
        result.append(command.action->shortcuts());
    return result;
}

QList<TKeys> TShortcutTable::builtInKeys() const
{
    QList<TKeys> result;
    for (const Command& command : m_commands)
        result.append(command.builtIn);
    return result;
}

void TShortcutTable::apply(const QList<TKeys>& keys)
{
    // Runs to the shorter of the two lists and sets only the shortcuts that differ, so untouched
    // actions are left alone; the hints are refreshed either way.
    for (size_t i = 0; i < m_commands.size() && qsizetype(i) < keys.size(); ++i)
        if (m_commands[i].action->shortcuts() != keys[qsizetype(i)])
            m_commands[i].action->setShortcuts(keys[qsizetype(i)]);
    showKeyInHints();
}

QList<TKeys> TShortcutTable::read(const IniFile& ini) const
{
    QList<TKeys> result;
    // A value no key can stand for tells that the command is not named.
    const QString absent = QStringLiteral("\x01");
    for (const Command& command : m_commands) {
        const QString text = ini.readString(Section, command.action->objectName(), absent);
        // A value that is present but holds no readable sequence gives an empty list, so that
        // command then has no key.
        result.append(text == absent ? command.builtIn : fromPortableText(text));
    }
    return result;
}

void TShortcutTable::write(IniFile& ini, const QList<TKeys>& keys) const
{
    const QString absent = QStringLiteral("\x01");
    for (size_t i = 0; i < m_commands.size() && qsizetype(i) < keys.size(); ++i) {
        const QString name = m_commands[i].action->objectName();
        const QString stored = ini.readString(Section, name, absent);
        // Keys equal to the built-in ones are removed from the file if stored; others are written
        // only when their text differs from what is stored, so unchanged keys are not rewritten.
        if (keys[qsizetype(i)] == m_commands[i].builtIn) {
            if (stored != absent)
                ini.deleteKey(Section, name);
        } else if (const QString text = portableText(keys[qsizetype(i)]); text != stored) {
            ini.writeString(Section, name, text);
        }
    }
}

void TShortcutTable::nameKeyInHint(QWidget* control, QAction* action)
{
    const QString text = hint(control);
    const TKeys keys = action->shortcuts();
    // The hint is followed only if it now ends with the action's current key, and that key becomes
    // the hint's built-in one; an action with no key, or a hint naming another key, is left as it
    // is.
    if (!keys.isEmpty() && text.endsWith(hintSuffix(keys)))
        m_hints.push_back(
            {control, action, text.left(text.size() - hintSuffix(keys).size()), keys});
}

void TShortcutTable::retranslateHints()
{
    const auto stem = [](const QString& text, KeyHint& keyHint) {
        // Translated text that does not end in the built-in key keeps the stem it had.
        if (text.endsWith(hintSuffix(keyHint.builtIn)))
            keyHint.stem = text.left(text.size() - hintSuffix(keyHint.builtIn).size());
    };
    // A control destroyed since has a null pointer and is passed over.
    for (KeyHint& keyHint : m_hints)
        if (keyHint.control)
            stem(hint(keyHint.control), keyHint);
    for (KeyHint& tip : m_tips)
        stem(tip.action->toolTip(), tip);
    showKeyInHints();
}

void TShortcutTable::showKeyInHints()
{
    const auto named = [](const KeyHint& hint) {
        const TKeys keys = hint.action->shortcuts();
        // With no key in force the hint is the stem alone, with no empty brackets.
        return keys.isEmpty() ? hint.stem : hint.stem + hintSuffix(keys);
    };
    for (const KeyHint& keyHint : m_hints)
        if (keyHint.control)
            setHint(keyHint.control, named(keyHint));
    for (const KeyHint& tip : m_tips)
        tip.action->setToolTip(named(tip));
}

QString TShortcutTable::portableText(const TKeys& keys)
{
    QStringList texts;
    for (const QKeySequence& key : keys)
        texts.append(key.toString(QKeySequence::PortableText));
    // Ctrl+S and Ctrl+Shift+S give "Ctrl+S; Ctrl+Shift+S", the same on every platform and in every
    // language.
    return texts.join(Separator);
}

TKeys TShortcutTable::fromPortableText(const QString& text)
{
    TKeys keys;
    for (const QString& part : text.split(Separator, Qt::SkipEmptyParts)) {
        const QKeySequence key =
            QKeySequence::fromString(part.trimmed(), QKeySequence::PortableText);
        // Empty and repeated sequences are dropped, so "Ctrl+S; ; Ctrl+S" reads as one key.
        if (!key.isEmpty() && !keys.contains(key))
            keys.append(key);
    }
    return keys;
}

QString TShortcutTable::shownText(const TKeys& keys)
{
    QStringList texts;
    for (const QKeySequence& key : keys)
        texts.append(key.toString(QKeySequence::NativeText));
    return texts.join(Separator);
}
