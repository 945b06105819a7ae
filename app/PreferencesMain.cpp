// The main window's preferences: read at the start, edited in Edit › Preferences, in force as
// soon as they are chosen.
#include "Main.h"

#include "Application.h"
#include "Messages.h"
#include "Overview.h"
#include "PaintBox.h"
#include "PreferencesDialog.h"
#include "SpeedButton.h"
#include "StatusParts.h"

#include <QAction>
#include <QButtonGroup>
#include <QFormLayout>
#include <QRadioButton>
#include <QStatusBar>

void TMainForm::createPreferences()
{
    // The table is made before any stored keys are applied, so the keys the actions carry now
    // become the built-in ones; the Recent Levels menu's items are left out.
    m_shortcuts = std::make_unique<TShortcutTable>(*this, *menuBar(), RecentLevels);
    const std::pair<QWidget*, QAction*> hinted[] = {
        {newButton, FileNew},
        {openButton, FileOpen},
        {saveButton, FileSave},
        {testLevelButton, FileTestLevel},
        {AddObjectSpeedButton, EditAddObject},
        {DeleteObjectButton, EditDeleteObject},
    };
    // Registered while the hints still name the built-in keys, since nameKeyInHint keeps a hint
    // only when its text ends with the key in force.
    for (const auto& [control, action] : hinted)
        m_shortcuts->nameKeyInHint(control, action);

    m_statusParts = new TStatusParts(*StatusBar, m_level, *m_editor);
    connect(this, &TMainForm::fileSaved, m_statusParts, &TStatusParts::showSaved);
    m_statusParts->followPointer(PaintBox);

    const IniFile ini(m_iniPath);
    // Applying the stored keys also rewrites the registered hints to name them.
    applyPreferences(TPreferences::read(ini), m_shortcuts->read(ini));
}

void TMainForm::applyPreferences(const TPreferences& preferences, const QList<TKeys>& keys)
{
    m_preferences = preferences;
    m_shortcuts->apply(keys);
    applyTheme(preferences.theme, {PaintBox, ItemBox, m_overview});
}

void TMainForm::EditPreferencesClick()
{
    // The dialog edits a copy of the keys in force, in the table's command order.
    TPreferencesDialog dialog(this, m_preferences, *m_shortcuts, m_shortcuts->keys());
    // The messages' language is kept by the translation's own reading and writing.
    QFormLayout* page = dialog.addPage(QStringLiteral("Messages"));
    auto* group = new QButtonGroup(&dialog);
    const struct
    {
        TMessages messages;
        const char* name;
        const char* caption;
    } choices[] = {{TMessages::Original, "MessagesOriginal", "As originally written"},
                   {TMessages::English, "MessagesEnglish", "English"}};
    for (const auto& choice : choices) {
        auto* radio = new QRadioButton(QString::fromLatin1(choice.caption));
        radio->setObjectName(QString::fromLatin1(choice.name));
        // The enum travels as an int in a property, read back after OK from whichever button is
        // checked.
        radio->setProperty("messages", int(choice.messages));
        radio->setChecked(currentMessages() == choice.messages);
        group->addButton(radio);
        page->addRow(radio);
    }
    // Cancel leaves the language, preferences, keys and file untouched.
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (QAbstractButton* checked = group->checkedButton()) {
        const auto messages = TMessages(checked->property("messages").toInt());
        // The language is written and applied only when it changed.
        if (messages != currentMessages()) {
            writeMessages(m_iniPath, messages);
            applyMessages(messages);
        }
    }
    const TPreferences chosen = dialog.preferences();
    const QList<TKeys> keys = dialog.keys();
    // The old preferences are kept before applyPreferences replaces m_preferences, and given to
    // write along with the new ones.
    const TPreferences before = m_preferences;
    applyPreferences(chosen, keys);
    IniFile ini(m_iniPath);
    chosen.write(ini, before);
    // Only keys that differ from the built-in ones end up in the file.
    m_shortcuts->write(ini, keys);
}

void TMainForm::readWindowSize(const IniFile& ini)
{
    if (!m_preferences.keepWindowSize)
        return;
    using namespace PreferenceKeys;
    // A missing or zero size reads as 0 and leaves the window's size as it is.
    const QSize size(ini.readInteger(Section, WindowWidth, 0),
                     ini.readInteger(Section, WindowHeight, 0));
    if (size.width() > 0 && size.height() > 0)
        resize(size);
}

void TMainForm::writeWindowSize(IniFile& ini)
{
    if (!m_preferences.keepWindowSize)
        return;
    using namespace PreferenceKeys;
    // Maximized or full screen, the normal size is stored, so the next start does not open a plain
    // window at the screen's size.
    const QSize size = isMaximized() || isFullScreen() ? normalGeometry().size() : this->size();
    ini.writeInteger(Section, WindowWidth, size.width());
    ini.writeInteger(Section, WindowHeight, size.height());
}
