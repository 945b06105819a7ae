#pragma once

#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>
#include <vector>

class IniFile;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The keys of one command or another.
using TKeys = QList<QKeySequence>;

// The window's commands with their keys: every named item of the menus and every named action
// of the window (the tools, the panels' own). Each keeps the keys it was built with; the
// settings file's [Shortcuts] section holds, by the action's object name, the keys of those
// the user changed, in portable text separated by "; ".
class TShortcutTable
{
public:
    struct Command
    {
        QAction* action = nullptr;
        QString caption; // "Edit › Undo"
        TKeys builtIn;
    };

    // Takes the commands' keys as they stand as the built-in ones; the items of `rebuilt` (a
    // menu that makes its items anew, as Recent Levels does) are none of them.
    TShortcutTable(QWidget& window, QMenuBar& menuBar, const QMenu* rebuilt = nullptr);

    const std::vector<Command>& commands() const { return m_commands; }
    // The keys in force, in the order of commands().
    QList<TKeys> keys() const;
    QList<TKeys> builtInKeys() const;
    // Gives the commands these keys, and names them in the hints made to name a command's key.
    void apply(const QList<TKeys>& keys);

    // The keys [Shortcuts] gives, the built-in ones for a command it does not name.
    QList<TKeys> read(const IniFile& ini) const;
    // A command whose keys are its built-in ones has no key in the file.
    void write(IniFile& ini, const QList<TKeys>& keys) const;

    // The control's hint ends in its command's key, "New (Ctrl+N)": it follows the key in force.
    void nameKeyInHint(QWidget* control, QAction* action);
    // The hints were set anew in another language, naming the built-in keys: they name the keys
    // in force again.
    void retranslateHints();

    static QString portableText(const TKeys& keys);
    static TKeys fromPortableText(const QString& text);
    static QString shownText(const TKeys& keys);

    static const QString Section;

private:
    struct KeyHint
    {
        QPointer<QWidget> control;
        QAction* action;
        QString stem; // the hint without " (key)"
        TKeys builtIn;
    };
    void showKeyInHints();

    std::vector<Command> m_commands;
    std::vector<KeyHint> m_hints;
    // The items' own tool tips made to name the key (a tool bar's buttons).
    std::vector<KeyHint> m_tips;
};
