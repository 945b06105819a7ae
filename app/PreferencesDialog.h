#pragma once

#include "Preferences.h"
#include "PreferencesKeys.h"

#include <QDialog>
#include <functional>
#include <vector>

class QFormLayout;
class QKeySequenceEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

// Edit › Preferences: a list of pages beside the page chosen; OK hands back what the pages
// hold, Cancel nothing.
//
// A preference is a field of TPreferences (read and written in Preferences.cpp) and one row:
//     auto* box = new QCheckBox(QStringLiteral("Caption"));
//     addRow(page, box, [box](const TPreferences& p) { box->setChecked(p.field); },
//            [box](TPreferences& p) { p.field = box->isChecked(); });
// on a page of addPage(QStringLiteral("Caption")), or on one that exists
// (page(QStringLiteral("Window"))).
class TPreferencesDialog : public QDialog
{
    Q_OBJECT
public:
    TPreferencesDialog(QWidget* parent, const TPreferences& preferences,
                       const TShortcutTable& shortcuts, const QList<TKeys>& keys);

    // What the pages hold.
    TPreferences preferences() const;
    const QList<TKeys>& keys() const { return m_keys; }

    // A page of rows, listed under its caption; page() finds it again.
    QFormLayout* addPage(const QString& caption);
    QFormLayout* page(const QString& caption) const;
    // A row of the page: the control shows the preferences, and takes its own into them at OK.
    void addRow(QFormLayout* page, QWidget* control, std::function<void(const TPreferences&)> show,
                std::function<void(TPreferences&)> take, const QString& label = QString());

private:
    void addKeysPage();
    void addThemePage();
    void addWindowPage();
    void addPage(const QString& caption, QWidget* page);

    // The Keys page.
    void fillKeys();
    void filterKeys(const QString& text);
    void showCommand();
    void addSequence();
    void removeSequence();
    void resetKeys();
    int currentCommand() const;

    const TShortcutTable& m_shortcuts;
    QList<TKeys> m_keys;
    TPreferences m_shown;
    std::vector<std::function<void(TPreferences&)>> m_takes;

    QListWidget* m_pageList = nullptr;
    QStackedWidget* m_pages = nullptr;
    QLineEdit* m_filter = nullptr;
    QTreeWidget* m_commands = nullptr;
    QListWidget* m_sequences = nullptr;
    QKeySequenceEdit* m_newSequence = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
};
