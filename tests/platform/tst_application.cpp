/*
 * Tests the Application's error handling: how errorBoxText finishes a message, that an exception
 * escaping an event handler becomes one error box while the event loop keeps running, and that
 * window titles reach the native window unchanged. main creates the Application and sets its title
 * before qExec, because the error box test expects that title as the caption. ScriptedDialogs
 * records the box instead of showing it and answers it from its queue.
 */
#include "Application.h"
#include "Error.h"
#include "ScriptedDialogs.h"

#include <QTest>
#include <QTimer>
#include <QWindow>
#include <stdexcept>

class TestApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void errorBoxText_data()
    {
        // The row names compare each last character with '.' in character order: only messages
        // ending after '.' ('/', a digit, a letter) gain a full stop, while those ending in '.',
        // '!' or ')' are left as they are.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        QTest::newRow("letter") << "Cannot open file a.lev"
                                << "Cannot open file a.lev.";
        QTest::newRow("digit") << "Bad tile 5"
                               << "Bad tile 5.";
        QTest::newRow("slash sorts after") << "Unable to write to /tmp/"
                                           << "Unable to write to /tmp/.";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("exclamation sorts before") << "Stop!"
                                                  << "Stop!";
        QTest::newRow("bracket sorts before") << "Bad (x)"
                                              << "Bad (x)";
        QTest::newRow("cyrillic") << QString::fromUtf8("Невозможно выполнить файл")
                                  << QString::fromUtf8("Невозможно выполнить файл.");
        // An empty message stays empty; no lone full stop is produced.
        QTest::newRow("empty") << ""
                               << "";
    }
    void errorBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QCOMPARE(Application::errorBoxText(message), expected);
    }

    void escapingErrorShowsBoxAndProgramGoesOn_data()
    {
        QTest::addColumn<bool>("platformError");
        QTest::addColumn<QString>("expected");
        QTest::newRow("TError") << true << "Cannot open file a.lev.";
        QTest::newRow("std::exception") << false << "bad thing.";
    }
    void escapingErrorShowsBoxAndProgramGoesOn()
    {
        QFETCH(bool, platformError);
        QFETCH(QString, expected);
        ScriptedDialogs script;
        script.answer(MsgResult::Ok);
        bool laterHandlerRan = false;
        // This handler throws inside the event loop, so the test can only go on if Application
        // catches exceptions from event handlers.
        QTimer::singleShot(0, this, [platformError] {
            if (platformError)
                throw EFOpenError::forFile(QStringLiteral("a.lev"));
            throw std::runtime_error("bad thing");
        });
        // This is queued after the throwing handler with the same zero delay, so its running shows
        // that the loop went past the exception.
        QTimer::singleShot(0, this, [&] { laterHandlerRan = true; });
        // QTRY_VERIFY keeps processing events until the flag is set or the timeout ends.
        QTRY_VERIFY(laterHandlerRan);
        QCOMPARE(script.messages.size(), 1);
        const MessageRequest& box = script.messages.constFirst();
        QCOMPARE(box.text, expected);
        // The caption is the title set in main.
        QCOMPARE(box.caption, QStringLiteral("Ordelin"));
        QCOMPARE(box.icon, MsgIcon::Error);
        QCOMPARE(box.buttons, MsgButtons::Ok);
        // The one queued Ok answer must match the one box, with no request left unanswered.
        QVERIFY(!script.unexpected());
    }

    void titleIsNotAppendedToCaptions()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Ordelin v1.0"));
        // winId forces the native window to be created, so windowHandle is not null below.
        window.winId();
        QCOMPARE(window.windowHandle()->title(), QStringLiteral("Ordelin v1.0"));
    }
};

int main(int argc, char** argv)
{
    Application app(argc, argv);
    // This must come before qExec, because the error box test compares its caption with this
    // title.
    app.setTitle(QStringLiteral("Ordelin"));
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_application.moc"
