/*
 * Tests of the Preferences dialog, driven through the main window's Edit menu as a user would,
 * checking what the main window shows at once, what the settings file holds and what a restarted
 * session shows. In preferences(), a polling timer waits until the dialog is the active modal
 * widget, then a DialogHand finds controls by object name and clicks or types in them. Controls
 * the hand cannot find are collected rather than dereferenced, and the test fails listing them
 * once the dialog has closed. Each test starts with the settings file deleted and a session newly
 * opened, and cleanup closes the session and resets the desktop theme.
 */
#include "Application.h"
#include "Hints.h"
#include "IniFile.h"
#include "Main.h"
#include "MainWindowDriver.h"
#include "Messages.h"
#include "PaintBox.h"
#include "PreferencesDialog.h"
#include "SpeedButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

using namespace MainWindowDriver;

namespace {

// The settings file in the current directory; init deletes it before each test, so every test
// starts with nothing stored.
QString iniPath()
{
    return QDir::current().filePath(QStringLiteral("test.INI"));
}

QString stored(const QString& section, const QString& key)
{
    return IniFile(iniPath()).readString(section, key, QStringLiteral("<none>"));
}

// What a user does in the dialog; each step tells whether it found its control.
struct DialogHand
{
    // Only used inside the timer callback in preferences(), while the modal dialog exists.
    TPreferencesDialog& dialog;
    // Names of controls, captions or rows not found; preferences() appends them to m_missing and
    // fails with them joined by commas.
    QStringList missing;

    // Searches the dialog's descendants by object name. A miss is recorded here, so callers only
    // have to skip their own work when the pointer is null.
    template <typename T> T* find(const char* name)
    {
        auto* control = dialog.findChild<T*>(QString::fromLatin1(name));
        if (!control)
            missing << QString::fromLatin1(name);
        return control;
    }
    // Chooses a page by clicking the list row whose text equals caption exactly. A missing list is
    // already recorded by find; a missing caption is recorded here.
    void page(const QString& caption)
    {
        auto* list = find<QListWidget>("PreferencesPages");
        if (!list)
            return;
        const QList<QListWidgetItem*> items = list->findItems(caption, Qt::MatchExactly);
        if (items.isEmpty()) {
            missing << caption;
            return;
        }
        // visualItemRect is in viewport coordinates, so the click goes to the viewport rather than
        // to the list widget.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(items.first()).center());
    }
    // Takes null so that a result of find can be passed straight in, its miss being recorded
    // already.
    void clickOn(QWidget* control)
    {
        if (control)
            QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }
    // A check box or radio button takes a click on its mark or its text.
    void tick(QAbstractButton* control)
    {
        // Clicks 8 pixels in from the left edge at half the height, instead of the centre that
        // clickOn uses.
        if (control)
            QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(8, control->height() / 2));
    }
    void button(const char* name) { clickOn(find<QPushButton>(name)); }
    // The command found through the filter field, and clicked in the table.
    void command(const QString& filter, const QString& caption)
    {
        // The filter is cleared with select-all and Delete before typing, so text left by an
        // earlier call cannot narrow the table further. Then the first visible top-level row whose
        // first column equals caption exactly is clicked.
        auto* field = find<QLineEdit>("KeysFilter");
        auto* table = find<QTreeWidget>("KeysTable");
        if (!field || !table)
            return;
        clickOn(field);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, filter);
        for (int row = 0; row < table->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = table->topLevelItem(row);
            if (!item->isHidden() && item->text(0) == caption) {
                // A row outside the visible part of the viewport would give a rectangle that the
                // click misses, so it is scrolled into view first.
                table->scrollToItem(item);
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                                  table->visualItemRect(item).center());
                return;
            }
        }
        missing << caption;
    }
    void sequence(int key, Qt::KeyboardModifiers modifiers)
    {
        // The key arrives as an int, so data rows can hold it, and is cast back to Qt::Key. For
        // example Key_K with ControlModifier gives Ctrl+K, the text the tests then find in the
        // settings file.
        auto* edit = find<QKeySequenceEdit>("NewKeySequence");
        clickOn(edit);
        if (edit)
            QTest::keyClick(edit, Qt::Key(key), modifiers);
        button("AddKeySequence");
    }
    // The chosen command's sequence at row, removed.
    void remove(int row)
    {
        // The row must be below the list's count; a row that is too large is recorded as "sequence
        // N" and nothing is removed.
        auto* list = find<QListWidget>("KeySequences");
        if (!list || row >= list->count()) {
            missing << QStringLiteral("sequence %1").arg(row);
            return;
        }
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
        button("RemoveKeySequence");
    }
    void finish(QDialogButtonBox::StandardButton which)
    {
        // Without the button box the dialog is rejected, so its modal loop still ends and the test
        // does not hang.
        auto* box = find<QDialogButtonBox>("PreferencesButtons");
        if (box)
            clickOn(box->button(which));
        else
            dialog.reject();
    }
};

} // namespace

// The Preferences dialog driven through the main window, and what it chose in force at once
// and after a restart.
class TestPreferences : public QObject
{
    Q_OBJECT

    ExampleSession m_session;
    // Collected over one preferences() call and cleared in init.
    QStringList m_missing;
    // The window colour before any theme is applied, which choosing the Desktop theme must bring
    // back.
    QString m_defaultWindowColour;

    // Opens Edit › Preferences from the menu with the keyboard; the hand acts in the dialog
    // and ends it.
    void preferences(const std::function<void(DialogHand&)>& act,
                     QDialogButtonBox::StandardButton end = QDialogButtonBox::Ok)
    {
        // The timer is started before the key that opens the dialog, because the dialog runs
        // modal; the callback then fires every 10 ms from the dialog's own event loop and acts
        // there.
        bool shown = false;
        auto* timer = new QTimer(this);
        timer->setInterval(10);
        connect(timer, &QTimer::timeout, this, [&, timer, end] {
            auto* dialog = qobject_cast<TPreferencesDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before acting, so events processed during act cannot run the callback a
            // second time.
            timer->stop();
            timer->deleteLater();
            shown = true;
            DialogHand hand{*dialog, {}};
            act(hand);
            m_missing += hand.missing;
            hand.finish(end);
        });
        timer->start();
        // Alt+E has to reach the main window's menu bar, so the main window is made active first.
        if (QApplication::activeWindow() != MainForm)
            QApplication::setActiveWindow(MainForm);
        QTest::keyClick(MainForm, Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(MainForm->Edit->isVisible());
        // Up is pressed until Preferences is the active item, at most 30 times, so a menu that
        // never reaches it fails at the QCOMPARE below instead of looping.
        for (int i = 0; i < 30 && MainForm->Edit->activeAction() != MainForm->EditPreferences; ++i)
            QTest::keyClick(MainForm->Edit, Qt::Key_Up);
        QCOMPARE(MainForm->Edit->activeAction(), MainForm->EditPreferences);
        QTest::keyClick(MainForm->Edit, Qt::Key_Return);
        // shown is only set once the callback has found the dialog; then the test waits until no
        // modal widget remains.
        QTRY_VERIFY(shown);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY2(m_missing.isEmpty(), qPrintable(m_missing.join(QStringLiteral(", "))));
        if (QApplication::activeWindow() != MainForm)
            QApplication::setActiveWindow(MainForm);
        QTRY_VERIFY(MainForm->isActiveWindow());
    }

    // Values checked after this come from a session opened again after the old one closed, so they
    // show what was kept.
    void restart()
    {
        m_session.close();
        QVERIFY(m_session.open());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_session.enterFolder());
        // Read before any test changes the theme.
        m_defaultWindowColour = QApplication::palette().color(QPalette::Window).name();
    }
    void cleanupTestCase() { m_session.leaveFolder(); }
    void init()
    {
        m_missing.clear();
        QFile::remove(iniPath());
        // Opened after the file is deleted, so the session starts with default preferences.
        QVERIFY(m_session.open());
    }
    void cleanup()
    {
        m_session.close();
        // A test that changed the theme leaves the desktop's for the next.
        applyTheme(TTheme::Desktop, {});
    }

    // preferences() reaches the item by pressing Up in the Edit menu, which relies on its place
    // here: last, after a separator, which follows EditOptions.
    void itemEndsTheEditMenu()
    {
        const QList<QAction*> items = MainForm->Edit->actions();
        QCOMPARE(items.last(), MainForm->EditPreferences);
        QVERIFY(items.at(items.size() - 2)->isSeparator());
        QCOMPARE(items.at(items.size() - 3), MainForm->EditOptions);
        QCOMPARE(MainForm->EditPreferences->text(), QStringLiteral("Pre&ferences..."));
    }

    // Visiting pages and choosing a command without changing anything must not write either
    // section. The [Form] section shows the file was written when the window closed.
    void okWithoutChangesWritesNothing()
    {
        preferences([](DialogHand& hand) {
            hand.page(QStringLiteral("Theme"));
            hand.page(QStringLiteral("Window"));
            hand.page(QStringLiteral("Keys"));
            hand.command(QStringLiteral("redo"), QStringLiteral("Edit \u203A Redo"));
        });
        MainForm->close();
        const QByteArray ini = bytesOf(iniPath());
        QVERIFY(ini.contains("[Form]"));
        QVERIFY2(!ini.contains("[Preferences]") && !ini.contains("[Shortcuts]"), ini.constData());
    }

    // Ctrl+G toggles the grid on, and a second press toggles it off again.
    void gridHasTiledsKey()
    {
        QVERIFY(!MainForm->ViewGrid->isChecked());
        key(Qt::Key_G, Qt::ControlModifier);
        QVERIFY(MainForm->ViewGrid->isChecked());
        key(Qt::Key_G, Qt::ControlModifier);
        QVERIFY(!MainForm->ViewGrid->isChecked());
    }

    // A tool's key replaced: the new one chooses it, the old one nothing, also after a restart.
    void changedKeyIsUsedAndKept()
    {
        // Removing row 0 and adding Ctrl+K replaces the command's key in the dialog; the stored
        // value is checked at once, before any restart.
        preferences([](DialogHand& hand) {
            hand.command(QStringLiteral("flood"), QStringLiteral("Tools \u203A Flood Fill"));
            hand.remove(0);
            hand.sequence(Qt::Key_K, Qt::ControlModifier);
        });
        QCOMPARE(stored(QStringLiteral("Shortcuts"), QStringLiteral("ToolFloodFill")),
                 QStringLiteral("Ctrl+K"));
        // Two passes: B chooses the brush, F must leave the brush's mode in place and Ctrl+K must
        // choose Flood Fill. The restart after the first pass makes the second pass check the key
        // that was kept.
        for (int pass = 0; pass < 2; ++pass) {
            key(Qt::Key_B);
            key(Qt::Key_F);
            QCOMPARE(MainForm->editor().state().Mode, emPutTile);
            key(Qt::Key_K, Qt::ControlModifier);
            QCOMPARE(MainForm->editor().state().Mode, emFloodFill);
            restart();
        }
        // The one command changed is the one written.
        const QByteArray ini = bytesOf(iniPath());
        // Exactly one "=Ctrl" in the file shows that only the one changed command was written.
        QVERIFY2(ini.contains("[Shortcuts]\nToolFloodFill=Ctrl+K\n") && ini.count("=Ctrl") == 1 &&
                     !ini.contains("[Preferences]"),
                 ini.constData());
    }

    // Redo keeps both its keys and takes a third; Reset brings back the built-in keys, and the
    // settings file forgets the command.
    void severalKeysAndReset()
    {
        // The new key is added after Redo's two built-in keys, and all three are stored in that
        // order, joined by "; ".
        preferences([](DialogHand& hand) {
            hand.command(QStringLiteral("Redo"), QStringLiteral("Edit \u203A Redo"));
            hand.sequence(Qt::Key_J, Qt::ControlModifier);
        });
        QCOMPARE(MainForm->EditRedo->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                      QKeySequence(Qt::CTRL | Qt::Key_Y),
                                      QKeySequence(Qt::CTRL | Qt::Key_J)}));
        QCOMPARE(stored(QStringLiteral("Shortcuts"), QStringLiteral("EditRedo")),
                 QStringLiteral("Ctrl+Shift+Z; Ctrl+Y; Ctrl+J"));
        restart();
        QCOMPARE(MainForm->EditRedo->shortcuts().size(), 3);

        preferences([](DialogHand& hand) { hand.button("ResetKeys"); });
        QCOMPARE(MainForm->EditRedo->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                      QKeySequence(Qt::CTRL | Qt::Key_Y)}));
        QCOMPARE(stored(QStringLiteral("Shortcuts"), QStringLiteral("EditRedo")),
                 QStringLiteral("<none>"));
    }

    void clashIsRefusedNamingTheCommand_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("message");
        // Modifiers are carried as int; 0 stands for a key with no modifier, as in the panel row.
        const int ctrl = int(Qt::ControlModifier);
        QTest::newRow("a menu item's key")
            << "brush"
            << "Tools \u203A Brush" << int(Qt::Key_S) << ctrl
            << "Ctrl+S is already the shortcut of \"File \u203A Save\".";
        QTest::newRow("Redo's second key")
            << "eraser"
            << "Tools \u203A Eraser" << int(Qt::Key_Y) << ctrl
            << "Ctrl+Y is already the shortcut of \"Edit \u203A Redo\".";
        QTest::newRow("a panel's key") << "grid"
                                       << "View \u203A Grid Lines" << int(Qt::Key_D) << 0
                                       << "D is already the shortcut of \"Random Mode\".";
        QTest::newRow("the filter field's key")
            << "save as"
            << "File \u203A Save As..." << int(Qt::Key_F) << ctrl
            << "Ctrl+F is already the shortcut of \"Find in Objects\".";
    }
    void clashIsRefusedNamingTheCommand()
    {
        QFETCH(QString, filter);
        QFETCH(QString, command);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, message);
        QAction* item = nullptr;
        // The command is found by its caption in the main window's shortcut list; if two entries
        // share a caption, the last one is taken.
        for (const auto& entry : MainForm->shortcuts().commands())
            if (entry.caption == command)
                item = entry.action;
        QVERIFY(item);
        const QList<QKeySequence> before = item->shortcuts();
        // The answer given to the clash message is set beforehand, so the message shows without
        // waiting for a user.
        m_session.dialogs->answer(MsgResult::Ok);
        const qsizetype asked = m_session.dialogs->messages.size();
        preferences([&](DialogHand& hand) {
            hand.command(filter, command);
            hand.sequence(key, Qt::KeyboardModifiers(modifiers));
        });
        // Exactly one new message, with the expected text; the command's keys are unchanged and
        // nothing is stored for it.
        QCOMPARE(m_session.dialogs->messages.size(), asked + 1);
        QCOMPARE(m_session.dialogs->messages.last().text, message);
        QCOMPARE(item->shortcuts(), before);
        QCOMPARE(stored(QStringLiteral("Shortcuts"), item->objectName()), QStringLiteral("<none>"));
    }

    // The buttons' hints name the key in force, and no key once the command has none.
    void hintsNameTheKeyInForce()
    {
        // A hint gives the button's caption followed by its key in parentheses.
        QCOMPARE(::hint(MainForm->saveButton), QStringLiteral("Save Level (Ctrl+S)"));
        QCOMPARE(::hint(MainForm->newButton), QStringLiteral("New (Ctrl+N)"));
        preferences([](DialogHand& hand) {
            hand.command(QStringLiteral("File"), QStringLiteral("File \u203A Save"));
            hand.remove(0);
            // F2 with no modifier replaces Save's first key; New is left with no key at all.
            hand.sequence(Qt::Key_F2, {});
            hand.command(QStringLiteral("New"), QStringLiteral("File \u203A New"));
            hand.remove(0);
        });
        QCOMPARE(::hint(MainForm->saveButton), QStringLiteral("Save Level (F2)"));
        QCOMPARE(::hint(MainForm->newButton), QStringLiteral("New"));
        // The captions set anew in another language and back name the keys in force still.
        for (const TMessages messages : {TMessages::English, TMessages::Original}) {
            applyMessages(messages);
            QCOMPARE(::hint(MainForm->saveButton).right(5), QStringLiteral(" (F2)"));
            QVERIFY(!::hint(MainForm->newButton).contains(QLatin1Char('(')));
        }
        // A command whose keys were all removed is stored with an empty value rather than left
        // out, so the restart keeps New without a key.
        QCOMPARE(stored(QStringLiteral("Shortcuts"), QStringLiteral("FileNew")), QString());
        restart();
        QCOMPARE(::hint(MainForm->saveButton), QStringLiteral("Save Level (F2)"));
        QVERIFY(MainForm->FileNew->shortcuts().isEmpty());
        QCOMPARE(::hint(MainForm->openButton), QStringLiteral("Open Level (Ctrl+O)"));
    }

    void themeIsAppliedAndKept_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("window");
        // The light row's expected colour is taken from a Fusion style created here; unique_ptr
        // deletes it.
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        QTest::newRow("dark") << "ThemeDark"
                              << "Dark"
                              << "#353535";
        QTest::newRow("light") << "ThemeLight"
                               << "Light"
                               << fusion->standardPalette().color(QPalette::Window).name();
    }
    void themeIsAppliedAndKept()
    {
        QFETCH(QString, choice);
        QFETCH(QString, window);
        // The view drawn whole, before and after: its own pixels do not follow the theme.
        const auto viewPixels = [] {
            MainForm->editor().view().markStale();
            MainForm->FormPaint();
            return MainForm->PaintBox->surface().copy();
        };
        const QImage before = viewPixels();
        const QColor viewDark = MainForm->PaintBox->palette().color(QPalette::Dark);
        preferences([&choice](DialogHand& hand) {
            hand.page(QStringLiteral("Theme"));
            hand.tick(hand.find<QRadioButton>(choice.toLatin1().constData()));
        });
        // The application's palette and style change at once; the main form's palette is waited
        // for, and the paint box's Dark colour and drawn pixels must stay as they were.
        QCOMPARE(QApplication::palette().color(QPalette::Window).name(), window);
        QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
        QTRY_COMPARE(MainForm->palette().color(QPalette::Window).name(), window);
        QCOMPARE(MainForm->PaintBox->palette().color(QPalette::Dark), viewDark);
        QVERIFY(viewPixels() == before);
        QTEST(stored(QStringLiteral("Preferences"), QStringLiteral("Theme")), "stored");

        // Applying the Desktop theme directly writes nothing, so the theme seen after the restart
        // comes from the stored value.
        applyTheme(TTheme::Desktop, {});
        QCOMPARE(QApplication::palette().color(QPalette::Window).name(), m_defaultWindowColour);
        restart();
        QCOMPARE(QApplication::palette().color(QPalette::Window).name(), window);

        // Back to the desktop's look at once.
        preferences([](DialogHand& hand) {
            hand.page(QStringLiteral("Theme"));
            hand.tick(hand.find<QRadioButton>("ThemeDesktop"));
        });
        QCOMPARE(QApplication::palette().color(QPalette::Window).name(), m_defaultWindowColour);
        QCOMPARE(stored(QStringLiteral("Preferences"), QStringLiteral("Theme")),
                 QStringLiteral("Desktop"));
    }

    // English at once and after a restart, with the corrected spellings; back as written.
    void messagesAreAppliedAndKept()
    {
        // The menu is found by its object name, since its title changes with the messages.
        auto* align = MainForm->findChild<QMenu*>(QStringLiteral("HorisontalAlignObject1"));
        QVERIFY(align);
        const QString original = align->title();
        preferences([](DialogHand& hand) {
            hand.page(QStringLiteral("Messages"));
            hand.tick(hand.find<QRadioButton>("MessagesEnglish"));
        });
        QCOMPARE(stored(QStringLiteral("Preferences"), QStringLiteral("Messages")),
                 QStringLiteral("English"));
        QCOMPARE(align->title(), QStringLiteral("&Horizontal Align Objects"));
        restart();
        // Looked up again after the restart, because the menu found before belonged to the window
        // that was closed.
        align = MainForm->findChild<QMenu*>(QStringLiteral("HorisontalAlignObject1"));
        QCOMPARE(align->title(), QStringLiteral("&Horizontal Align Objects"));
        preferences([](DialogHand& hand) {
            hand.page(QStringLiteral("Messages"));
            hand.tick(hand.find<QRadioButton>("MessagesOriginal"));
        });
        // Choosing Original restores the title at once, without a restart.
        QCOMPARE(align->title(), original);
        QCOMPARE(stored(QStringLiteral("Preferences"), QStringLiteral("Messages")),
                 QStringLiteral("Original"));
    }

    // Off, the window starts at the layout's size; on, at the size it was closed with.
    void windowSizeIsKeptWhenAsked()
    {
        // With the setting off, a resized window reopens at its layout size.
        const QSize layout = MainForm->size();
        MainForm->resize(700, 520);
        MainForm->close();
        restart();
        QCOMPARE(MainForm->size(), layout);

        preferences([](DialogHand& hand) {
            hand.page(QStringLiteral("Window"));
            // Ticking the check box is stored as "1"; after that the size the window was closed
            // with comes back.
            hand.tick(hand.find<QCheckBox>("KeepWindowSize"));
        });
        QCOMPARE(stored(QStringLiteral("Preferences"), QStringLiteral("KeepWindowSize")),
                 QStringLiteral("1"));
        MainForm->resize(700, 520);
        MainForm->close();
        restart();
        QCOMPARE(MainForm->size(), QSize(700, 520));
    }
};

int main(int argc, char* argv[])
{
    // Application is constructed before the test object and before qExec.
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Ordelin"));
    TestPreferences test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preferences.moc"
