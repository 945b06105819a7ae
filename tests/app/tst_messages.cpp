/*
 * Tests the choice between the interface's original texts and English. This covers reading and
 * writing the Preferences/Messages setting, captions and hints at start, message box texts for a
 * missing level file, an options refusal and a failed test run, live switching in both directions,
 * and whether the English .ts source matches what lupdate extracts from the code. Tests that need
 * the editor call start(), which writes the setting, writes the example files, installs fresh
 * ScriptedDialogs and opens level.lev. After each test, cleanup closes the main form and sets the
 * texts back to Original, because the language is shared application state.
 */
#include "AboutForm.h"
#include "Application.h"
#include "Edit.h"
#include "Hints.h"
#include "IniFile.h"
#include "MainWindowDriver.h"
#include "Messages.h"
#include "OptionsForm.h"
#include "PaintBox.h"
#include "Prop.h"
#include "TestForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStatusBar>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>
#include <functional>

using namespace MainWindowDriver;

namespace {

// A message of a translation source: its context and source text.
using TKey = std::pair<QString, QString>;

// One message of a .ts file. finished turns false as soon as its translation element carries any
// type attribute, such as unfinished.
struct TEntry
{
    QString context, source, translation;
    bool finished = true;
};

// A file that cannot be opened gives an empty list. Each <name> element sets the context for the
// messages that follow it, so a message takes the most recent name read. Inside a message,
// readNextStartElement visits only its children: source, translation, and anything else, which is
// skipped. After an XML error, an unfinished entry whose context is "(unreadable)" and whose
// source is the error text is appended, so the first check on the entries reports the error.
QList<TEntry> readTranslationSource(const QString& fileName)
{
    QList<TEntry> entries;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // finished starts true, so a message without a translation element passes that check
            // and is caught by the empty-translation check instead.
            TEntry entry{context, {}, {}, true};
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("source")) {
                    entry.source = xml.readElementText();
                } else if (xml.name() == QLatin1String("translation")) {
                    // The attribute is read first, because readElementText moves the reader past
                    // the element.
                    entry.finished = xml.attributes().value(QLatin1String("type")).isEmpty();
                    entry.translation = xml.readElementText();
                } else {
                    xml.skipCurrentElement();
                }
            }
            entries.append(entry);
        }
    }
    if (xml.hasError())
        entries.append({QStringLiteral("(unreadable)"), xml.errorString(), {}, false});
    return entries;
}

// The %1, %2 ... of a text, sorted: a translation has to take the same arguments.
QStringList placeholders(const QString& text)
{
    // The sort makes order irrelevant but keeps repeats. "%2 of %1" gives [%1, %2], and "%1 %1"
    // gives [%1, %1], which does not match a text with a single %1. The sort is by text, so %10
    // comes before %2 on both sides alike.
    QStringList found;
    static const QRegularExpression number(QStringLiteral("%\\d+"));
    for (const QRegularExpressionMatch& match : number.globalMatch(text))
        found.append(match.captured());
    found.sort();
    return found;
}

bool hasCyrillic(const QString& text)
{
    // The test is for any UTF-16 unit in U+0400 to U+04FF, the Unicode Cyrillic block.
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x400 && c.unicode() < 0x500; });
}

QString captionOf(QObject* object)
{
    // The order matters. QMenu and QGroupBox are widgets, so they must be tried before the general
    // QWidget case, or their window title would be returned instead of their title.
    // QAbstractButton covers check boxes, radio buttons and push buttons alike. An object that is
    // neither an action nor a widget gives an empty string.
    if (auto* action = qobject_cast<QAction*>(object))
        return action->text();
    if (auto* menu = qobject_cast<QMenu*>(object))
        return menu->title();
    if (auto* group = qobject_cast<QGroupBox*>(object))
        return group->title();
    if (auto* button = qobject_cast<QAbstractButton*>(object))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(object))
        return label->text();
    if (auto* widget = qobject_cast<QWidget*>(object))
        return widget->windowTitle();
    return {};
}

// Every text, hint, tip and place a form and its controls show, one line each.
QStringList snapshot(QWidget* form)
{
    // The form itself comes first, then every descendant that findChildren finds recursively. Each
    // line holds the class, the object name and the caption; widgets add their hint and geometry,
    // and actions add their tool tip. Snapshots are compared line by line, so two of them line up
    // only when they are taken on the same tree of objects.
    QStringList lines;
    QList<QObject*> objects{form};
    objects += form->findChildren<QObject*>();
    for (QObject* object : objects) {
        QString line = QString::fromLatin1(object->metaObject()->className()) + QLatin1Char(' ') +
                       object->objectName() + QLatin1String(": ") + captionOf(object);
        if (auto* widget = qobject_cast<QWidget*>(object)) {
            const QRect g = widget->geometry();
            line += QStringLiteral(" | %1 | %2,%3 %4x%5")
                        .arg(hint(widget))
                        .arg(g.x())
                        .arg(g.y())
                        .arg(g.width())
                        .arg(g.height());
        }
        if (auto* action = qobject_cast<QAction*>(object))
            line += QLatin1String(" | ") + action->toolTip();
        lines.append(line);
    }
    return lines;
}

QWidget* formNamed(const QString& name)
{
    // These are the names used in the captionsAtStart rows. Any other name gives nullptr, which
    // the test rejects.
    if (name == QLatin1String("Main"))
        return MainForm;
    if (name == QLatin1String("Options"))
        return Options;
    if (name == QLatin1String("ObjectProp"))
        return ObjectProp;
    return nullptr;
}

// Runs the action once the modal dialog shows.
void whenShown(QWidget* dialog, const std::function<void()>& action)
{
    // The timer is set up before the call that opens the dialog, and it fires from within the
    // dialog's own event loop. Every 10 ms it checks whether the dialog is the active modal
    // widget, and until it is, it schedules itself again.
    QTimer::singleShot(10, [dialog, action] {
        if (QApplication::activeModalWidget() == dialog)
            action();
        else
            whenShown(dialog, action);
    });
}

// Opens the menu with Alt and its letter, goes down to the item and takes it.
void chooseFromMenu(QMenu* menu, Qt::Key letter, QAction* item)
{
    // The offscreen platform gives the activation back from a closed menu only when told.
    if (QApplication::activeWindow() != MainForm)
        QApplication::setActiveWindow(MainForm);
    // Alt with the menu's letter opens it through the menu bar. Then Down is pressed until the
    // item is active, at most 30 times, so an item that is never reached ends at the QCOMPARE
    // instead of looping forever.
    QTest::keyClick(MainForm, letter, Qt::AltModifier);
    QTRY_VERIFY(menu->isVisible());
    for (int i = 0; i < 30 && menu->activeAction() != item; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    QCOMPARE(menu->activeAction(), item);
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY(!menu->isVisible());
    // This lets the menu finish closing before activation goes back to the main form, so later
    // keys reach that form.
    QCoreApplication::processEvents();
    if (QApplication::activeWindow() != MainForm)
        QApplication::setActiveWindow(MainForm);
}

// writeSetting and readMessages use this name relative to the working directory, while start hands
// the editor the same name inside the session folder. The setting therefore reaches the editor
// only while the working directory is that folder.
const QString Ini = QStringLiteral("test.INI");

void writeSetting(const QString& value)
{
    // The file is removed first, so each case holds only this key. A null value leaves no file at
    // all, which is the "no file" row. An empty string still writes an empty value, which is the
    // "empty" row.
    QFile::remove(Ini);
    if (!value.isNull())
        IniFile(Ini).writeString(QStringLiteral("Preferences"), QStringLiteral("Messages"), value);
}

} // namespace

// The interface's texts as originally written, or in English through the translation.
class TestMessages : public QObject
{
    Q_OBJECT

    ExampleSession m_session;

    void start(const QString& setting)
    {
        // The setting has to be on disk before the editor starts, because that is when it is read.
        // The two object lists confirm that level.lev loaded.
        writeSetting(setting);
        writeExampleFiles();
        m_session.dialogs = std::make_unique<ScriptedDialogs>();
        startWithLevel(*m_session.dialogs, m_session.folder.filePath(Ini),
                       QStringLiteral("level.lev"));
        QVERIFY(MainForm);
        QCOMPARE(MainForm->level().ObjectListCount(), 2);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_session.enterFolder()); }
    void cleanupTestCase() { m_session.leaveFolder(); }
    // Only tests that called start have a main form to close. The language is reset after every
    // test, so a switch made by one test never carries into the next.
    void cleanup()
    {
        if (MainForm)
            m_session.close();
        applyMessages(TMessages::Original);
    }

    void setting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        // Any value that is not some case of "English", and no value at all, means Original.
        QTest::newRow("no file") << QString() << int(TMessages::Original);
        QTest::newRow("Original") << "Original" << int(TMessages::Original);
        QTest::newRow("English") << "English" << int(TMessages::English);
        QTest::newRow("any case") << "english" << int(TMessages::English);
        QTest::newRow("empty") << "" << int(TMessages::Original);
        QTest::newRow("unknown") << "Russian" << int(TMessages::Original);
    }

    void setting()
    {
        QFETCH(QString, value);
        writeSetting(value);
        // The enum is compared as an int to match the "expected" column.
        QTEST(int(readMessages(Ini)), "expected");
    }

    void settingWritten()
    {
        writeSetting(QString());
        // The setting is written as the text "English". Writing Original afterwards must read back
        // as Original again.
        writeMessages(Ini, TMessages::English);
        QCOMPARE(IniFile(Ini).readString(QStringLiteral("Preferences"), QStringLiteral("Messages"),
                                         QString()),
                 QStringLiteral("English"));
        QCOMPARE(readMessages(Ini), TMessages::English);
        writeMessages(Ini, TMessages::Original);
        QCOMPARE(readMessages(Ini), TMessages::Original);
    }

    // A control found by its name, or by a point of its form, with the text it shows at start.
    void captionsAtStart_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("expected");
        struct Row
        {
            const char* name;
            const char* form;
            const char* control;
            QPoint at;
            const char* original;
            const char* english;
        };
        // For example, "tile width" becomes "tile width, no setting", "tile width, Original" and
        // "tile width, English", which expect "Widht:", "Widht:" and "Width:". The points are in
        // form coordinates, so moving a control in its form changes what they hit.
        const Row rows[] = {
            {"tile width", "Options", "", {140, 30}, "Widht:", "Width:"},
            {"fixed width", "Options", "WidhtCheckBox", {}, "Fixed Widht", "Fixed Width"},
            {"tile height", "Options", "", {28, 30}, "Height:", "Height:"},
            {"pos_y", "ObjectProp", "", {19, 67}, "pox_y:", "pos_y:"},
            {"pos_x", "ObjectProp", "", {19, 43}, "pos_x:", "pos_x:"},
            {"1st", "ObjectProp", "", {75, 227}, "1-st", "1st"},
            {"3rd", "ObjectProp", "", {75, 275}, "3-th", "3rd"},
            {"4th", "ObjectProp", "", {75, 299}, "4-th", "4th"},
            {"two words",
             "ObjectProp",
             "RadioButton2",
             {},
             "two words(2x2 bytes):",
             "two words (2x2 bytes):"},
            {"align menu",
             "Main",
             "HorisontalAlignObject1",
             {},
             "&Horizontal Align Object",
             "&Horizontal Align Objects"},
            {"vertical menu",
             "Main",
             "VerticalAlignObjects1",
             {},
             "&Vertical Align Objects",
             "&Vertical Align Objects"},
            {"palette hint",
             "Main",
             "hint:ItemBox",
             {},
             "Select tile | Click here for select tile     current tile=0",
             "Select tile | Click here to select a tile     current tile=0"},
            {"button hint", "Main", "hint:SpeedButton1", {}, "New (Ctrl+N)", "New (Ctrl+N)"},
        };
        for (const Row& row : rows) {
            QTest::addRow("%s, no setting", row.name)
                << QString() << row.form << row.control << row.at << row.original;
            QTest::addRow("%s, Original", row.name)
                << "Original" << row.form << row.control << row.at << row.original;
            QTest::addRow("%s, English", row.name)
                << "English" << row.form << row.control << row.at << row.english;
        }
    }

    void captionsAtStart()
    {
        QFETCH(QString, setting);
        QFETCH(QString, form);
        QFETCH(QString, control);
        QFETCH(QPoint, at);
        QFETCH(QString, expected);
        start(setting);
        QWidget* window = formNamed(form);
        QVERIFY(window);
        QString shown;
        if (control.startsWith(QLatin1String("hint:"))) {
            // mid(5) removes the five characters of "hint:", so "hint:ItemBox" looks up ItemBox.
            auto* widget = window->findChild<QWidget*>(control.mid(5));
            QVERIFY(widget);
            shown = hint(widget);
        } else if (!control.isEmpty()) {
            QObject* object = window->findChild<QObject*>(control);
            QVERIFY(object);
            shown = captionOf(object);
        } else {
            // childAt returns the innermost child at that point; an empty spot fails the QVERIFY.
            QWidget* widget = window->childAt(at);
            QVERIFY(widget);
            shown = captionOf(widget);
        }
        QCOMPARE(shown, expected);
    }

    // A level whose tile bitmap or catalogue is missing, opened through File › Open: the message
    // that says so, before the search for it.
    void missingFileMessage_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("bitmap");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::newRow("bitmap, no setting")
            << QString() << true
            << QStringLiteral("Не найден файл рисунка \nlost.bmp.\nПопробуйте найти его сами.")
            << QStringLiteral("Ошибка загрузки рисунка");
        QTest::newRow("bitmap, English")
            << "English" << true
            << QStringLiteral(
                   "Cannot find the picture file\nlost.bmp.\nPlease look for it yourself.")
            << QStringLiteral("Error loading the picture");
        QTest::newRow("catalogue, no setting")
            << QString() << false
            << QStringLiteral(
                   "Не найден файл описаний объектов \nlost.lbj.\nПопробуйте найти его сами.")
            << QStringLiteral("Ошибка загрузки объектов");
        QTest::newRow("catalogue, English")
            << "English" << false
            << QStringLiteral("Cannot find the object description file\nlost.lbj.\nPlease look for "
                              "it yourself.")
            << QStringLiteral("Error loading the objects");
    }

    void missingFileMessage()
    {
        // The level refers to exactly one file named lost.*, so exactly one message is expected.
        // The script runs in this order: lost.lev is chosen in the open dialog, the message is
        // answered Ok, and the search dialog that follows is cancelled. scriptDone confirms that
        // all three were used.
        QFETCH(QString, setting);
        QFETCH(bool, bitmap);
        start(setting);
        TLevelDocument lost;
        lost.Reset(16, 16, 4);
        lost.setTileBitmapFileName(bitmap ? QStringLiteral("lost.bmp")
                                          : QStringLiteral("tiles.bmp"));
        lost.setObjectFileName(bitmap ? QStringLiteral("objects.lbj") : QStringLiteral("lost.lbj"));
        lost.setLevelFileName(QStringLiteral("lost.lev"));
        // The level is written with the same dimensions that Reset gave it.
        WriteLevel(lost, {16, 16, 4});

        ScriptedDialogs& dialogs = *m_session.dialogs;
        dialogs.messages.clear();
        dialogs.chooseFile(QStringLiteral("lost.lev"));
        dialogs.answer(MsgResult::Ok);
        dialogs.cancelFile(); // the search for the file
        // Ctrl+O opens the level through the file dialog the script answers.
        key(Qt::Key_O, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QVERIFY(dialogs.scriptDone());
        QCOMPARE(dialogs.messages.size(), 1);
        QTEST(dialogs.messages[0].text, "text");
        QTEST(dialogs.messages[0].caption, "caption");
    }

    // Options, opened from the Edit menu, refusing a name too long for the level file.
    void optionsRefusal_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("bitmap");
        QTest::addColumn<QString>("text");
        const QString tail = QStringLiteral(
            " превышает 127 символов, что недопустимо. Попробуйте указать относительный путь к "
            "файлу или изменить его положение в файловой системе.");
        const QString englishTail = QStringLiteral(
            " name is longer than 127 characters, which is not allowed. Try giving a relative "
            "path to the file, or move the file elsewhere in the file system.");
        QTest::newRow("bitmap, no setting")
            << QString() << true << QStringLiteral(" Длинна имени файла картинки") + tail;
        QTest::newRow("bitmap, English")
            << "English" << true << QStringLiteral("The picture file's") + englishTail;
        QTest::newRow("catalogue, no setting")
            << QString() << false << QStringLiteral(" Длинна имени файла объектов") + tail;
        QTest::newRow("catalogue, English")
            << "English" << false << QStringLiteral("The object file's") + englishTail;
    }

    // 130 characters are over the 127 named in the message. OK raises the refusal, which is
    // answered Ok, and the dialog stays open, so Cancel then closes it. The caption is the
    // application title set in main.
    void optionsRefusal()
    {
        QFETCH(QString, setting);
        QFETCH(bool, bitmap);
        start(setting);
        ScriptedDialogs& dialogs = *m_session.dialogs;
        dialogs.messages.clear();
        dialogs.answer(MsgResult::Ok);
        // This must be set up before the menu choice, which opens Options as a modal dialog.
        whenShown(Options, [bitmap] {
            (bitmap ? Options->tileBitmapEdit : Options->objectFileEdit)
                ->setText(QString(130, QLatin1Char('a')));
            QTest::mouseClick(Options->okButton, Qt::LeftButton);
            QTest::mouseClick(Options->cancelButton, Qt::LeftButton);
        });
        chooseFromMenu(MainForm->Edit, Qt::Key_E, MainForm->EditOptions);
        QVERIFY(dialogs.scriptDone());
        QCOMPARE(dialogs.messages.size(), 1);
        QTEST(dialogs.messages[0].text, "text");
        QCOMPARE(dialogs.messages[0].caption, QStringLiteral("Ordelin"));
    }

    void testLevelFailure_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::newRow("no setting") << QString() << "Невозможно выполнить файл\n"
                                    << "Ошибка";
        QTest::newRow("English") << "English"
                                 << "Cannot run the file\n"
                                 << "Error";
    }

    // F9 opens the test-run form. The action enters a path inside the session folder that does not
    // exist, then presses OK. Only the start of the message, the fixed text followed by that path,
    // is compared. The retry waits until the form has hidden.
    void testLevelFailure()
    {
        QFETCH(QString, setting);
        start(setting);
        ScriptedDialogs& dialogs = *m_session.dialogs;
        dialogs.messages.clear();
        dialogs.answer(MsgResult::Ok);
        // No file by this name is ever written, so running it fails.
        const QString missing = m_session.folder.filePath(QStringLiteral("no-such-game"));
        whenShown(TestLevelForm, [missing] {
            TestLevelForm->exeEdit->setEditText(missing);
            QTest::mouseClick(TestLevelForm->okButton, Qt::LeftButton);
        });
        key(Qt::Key_F9);
        QTRY_VERIFY(!TestLevelForm->isVisible());
        QVERIFY(dialogs.scriptDone());
        QCOMPARE(dialogs.messages.size(), 1);
        QFETCH(QString, text);
        // The text goes on with the file and why it could not run.
        QVERIFY2(dialogs.messages[0].text.startsWith(text + missing),
                 qPrintable(dialogs.messages[0].text));
        QTEST(dialogs.messages[0].caption, "caption");
    }

    // The switch takes effect at once in every form, and back again, without a restart.
    void switchesLive()
    {
        // A tile is painted first, so Undo has a step to name and the status line shows a message
        // for the tile under the pointer.
        start(QString());
        TMainForm& form = *MainForm;
        click(form.ItemBox, QPoint(2 * 48 + 10, 10)); // tile 2, the brush
        click(form.PaintBox, QPoint(40, 40));
        const QString undo = form.EditUndo->text();
        QVERIFY2(undo.startsWith(QLatin1String("&Undo ")), qPrintable(undo));
        move(form.PaintBox, QPoint(100, 70));
        QTRY_COMPARE(form.StatusBar->currentMessage(),
                     QStringLiteral("Put tile     x=6     y=4     tyle=2"));
        const QStringList optionsBefore = snapshot(Options);

        // The expected texts for one language: the menu, the check box, the label at (19, 67) of
        // ObjectProp, the palette hint and the status line.
        struct Expected
        {
            TMessages messages;
            const char* menu;
            const char* fixedWidth;
            const char* posY;
            const char* paletteHint;
            const char* status;
        };
        // English comes first and Original last, so the loop ends where it started, which is what
        // the Options snapshot is compared against at the end.
        const Expected steps[] = {
            {TMessages::English, "&Horizontal Align Objects", "Fixed Width",
             "pos_y:", "Select tile | Click here to select a tile     current tile=2",
             "Put tile     x=6     y=4     tile=2"},
            {TMessages::Original, "&Horizontal Align Object", "Fixed Widht",
             "pox_y:", "Select tile | Click here for select tile     current tile=2",
             "Put tile     x=6     y=4     tyle=2"},
        };
        for (const Expected& step : steps) {
            // The switch is made without a restart, and each check right after it confirms the
            // texts changed at once.
            applyMessages(step.messages);
            QCOMPARE(currentMessages(), step.messages);
            auto* alignMenu = form.findChild<QMenu*>(QStringLiteral("HorisontalAlignObject1"));
            QVERIFY(alignMenu);
            QCOMPARE(alignMenu->title(), QString::fromUtf8(step.menu));
            // The menu's title and the text of the action that opens it both have to follow the
            // switch.
            QCOMPARE(alignMenu->menuAction()->text(), QString::fromUtf8(step.menu));
            QCOMPARE(Options->fixedWidthCheckBox->text(), QString::fromUtf8(step.fixedWidth));
            QCOMPARE(captionOf(ObjectProp->childAt(19, 67)), QString::fromUtf8(step.posY));
            QCOMPARE(hint(form.ItemBox), QString::fromUtf8(step.paletteHint));
            // Undo keeps naming its step.
            QCOMPARE(form.EditUndo->text(), undo);
            // The status line takes the new words at once, the pointer resting where it was.
            QCOMPARE(form.StatusBar->currentMessage(), QString::fromUtf8(step.status));
        }
        // After English and back, every line of Options must equal the one taken before any
        // switch.
        QCOMPARE(snapshot(Options), optionsBefore);
    }

    // Switching to English and back leaves every text, hint and place of every form as it was
    // built: what the forms set again on a change is what they were built with.
    void originalTextsSurviveASwitch()
    {
        start(QString());
        // before is filled in this order, so before[1] is the Options snapshot.
        const QList<QWidget*> forms{MainForm, Options,       ObjectProp,
                                    About,    TestLevelForm, EditObjectForm};
        QList<QStringList> before;
        for (QWidget* f : forms)
            before.append(snapshot(f));
        applyMessages(TMessages::English);
        // This proves the switch changes something, so the equality after switching back is not
        // empty.
        QVERIFY(snapshot(Options) != before[1]);
        applyMessages(TMessages::Original);
        for (int i = 0; i < forms.size(); ++i) {
            const QStringList after = snapshot(forms[i]);
            QCOMPARE(after.size(), before[i].size());
            // Lines are compared one at a time, so a failure names the first line that differs
            // rather than printing two whole lists.
            for (int line = 0; line < after.size(); ++line)
                QCOMPARE(after[line], before[i][line]);
        }
    }

    // The translation source is complete and current: every entry finished, an English text
    // without Russian that takes the same arguments, and each source still in the code as
    // lupdate finds it there; and every Russian text of the code has its entry.
    void translationSourceIsCurrent()
    {
        // ORDELIN_SOURCE_DIR and ORDELIN_LUPDATE are macros that the build has to define; this
        // file does not.
        const QString source = QStringLiteral(ORDELIN_SOURCE_DIR);
        const QList<TEntry> ours =
            readTranslationSource(source + QStringLiteral("/translations/ordelin_en.ts"));
        QVERIFY(!ours.isEmpty());

        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString extracted = scratch.filePath(QStringLiteral("extracted.ts"));
        QProcess lupdate;
        lupdate.setWorkingDirectory(source);
        // lupdate runs in the source tree over the listed directories, without locations, and
        // writes a fresh .ts into the scratch directory. It is given up to 120000 ms.
        lupdate.start(QStringLiteral(ORDELIN_LUPDATE),
                      {QStringLiteral("-silent"), QStringLiteral("-locations"),
                       QStringLiteral("none"), QStringLiteral("app"), QStringLiteral("surface"),
                       QStringLiteral("platform"), QStringLiteral("document"),
                       QStringLiteral("formats"), QStringLiteral("-ts"), extracted});
        QVERIFY(lupdate.waitForFinished(120000));
        QCOMPARE(lupdate.exitCode(), 0);
        QSet<TKey> inCode;
        for (const TEntry& entry : readTranslationSource(extracted))
            inCode.insert({entry.context, entry.source});
        // An extraction this small means lupdate found almost nothing, so the comparisons below
        // would not cover the code.
        QVERIFY(inCode.size() > 100);

        QSet<TKey> translated;
        for (const TEntry& entry : ours) {
            // Each failure names the entry's context and source text.
            const QString where = entry.context + QLatin1String(": ") + entry.source;
            QVERIFY2(entry.finished, qPrintable(where));
            QVERIFY2(!entry.translation.isEmpty(), qPrintable(where));
            // A translation equal to its source counts as not translated.
            QVERIFY2(entry.translation != entry.source, qPrintable(where));
            QVERIFY2(!hasCyrillic(entry.translation), qPrintable(where));
            QCOMPARE(placeholders(entry.translation), placeholders(entry.source));
            // An entry whose source is no longer in the code fails here; the same source listed
            // twice in one context fails on the next check.
            QVERIFY2(inCode.contains({entry.context, entry.source}), qPrintable(where));
            QVERIFY2(!translated.contains({entry.context, entry.source}), qPrintable(where));
            translated.insert({entry.context, entry.source});
        }
        // Only sources containing Cyrillic need an entry; sources already in English pass without
        // one.
        for (const TKey& key : inCode)
            if (hasCyrillic(key.second))
                QVERIFY2(translated.contains(key),
                         qPrintable(key.first + QLatin1String(": ") + key.second));
    }
};

int main(int argc, char* argv[])
{
    // The application of the editor, which routes the hints to the status line.
    Application app(argc, argv);
    // optionsRefusal expects this title as the caption of its message box.
    app.setTitle(QStringLiteral("Ordelin"));
    TestMessages test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_messages.moc"
