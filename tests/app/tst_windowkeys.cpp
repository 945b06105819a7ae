#include "Application.h"
#include "EraserTool.h"
#include "Help.h"
#include "MainWindowDriver.h"
#include "PaintBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

using namespace MainWindowDriver;

// Keys as the whole main window takes them: the tool keys whichever control has the focus, Del
// with and without a selection, F1 where the page cannot be shown.
class TestWindowKeys : public QObject
{
    Q_OBJECT

    ExampleSession m_session;

    static TEditMode mode() { return MainForm->editor().state().Mode; }
    // The middle of a view cell, with the view unscrolled.
    static QPoint cell(int x, int y) { return {x * 16 + 8, y * 16 + 8}; }

    // The object box with the focus, its list closed, and the crate chosen in it by its first
    // letter, as a user types it.
    static void chooseCrateByTyping()
    {
        TMainForm& form = *MainForm;
        click(form.ObjectBox, QPoint(20, 8));
        key(Qt::Key_Escape); // the list closes
        QCOMPARE(QApplication::focusWidget(), form.ObjectBox);
        key(Qt::Key_C);
        QCOMPARE(form.ObjectBox->currentText(), QStringLiteral("Crate"));
        QCOMPARE(mode(), emPutObject);
        QCOMPARE(form.editor().state().ObjectType, 4);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_session.enterFolder()); }
    void cleanupTestCase() { m_session.leaveFolder(); }
    void init()
    {
        QVERIFY(m_session.open());
        // A second description whose name begins with a tool key.
        TObjectInfo player;
        player.Type = 7;
        player.Width = player.Height = 16;
        SetFieldText(player.Name, sizeof player.Name, "Player start");
        MainForm->level().addOrReplaceObjectInfo(player, "Player start");
        MainForm->editor().RefillObjectBox();
    }
    void cleanup() { m_session.close(); }

    void toolKeysInTheObjectBox_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("tool");
        QTest::newRow("P") << int(Qt::Key_P) << int(emRectangleFill);
        QTest::newRow("B") << int(Qt::Key_B) << int(emPutTile);
        QTest::newRow("F") << int(Qt::Key_F) << int(emFloodFill);
        QTest::newRow("I") << int(Qt::Key_I) << int(emEyedropper);
        QTest::newRow("R") << int(Qt::Key_R) << int(emRectangleSelect);
        QTest::newRow("M") << int(Qt::Key_M) << int(emMoveObjects);
        QTest::newRow("E") << int(Qt::Key_E) << int(TEraserTool::traits.mode);
    }
    void toolKeysInTheObjectBox()
    {
        QFETCH(int, key);
        QFETCH(int, tool);
        TMainForm& form = *MainForm;
        chooseCrateByTyping();
        MainWindowDriver::key(key);
        QCOMPARE(int(mode()), tool);
        // The key chose the tool and did not reach the list: the box keeps its choice and the
        // focus.
        QCOMPARE(form.ObjectBox->currentText(), QStringLiteral("Crate"));
        QCOMPARE(QApplication::focusWidget(), form.ObjectBox);
        // The list still moves with its own keys.
        MainWindowDriver::key(Qt::Key_Down);
        QCOMPARE(form.ObjectBox->currentText(), QStringLiteral("Player start"));
        QVERIFY(!form.level().Modified());
    }

    // A field that takes typed text keeps its letters.
    void textFieldKeepsItsLetters()
    {
        TMainForm& form = *MainForm;
        auto* field = new QLineEdit(form.Panel);
        field->setGeometry(424, 4, 30, 12);
        field->show();
        click(field, QPoint(5, 5));
        QCOMPARE(QApplication::focusWidget(), field);
        key(Qt::Key_R);
        key(Qt::Key_P);
        QCOMPARE(field->text(), QStringLiteral("rp"));
        // So are its editing keys.
        key(Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral("r"));
        QCOMPARE(mode(), emNone);
        // Once the field gives the focus away, the letters are tool keys again.
        click(form.ObjectBox, QPoint(20, 8));
        key(Qt::Key_Escape);
        key(Qt::Key_R);
        QCOMPARE(mode(), emRectangleSelect);
        QCOMPARE(field->text(), QStringLiteral("r"));
        delete field;
    }

    void deleteErasesTheSelectedCells()
    {
        TMainForm& form = *MainForm;
        TLevelDocument& level = form.level();
        const QByteArray original = bytesOf(QStringLiteral("level.lev"));
        // Cells 4..13 x 5..7: tile 3 at (5, 5) and the crate at (200, 100), cell (12, 6).
        key(Qt::Key_R);
        drag(form.PaintBox, cell(4, 5), cell(13, 7));
        key(Qt::Key_Delete);
        QCOMPARE(mode(), emRectangleSelect);
        QCOMPARE(level.Cell(5, 5), 0);
        QCOMPARE(level.ObjectListCount(), 1);
        QCOMPARE(level.ObjectAt(0).X, 300);
        QCOMPARE(form.EditUndo->text(), QStringLiteral("&Undo Erase Selection"));
        // One step takes back cells and object together.
        key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!form.EditUndo->isEnabled());
        save();
        QCOMPARE(bytesOf(QStringLiteral("level.lev")), original);
    }

    void deleteWithoutASelectionChoosesTheTool_data()
    {
        QTest::addColumn<bool>("select");
        QTest::addColumn<int>("then"); // the tool key pressed after selecting
        QTest::newRow("nothing selected") << false << 0;
        // Selected cells belong to the tool that selects them: in another tool Del chooses.
        QTest::newRow("cells selected, brush chosen") << true << int(Qt::Key_B);
        QTest::newRow("cells selected, move tool chosen") << true << int(Qt::Key_M);
    }
    void deleteWithoutASelectionChoosesTheTool()
    {
        QFETCH(bool, select);
        QFETCH(int, then);
        TMainForm& form = *MainForm;
        key(Qt::Key_R);
        if (select)
            drag(form.PaintBox, cell(4, 5), cell(6, 6));
        if (then) {
            key(then);
            // The other tool ended the selection: Backspace has nothing to erase either.
            QVERIFY(form.editor().selection().isEmpty());
            key(Qt::Key_Backspace);
        }
        key(Qt::Key_Delete);
        QCOMPARE(mode(), emDeleteObject);
        QCOMPARE(form.level().Cell(5, 5), 3);
        QCOMPARE(form.level().ObjectListCount(), 2);
        QVERIFY(!form.EditUndo->isEnabled());
    }

    // Where no program takes the page, F1 and Help › Contents say so, with the launcher's
    // reason.
    void helpThatCannotBeShown_data()
    {
        QTest::addColumn<bool>("withMenu");
        QTest::addColumn<QString>("launcher"); // a script's body; empty: no such program
        QTest::addColumn<QString>("reason");
        const QString noMethod =
            QStringLiteral("echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3");
        QTest::newRow("F1, no handler")
            << false << noMethod << "no method available for opening 'file://";
        QTest::newRow("Help > Contents, no handler")
            << true << noMethod << "no method available for opening 'file://";
        QTest::newRow("F1, no launcher") << false << ""
                                         << "No such file or directory";
        QTest::newRow("F1, a silent failure") << false << "exit 4"
                                              << "ended with status 4";
    }
    void helpThatCannotBeShown()
    {
        QFETCH(bool, withMenu);
        QFETCH(QString, launcher);
        QFETCH(QString, reason);
        const QString page =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ordelin.html"));
        QFile::remove(page);
        QVERIFY(QFile::copy(QStringLiteral(ORDELIN_SOURCE_DIR "/resources/ordelin.html"), page));
        const QString program = m_session.folder.filePath(QStringLiteral("launcher"));
        QFile::remove(program);
        if (!launcher.isEmpty()) {
            QFile script(program);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\n" + launcher.toUtf8() + "\n");
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        }
        setHelpLauncher(program);
        m_session.dialogs->answer(MsgResult::Ok);
        if (withMenu) {
            key(Qt::Key_H, Qt::AltModifier);
            QTRY_VERIFY(MainForm->helpMenu->isVisible());
            QTest::keyClick(MainForm->helpMenu, Qt::Key_C);
        } else {
            key(Qt::Key_F1);
        }
        QTRY_COMPARE(m_session.dialogs->messages.size(), 1);
        setHelpLauncher(QString());
        QFile::remove(page);
        const MessageRequest& box = m_session.dialogs->messages.at(0);
        QVERIFY2(box.text.startsWith(QStringLiteral("Cannot show the help file ") + page),
                 qPrintable(box.text));
        QVERIFY2(box.text.contains(reason), qPrintable(box.text));
        QCOMPARE(box.icon, MsgIcon::Warning);
    }

    // A launcher that takes the page shows nothing more.
    void helpShown()
    {
        const QString page =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ordelin.html"));
        QFile::remove(page);
        QVERIFY(QFile::copy(QStringLiteral(ORDELIN_SOURCE_DIR "/resources/ordelin.html"), page));
        const QString program = m_session.folder.filePath(QStringLiteral("launcher"));
        const QString asked = m_session.folder.filePath(QStringLiteral("asked"));
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$1\" > '" + asked.toUtf8() + "'\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        setHelpLauncher(program);
        key(Qt::Key_F1);
        QTRY_VERIFY(QFile::exists(asked) && QFileInfo(asked).size() > 0);
        QTest::qWait(200); // the launcher's end comes after its output
        setHelpLauncher(QString());
        QFile::remove(page);
        QCOMPARE(bytesOf(asked).trimmed(),
                 QUrl::fromLocalFile(page).toEncoded() + QByteArrayLiteral("#contents"));
        QVERIFY(m_session.dialogs->messages.isEmpty());
    }
};

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Ordelin"));
    TestWindowKeys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowkeys.moc"
