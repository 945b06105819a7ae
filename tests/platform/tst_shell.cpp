/*
 * Checks three shell helpers: splitParameters, which breaks a parameter string into words much as
 * a POSIX shell does, quoteParameter, whose output must split back into the same single word, and
 * shellOpen, which starts a file detached with a parameter string and a working folder. shellOpen
 * returns a ShellResult that tests true on success and otherwise carries an error text; the
 * failure rows fix those texts exactly, built from the standard library's messages for std::errc
 * codes.
 */
#include "Shell.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <system_error>

class TestShell : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_plain;   // a file that is no folder
    QString m_garbage; // marked executable, but no program

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_plain = m_dir.filePath(QStringLiteral("plain.txt"));
        m_garbage = m_dir.filePath(QStringLiteral("garbage"));
        // Both files get the same bytes, which are not a script or a binary the system can run.
        for (const QString& name : {m_plain, m_garbage}) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("\x01\x02 no program\n");
        }
        // Only the garbage file is made executable, so starting it fails on its format, not on
        // permission.
        QVERIFY(QFile::setPermissions(m_garbage, QFile::ReadOwner | QFile::ExeOwner));
    }

    void splitParameters_data()
    {
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("empty") << "" << QStringList{};
        // Spaces and tabs both separate words, and runs of them make no empty words.
        QTest::newRow("blanks") << "  a   b\tc " << QStringList{"a", "b", "c"};
        QTest::newRow("double quotes")
            << "-l \"/my levels/one.lev\"" << QStringList{"-l", "/my levels/one.lev"};
        // Inside single quotes double quotes are kept literally.
        QTest::newRow("single quotes") << "'a \"b\"' c" << QStringList{"a \"b\"", "c"};
        QTest::newRow("escapes in double quotes")
            << "\"say \\\"hi\\\" \\\\ \\x\"" << QStringList{"say \"hi\" \\ \\x"};
        QTest::newRow("escaped blank") << "a\\ b" << QStringList{"a b"};
        // Quoted parts join the unquoted text next to them into one word.
        QTest::newRow("quotes inside a word") << "x\"y z\"w" << QStringList{"xy zw"};
        // Empty quotes make an empty word, while blanks alone make none.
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
        // Quoting and splitting again must give back exactly one word equal to the argument,
        // including the empty one and one ending in a backslash.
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
            // The script records its working folder and each argument in brackets, writing to a
            // temporary name and renaming it, so the output file appears only once complete.
            file.write(
                "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > \"$OUT.tmp\"\n"
                "mv \"$OUT.tmp\" \"$OUT\"\n");
        }
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("work dir"))));
        // The started script reads OUT from the environment it gets from the test process.
        qputenv("OUT", output.toLocal8Bit());

        // The parameter string is split by the rules above, so the script receives "-l" and "/my
        // levels/a.lev".
        const ShellResult started = shellOpen(script, QStringLiteral("-l \"/my levels/a.lev\""),
                                              dir.filePath(QStringLiteral("work dir")));
        QVERIFY(started);
        QCOMPARE(started.error, QString());
        // The program runs detached, so the test polls for its output for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(output), 10000);
        QFile result(output);
        QVERIFY(result.open(QIODevice::ReadOnly));
        // pwd printing the working folder shows it was applied, blank in its name included.
        QCOMPARE(QString::fromLocal8Bit(result.readAll()),
                 dir.filePath(QStringLiteral("work dir")) + "\n[-l]\n[/my levels/a.lev]\n");
    }

    void failures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("reason");
        const auto reason = [](std::errc error) {
            // The message text is converted with fromLocal8Bit, and the rows expect exactly that
            // text.
            return QString::fromLocal8Bit(std::make_error_code(error).message());
        };
        const QString notFound = reason(std::errc::no_such_file_or_directory);
        // An empty name is reported as not found, like a missing file.
        QTest::newRow("empty name") << ""
                                    << "" << notFound;
        QTest::newRow("missing file") << "/nonexistent/game"
                                      << "" << notFound;
        QTest::newRow("below a plain file") << m_plain + "/game"
                                            << "" << reason(std::errc::not_a_directory);
        // Errors about the working folder name it: "working folder <path>: " before the reason.
        QTest::newRow("missing working folder")
            << "/bin/true"
            << "/nonexistent/folder"
            << "working folder /nonexistent/folder: " + notFound;
        QTest::newRow("working folder a plain file")
            << "/bin/true" << m_plain
            << "working folder " + m_plain + ": " + reason(std::errc::not_a_directory);
        QTest::newRow("executable, but no program")
            << m_garbage << "" << reason(std::errc::executable_format_error);
    }
    void failures()
    {
        QFETCH(QString, file);
        QFETCH(QString, folder);
        QFETCH(QString, reason);
        // No parameters are passed, so each failure comes from the file or the folder alone.
        const ShellResult result = shellOpen(file, QString(), folder);
        QVERIFY(!result);
        QCOMPARE(result.error, reason);
    }
};

QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
