/*
 * Tests that the main form takes its window position and maximized state from the INI file named
 * in its constructor, and writes them back when it closes. Every test uses one file name inside a
 * temporary directory, and init deletes that file before each test, so no row sees settings left
 * by an earlier one. The reading rows cover an absent file, absent keys, decimal, 0x and $
 * numbers, unreadable values, key case and off-screen positions. The writing tests check that
 * other sections survive a close, that a maximized close stores InitMax=1 with the maximized
 * edges, and that an unwritable path gives one error box while the window still closes.
 */
#include "Application.h"
#include "Main.h"
#include "ScriptedDialogs.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The window placement: read from the settings file when the main window is made, written when
// it closes.
class TestMainPlacement : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The same file name inside m_dir for every test; the directory lasts as long as the test
    // object.
    QString iniPath() const { return m_dir.filePath(QStringLiteral("ordelin.INI")); }

    // Truncate makes a row's text replace the whole file, not just its start.
    void writeIni(const QByteArray& text)
    {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // A file that cannot be opened reads as an empty array, the same as an empty file.
    QByteArray readIni() const
    {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    // QTest calls init before each test function and before each data row, so the "missing file"
    // row really starts without a file.
    void init() { QFile::remove(iniPath()); }

    // When a key is absent or unreadable, that coordinate is 100; the other one is still read. For
    // example, "0x20" sets only Top, giving y=32 and x=100. "$20" is hexadecimal as well and gives
    // Left 32. "abc" drops only Top, so Left=12 still holds. Off-screen values are kept as
    // written. Section and key names match in any case. InitMax=2 counts as maximized, while "yes"
    // does not.
    void readsPlacement_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("missing file") << QByteArray() << QPoint(100, 100) << false;
        QTest::newRow("missing keys")
            << QByteArray("[Form]\nOther=1\n") << QPoint(100, 100) << false;
        QTest::newRow("decimal") << QByteArray("[Form]\nTop=40\nLeft=70\nInitMax=0\n")
                                 << QPoint(70, 40) << false;
        QTest::newRow("0x20") << QByteArray("[Form]\nTop=0x20\n") << QPoint(100, 32) << false;
        QTest::newRow("$20") << QByteArray("[Form]\nLeft=$20\n") << QPoint(32, 100) << false;
        QTest::newRow("abc") << QByteArray("[Form]\nTop=abc\nLeft=12\n") << QPoint(12, 100)
                             << false;
        QTest::newRow("off the screen")
            << QByteArray("[Form]\nTop=-3000\nLeft=9000\n") << QPoint(9000, -3000) << false;
        QTest::newRow("other case")
            << QByteArray("[form]\ntop=10\nLEFT=20\n") << QPoint(20, 10) << false;
        QTest::newRow("InitMax 2") << QByteArray("[Form]\nInitMax=2\n") << QPoint(100, 100) << true;
        QTest::newRow("InitMax yes")
            << QByteArray("[Form]\nInitMax=yes\n") << QPoint(100, 100) << false;
    }
    void readsPlacement()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QPoint, position);
        QFETCH(bool, maximized);
        // An empty row writes nothing, which leaves the file removed by init.
        if (!ini.isEmpty())
            writeIni(ini);
        // The form is never shown: its placement has to be in place straight after construction.
        TMainForm form(iniPath());
        QCOMPARE(form.pos(), position);
        QCOMPARE(form.windowState().testFlag(Qt::WindowMaximized), maximized);
    }

    void closeWritesPlacement()
    {
        // A section unrelated to placement, used to check that the close rewrites only the Form
        // keys.
        writeIni("[Other]\nKeep=yes\n");
        {
            // Inside its own scope, so this form is destroyed before the file is read back.
            TMainForm form(iniPath());
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.move(150, 60);
            // The platform may apply a move later, so the comparison retries until the position
            // arrives.
            QTRY_COMPARE(form.pos(), QPoint(150, 60));
            QVERIFY(form.close());
        }
        QSettings written(iniPath(), QSettings::IniFormat);
        // The values are stored as plain decimal text, and InitMax is 0 for a window that was not
        // maximized.
        QCOMPARE(written.value("Form/Top").toString(), QStringLiteral("60"));
        QCOMPARE(written.value("Form/Left").toString(), QStringLiteral("150"));
        QCOMPARE(written.value("Form/InitMax").toString(), QStringLiteral("0"));
        QCOMPARE(written.value("Other/Keep").toString(), QStringLiteral("yes"));

        // The next window starts where this one was closed.
        TMainForm next(iniPath());
        // A fresh form reads what the close wrote: Left 150, Top 60.
        QCOMPARE(next.pos(), QPoint(150, 60));
    }

    // The Top and Left stored for a maximized window are the maximized window's own position.
    // InitMax=1 then makes the next form start maximized.
    void closingMaximizedStoresItsEdges()
    {
        {
            TMainForm form(iniPath());
            form.showMaximized();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            // The maximized state can arrive after the window is exposed, so the check retries.
            QTRY_VERIFY(form.isMaximized());
            const QPoint edges = form.pos();
            QVERIFY(form.close());
            QSettings written(iniPath(), QSettings::IniFormat);
            QCOMPARE(written.value("Form/InitMax").toString(), QStringLiteral("1"));
            QCOMPARE(written.value("Form/Top").toInt(), edges.y());
            QCOMPARE(written.value("Form/Left").toInt(), edges.x());
        }
        TMainForm next(iniPath());
        QVERIFY(next.windowState().testFlag(Qt::WindowMaximized));
    }

    // ScriptedDialogs records each message request, and the single Ok it was given answers the
    // error box. Even so, close must still succeed and hide the window. The caption is checked
    // against the title set in main.
    void unwritableSettingsStillClose()
    {
        // A settings path below a plain file can never be created, whoever runs the test.
        QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString path = m_dir.filePath(QStringLiteral("blocker/ordelin.INI"));

        // The answer is queued before the form exists, so it is ready for the box that close
        // raises.
        ScriptedDialogs dialogs;
        dialogs.answer(MsgResult::Ok);
        TMainForm form(path);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
        QCOMPARE(dialogs.messages.size(), 1);
        const MessageRequest& box = dialogs.messages.first();
        QCOMPARE(box.caption, QStringLiteral("Ordelin"));
        QCOMPARE(box.icon, MsgIcon::Error);
        QVERIFY2(box.text.startsWith(QStringLiteral("Unable to write to ")), qPrintable(box.text));
        QVERIFY(box.text.contains(QStringLiteral("blocker/ordelin.INI")));
    }
};

// The Application object has to exist before any widget. The title set here is the caption the
// error box is expected to carry.
int main(int argc, char* argv[])
{
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Ordelin"));
    TestMainPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainplacement.moc"
