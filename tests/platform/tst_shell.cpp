#include "Shell.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestShell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitParameters_data()
    {
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("blanks") << "  a   b\tc " << QStringList{"a", "b", "c"};
        QTest::newRow("double quotes")
            << "-l \"/my levels/one.lev\"" << QStringList{"-l", "/my levels/one.lev"};
        QTest::newRow("single quotes") << "'a \"b\"' c" << QStringList{"a \"b\"", "c"};
        QTest::newRow("escapes in double quotes")
            << "\"say \\\"hi\\\" \\\\ \\x\"" << QStringList{"say \"hi\" \\ \\x"};
        QTest::newRow("escaped blank") << "a\\ b" << QStringList{"a b"};
        QTest::newRow("quotes inside a word") << "x\"y z\"w" << QStringList{"xy zw"};
        QTest::newRow("empty quotes") << "\"\" a" << QStringList{"", "a"};
    }
    void splitParameters()
    {
        QFETCH(QString, parameters);
        QFETCH(QStringList, words);
        QCOMPARE(::splitParameters(parameters), words);
    }

    void quotedParameterStaysOneWord_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::newRow("plain") << "/levels/one.lev";
        QTest::newRow("blanks") << "/my levels/one level.lev";
        QTest::newRow("quotes") << "/a \"b\" 'c'.lev";
        QTest::newRow("backslashes") << "C:\\levels\\";
        QTest::newRow("empty") << "";
    }
    void quotedParameterStaysOneWord()
    {
        QFETCH(QString, argument);
        QCOMPARE(::splitParameters(quoteParameter(argument)), QStringList{argument});
    }

    void startsExecutableDetached()
    {
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("game.sh"));
        const QString output = dir.filePath(QStringLiteral("out.txt"));
        {
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(
                "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > \"$OUT.tmp\"\n"
                "mv \"$OUT.tmp\" \"$OUT\"\n");
        }
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("work dir"))));
        qputenv("OUT", output.toLocal8Bit());

        QVERIFY(shellOpen(script, QStringLiteral("-l \"/my levels/a.lev\""),
                          dir.filePath(QStringLiteral("work dir"))));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(output), 10000);
        QFile result(output);
        QVERIFY(result.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(result.readAll()),
                 dir.filePath(QStringLiteral("work dir")) + "\n[-l]\n[/my levels/a.lev]\n");
    }

    void failures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("folder");
        QTest::newRow("empty name") << ""
                                    << "";
        QTest::newRow("missing file") << "/nonexistent/game"
                                      << "";
        QTest::newRow("missing working folder") << "/bin/true"
                                                << "/nonexistent/folder";
    }
    void failures()
    {
        QFETCH(QString, file);
        QFETCH(QString, folder);
        QVERIFY(!shellOpen(file, QString(), folder));
    }
};

QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
