#include "IniFile.h"
#include "LevelFile.h"
#include "XServer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The messages' language in the real program, on an X server of the test's own with a window
// manager: a level whose tile bitmap is missing opens with the message box that says so, captioned
// in Russian as originally written, or in English with [Preferences] Messages=English.
// Needs Xvfb, openbox and xdotool (scripts/install-deps installs them); without them the test is
// skipped.
class TestMessagesX11 : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    TXServer m_x;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString absent = TXServer::missing(true); !absent.isEmpty())
            QSKIP(qPrintable(
                QStringLiteral("needs %1, which scripts/install-deps installs").arg(absent)));
        QVERIFY(m_dir.isValid());
        QVERIFY(m_x.start(true, path(QStringLiteral("state")), path(QStringLiteral("config"))));
        // A copy of the editor, with a settings file of its own beside it.
        QVERIFY(QFile::copy(QStringLiteral(ORDELIN_EXECUTABLE), path(QStringLiteral("ordelin"))));
        TLevelDocument doc;
        doc.Reset(16, 16, 4);
        doc.setTileBitmapFileName(QStringLiteral("lost.bmp"));
        doc.setLevelFileName(path(QStringLiteral("level.lev")));
        WriteLevel(doc, {16, 16, 4});
    }

    void missingBitmapMessage_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("otherCaption");
        QTest::newRow("no setting") << QString() << "Ошибка загрузки рисунка"
                                    << "Error loading the picture";
        QTest::newRow("English") << "English"
                                 << "Error loading the picture"
                                 << "Ошибка загрузки рисунка";
    }

    void missingBitmapMessage()
    {
        QFETCH(QString, setting);
        QFETCH(QString, caption);
        QFETCH(QString, otherCaption);
        const QString ini = path(QStringLiteral("ordelin.INI"));
        QFile::remove(ini);
        if (!setting.isEmpty())
            IniFile(ini).writeString(QStringLiteral("Preferences"), QStringLiteral("Messages"),
                                     setting);
        QProcess editor;
        QVERIFY(m_x.launch(editor, path(QStringLiteral("ordelin")),
                           {path(QStringLiteral("level.lev"))}, m_dir.path()));
        const QString box = m_x.waitForWindow(QLatin1Char('^') + caption + QLatin1Char('$'));
        QVERIFY(!box.isEmpty());
        QVERIFY(m_x.visibleWindows(QLatin1Char('^') + otherCaption + QLatin1Char('$')).isEmpty());
        TXServer::stop(editor);
    }
};

QTEST_GUILESS_MAIN(TestMessagesX11)
#include "tst_messagesx11.moc"
