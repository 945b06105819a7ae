/*
 * Exercises the Test Level dialog, which starts a game program with the current level file as its
 * argument. Before each test, init makes a fresh temporary folder holding the settings file path
 * and a shell script inside a folder whose name has a blank. That script writes its working
 * folder, argument count and arguments to a record file, then appends one line to a launch log.
 * Tests build the form with makeForm, bound to one shared level document, and drive it with mouse
 * and keys. ScriptedDialogs answers and captures message boxes and file dialogs, and launchRecord
 * reads back what the started script saw.
 */
#include "Application.h"
#include "IniFile.h"
#include "LevelDocument.h"
#include "ScriptedDialogs.h"
#include "TestForm.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <system_error>

class TestTestLevelForm : public QObject
{
    Q_OBJECT

private:
    // Replaced in each init, so every test gets an empty folder of its own.
    std::unique_ptr<QTemporaryDir> m_dir;
    // A member, so it outlives each test; init clears its level file name so no name leaks into
    // the next test.
    TLevelDocument m_document;
    QString m_ini;
    QString m_game;     // a script that records how it was started
    QString m_record;   // what it recorded: working folder, argument count, arguments
    QString m_launches; // one line per finished launch

    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Each call reads the settings file at m_ini, so a test that changes m_ini first gets a form
    // that uses the new path.
    std::unique_ptr<TTestLevelForm> makeForm()
    {
        auto form = std::make_unique<TTestLevelForm>(nullptr, m_ini);
        form->Bind(m_document);
        return form;
    }

    // Waits for the detached game to write its record.
    QStringList launchRecord()
    {
        // On timeout or a read failure it returns a one-item marker list, so the caller's QCOMPARE
        // fails and shows the marker.
        if (!QTest::qWaitFor([this] { return QFile::exists(m_record); }, 10000))
            return {QStringLiteral("<no record>")};
        QFile file(m_record);
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<unreadable>")};
        // Empty lines are dropped, so a game run with no arguments yields exactly two items:
        // folder and "0".
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_ini = path(QStringLiteral("ordelin.INI"));
        m_record = path(QStringLiteral("record.txt"));
        m_launches = path(QStringLiteral("launches.txt"));
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("game dir")));
        m_game = path(QStringLiteral("game dir/game.sh"));
        QFile script(m_game);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script writes to "$0.$$" (its own path plus its process id) and then moves that file
        // onto the record, so the record appears only once complete. Each run appends one newline
        // to the launch log, so the log's size in bytes equals the number of finished launches.
        script.write("#!/bin/sh\n"
                     "{ pwd; echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } "
                     "> \"$0.$$\"\n"
                     "mv \"$0.$$\" '" +
                     m_record.toUtf8() + "'\necho >> '" + m_launches.toUtf8() + "'\n");
        script.close();
        // Without the owner's execute bit the form could not start the script.
        QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
        m_document.setLevelFileName(QString());
    }

    // Checks fixed pixel geometry, the labels' texts, the default button and the Tab order.
    void layout()
    {
        auto form = makeForm();
        TTestLevelForm& f = *form;
        QCOMPARE(f.windowTitle(), QStringLiteral("Test Level"));
        QCOMPARE(f.size(), QSize(384, 174));
        QCOMPARE(f.exePathLabel->text(), QStringLiteral("Full path to your \"game.exe\" file"));
        QVERIFY(f.exePathLabel->width() >= f.exePathLabel->sizeHint().width());
        QCOMPARE(f.paramsLabel->text(), QStringLiteral("Params:"));
        QCOMPARE(f.paramsLabel->pos(), QPoint(8, 80));
        QCOMPARE(f.exePathLabel->pos(), QPoint(8, 16));
        QVERIFY(f.exePathLabel->width() >= 154);
        const std::pair<QWidget*, QRect> controls[] = {{f.exeEdit, QRect(8, 40, 361, 21)},
                                                       {f.paramsEdit, QRect(8, 96, 361, 21)},
                                                       {f.okButton, QRect(66, 140, 75, 25)},
                                                       {f.cancelButton, QRect(154, 140, 75, 25)},
                                                       {f.browseButton, QRect(242, 140, 75, 25)}};
        for (const auto& [control, rect] : controls)
            QCOMPARE(control->geometry(), rect);
        QCOMPARE(f.browseButton->text(), QStringLiteral("Browse"));
        QVERIFY(f.okButton->isDefault());

        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        const QList<QWidget*> order = {f.okButton, f.cancelButton, f.browseButton,
                                       f.exeEdit,  f.paramsEdit,   f.okButton};
        order[0]->setFocus();
        for (qsizetype i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // When a control hands its focus to a proxy, the proxy is what holds the focus after
            // Tab.
            QWidget* expected = order[i]->focusProxy() ? order[i]->focusProxy() : order[i];
            QCOMPARE(QApplication::focusWidget(), expected);
        }
    }

    void launch_data()
    {
        QTest::addColumn<QString>("level");
        QTest::newRow("never saved") << QString();
        QTest::newRow("plain") << QStringLiteral("levels/first.lev");
        QTest::newRow("blanks") << QStringLiteral("my levels/first level.lev");
        QTest::newRow("quotes") << QStringLiteral("it's \"one\" level.lev");
    }

    void launch()
    {
        QFETCH(QString, level);
        // For "never saved" the name stays empty; otherwise it becomes a path in the test folder,
        // e.g. "levels/first.lev" gives <folder>/levels/first.lev. The file itself is never
        // created.
        m_document.setLevelFileName(level.isEmpty() ? QString() : path(level));
        auto form = makeForm();
        ScriptedDialogs script;
        form->exeEdit->setEditText(m_game);
        // show refills this field from the document, so this text never reaches the game; the
        // record shows only the level name.
        form->paramsEdit->setText(QStringLiteral("typed by hand"));
        form->show();
        QTest::mouseClick(form->okButton, Qt::LeftButton);
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QVERIFY(!form->isVisible());
        QVERIFY(script.messages.isEmpty());

        const QStringList record = launchRecord();
        // The game runs in the folder that holds its program.
        QCOMPARE(record.value(0), QDir(path(QStringLiteral("game dir"))).canonicalPath());
        if (level.isEmpty()) {
            QCOMPARE(record.mid(1), QStringList{"0"});
        } else {
            // A name with blanks or quotes arrives as one argument, unsplit.
            QCOMPARE(record.mid(1), (QStringList{"1", m_document.LevelFileName()}));
        }
    }

    void failedLaunch_data()
    {
        QTest::addColumn<QString>("program");    // in the test folder; empty for no path at all
        QTest::addColumn<QByteArray>("content"); // written there, marked executable; or no file
        QTest::addColumn<int>("error");
        // A path that does not exist.
        QTest::newRow("missing") << "no such game" << QByteArray()
                                 << int(std::errc::no_such_file_or_directory);
        // An executable file whose bytes are no runnable program.
        QTest::newRow("no program") << "garbage" << QByteArray("\x01\x02 no program\n")
                                    << int(std::errc::executable_format_error);
        QTest::newRow("empty path")
            << "" << QByteArray() << int(std::errc::no_such_file_or_directory);
    }
    void failedLaunch()
    {
        QFETCH(QString, program);
        QFETCH(QByteArray, content);
        QFETCH(int, error);
        // The empty row gives a null string, so the form gets no path at all.
        const QString exe = program.isEmpty() ? QString() : path(program);
        if (!content.isEmpty()) {
            QFile file(exe);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
            file.close();
            QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
        }
        auto form = makeForm();
        ScriptedDialogs script;
        script.answer(MsgResult::Ok);
        form->exeEdit->setEditText(exe);
        form->show();
        QTest::mouseClick(form->okButton, Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QCOMPARE(script.messages.size(), 1);
        // The given text, then the program and the system's reason.
        const QString reason =
            QString::fromLocal8Bit(std::make_error_code(std::errc(error)).message());
        // With no path the message has no "program: " prefix; it is just the fixed text and the
        // reason.
        QCOMPARE(script.messages[0].text, QStringLiteral("Невозможно выполнить файл\n") +
                                              (exe.isEmpty() ? reason : exe + ": " + reason));
        QCOMPARE(script.messages[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(script.messages[0].buttons, MsgButtons::Ok);
        QCOMPARE(script.messages[0].icon, MsgIcon::None);
        // Even a path that failed to start is added to the list once.
        QCOMPARE(form->exeEdit->count(), 1);
    }

    void listGrowsWithEveryLaunch()
    {
        auto form = makeForm();
        ScriptedDialogs script;
        script.answer(MsgResult::Ok);
        for (int i = 0; i < 3; ++i) {
            form->exeEdit->setEditText(m_game);
            form->show();
            QTest::mouseClick(form->okButton, Qt::LeftButton);
            QCOMPARE(form->exeEdit->currentText(), m_game);
        }
        form->exeEdit->setEditText(QString());
        form->show();
        QTest::mouseClick(form->okButton, Qt::LeftButton);
        QCOMPARE(script.messages.size(), 1); // the empty path cannot be run
        QStringList items;
        for (int i = 0; i < form->exeEdit->count(); ++i)
            items.append(form->exeEdit->itemText(i));
        // Every OK adds the text, duplicates included, and so does the empty path that could not
        // start.
        QCOMPARE(items, (QStringList{m_game, m_game, m_game, QString()}));
        // Each launch overwrites the record; since init left the level file name empty, the last
        // run got no arguments.
        QCOMPARE(launchRecord().value(1), QStringLiteral("0"));
        // One byte per launch: three runs of the script, none from the empty path.
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(m_launches).size(), 3, 10000);
    }

    void gameExeSurvivesRestart()
    {
        {
            auto form = makeForm();
            // On a first start, with no settings file, the field is empty.
            QCOMPARE(form->exeEdit->currentText(), QString());
            form->show();
            form->exeEdit->setEditText(m_game);
            QTest::mouseClick(form->okButton, Qt::LeftButton);
            // Typed and left with Cancel: still the path stored at the end.
            form->show();
            form->exeEdit->lineEdit()->selectAll();
            QTest::keyClicks(form->exeEdit->lineEdit(), QStringLiteral("/opt/other game/run"));
            QTest::mouseClick(form->cancelButton, Qt::LeftButton);
            QCOMPARE(form->result(), int(QDialog::Rejected));
        }
        // The block's end destroyed the form, which stored the text typed before Cancel rather
        // than the path launched earlier.
        QCOMPARE(IniFile(m_ini).readString(QStringLiteral("TestLevelForm"),
                                           QStringLiteral("GameExe"), QString()),
                 QStringLiteral("/opt/other game/run"));
        auto form = makeForm();
        QCOMPARE(form->exeEdit->currentText(), QStringLiteral("/opt/other game/run"));
        // Only the current text is restored; the list of earlier paths starts empty.
        QCOMPARE(form->exeEdit->count(), 0);
    }

    void unwritableSettings()
    {
        // A settings path below a plain file cannot be written, whoever runs the test.
        QFile blocker(path(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        m_ini = path(QStringLiteral("file/ordelin.INI"));
        ScriptedDialogs script;
        script.answer(MsgResult::Ok);
        // reset destroys the form at once; its attempt to save the settings fails, and that
        // failure is reported through exactly one message.
        makeForm().reset();
        QCOMPARE(script.messages.size(), 1);
        QCOMPARE(script.messages[0].text, QStringLiteral("Unable to write to %1.").arg(m_ini));
        QCOMPARE(script.messages[0].icon, MsgIcon::Error);
    }

    void showAndBrowse()
    {
        m_document.setLevelFileName(path(QStringLiteral("a.lev")));
        auto form = makeForm();
        form->exeEdit->setEditText(QStringLiteral("kept"));
        form->show();
        QCOMPARE(form->paramsEdit->text(), m_document.LevelFileName());
        form->paramsEdit->setText(QStringLiteral("typed"));
        form->reject();
        form->show();
        // reject throws away the typed parameters, and the next show refills them from the
        // document.
        QCOMPARE(form->paramsEdit->text(), m_document.LevelFileName());

        ScriptedDialogs script;
        // Answers are used in order: the first Browse is canceled, the second picks the script.
        script.cancelFile();
        script.chooseFile(m_game);
        QTest::mouseClick(form->browseButton, Qt::LeftButton);
        // A canceled dialog leaves the field as it was.
        QCOMPARE(form->exeEdit->currentText(), QStringLiteral("kept"));
        QTest::mouseClick(form->browseButton, Qt::LeftButton);
        QCOMPARE(form->exeEdit->currentText(), m_game);
        QVERIFY(form->isVisible());
        QCOMPARE(script.fileDialogs.size(), 2);
        QCOMPARE(script.fileDialogs[0].kind, FileDialogKind::Open);
        // The programs of the original platform first, then every file.
        QCOMPARE(
            script.fileDialogs[0].filter,
            QStringLiteral("Programs(*.exe, *.com, *.bat)|*.exe; *.com; *.bat|All files (*)|*"));
        QCOMPARE(script.fileDialogs[0].defaultExt, QString());
    }

    // A program picked with Browse starts as the same path typed into the field does.
    void browsedOrTyped_data()
    {
        QTest::addColumn<bool>("browse");
        QTest::newRow("typed") << false;
        QTest::newRow("browsed") << true;
    }
    void browsedOrTyped()
    {
        QFETCH(bool, browse);
        const QString program = path(QStringLiteral("game dir/run game"));
        QVERIFY(QFile::copy(m_game, program));
        m_document.setLevelFileName(path(QStringLiteral("my level.lev")));
        auto form = makeForm();
        ScriptedDialogs script;
        form->show();
        // Key clicks reach the field only once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        if (browse) {
            script.chooseFile(program);
            QTest::mouseClick(form->browseButton, Qt::LeftButton);
        } else {
            form->exeEdit->lineEdit()->selectAll();
            // The selection is replaced by the typed text.
            QTest::keyClicks(form->exeEdit, program);
        }
        QCOMPARE(form->exeEdit->currentText(), program);
        QTest::mouseClick(form->okButton, Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QVERIFY(script.messages.isEmpty());
        // Both ways give the same folder and the same single argument.
        QCOMPARE(launchRecord(),
                 (QStringList{QDir(path(QStringLiteral("game dir"))).canonicalPath(), "1",
                              m_document.LevelFileName()}));
    }

    void folderPart_data()
    {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("folder");
        QTest::newRow("bare name") << "game.exe"
                                   << "";
        QTest::newRow("drive") << "C:game.exe"
                               << "C:";
        QTest::newRow("backslashes") << "C:\\Games\\x\\game.exe"
                                     << "C:\\Games\\x\\";
        QTest::newRow("slashes") << "/opt/my game/run"
                                 << "/opt/my game/";
        QTest::newRow("empty") << ""
                               << "";
    }

    // The part up to and including the last '\\' or '/', or up to a drive's colon; e.g.
    // "C:\\Games\\x\\game.exe" gives "C:\\Games\\x\\", and a bare name or an empty string gives
    // "".
    void folderPart()
    {
        QFETCH(QString, exe);
        QFETCH(QString, folder);
        QCOMPARE(TTestLevelForm::folderPart(exe), folder);
    }
};

int main(int argc, char* argv[])
{
    // The application object must exist before any form is created.
    Application app(argc, argv);
    TestTestLevelForm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_testform.moc"
