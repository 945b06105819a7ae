/*
 * Tests IniFile. It reads integers, booleans and strings with defaults, writes and deletes keys
 * while leaving every other byte of the file unchanged, and treats files that are not regular or
 * are over 1 MiB as missing while refusing to write them. Each test writes its fixture with
 * writeFile and checks the bytes afterwards with contentOf. A failed write throws TError with
 * "Unable to write to <path>", to which some cases add ": <reason>". The full disk case runs the
 * write under runWithFileSizeLimit, so that writing fails partway.
 */
#include "../FullDisk.h"
#include "Error.h"
#include "IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

class TestIniFile : public QObject
{
    Q_OBJECT

    QString writeFile(const QByteArray& content)
    {
        // Every call uses the same name and truncates the file, so each data row replaces the
        // previous content.
        const QString path = m_dir.filePath(QStringLiteral("ORDELIN.INI"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) < 0)
            qFatal("cannot write the fixture");
        return path;
    }
    QByteArray contentOf(const QString& path)
    {
        QFile file(path);
        // A read failure yields a marker that no expected content equals, so it cannot pass as
        // matching content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    QTemporaryDir m_dir;

private Q_SLOTS:
    void readInteger_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << QByteArray("Top=2") << 2;
        QTest::newRow("negative") << QByteArray("Top=-40") << -40;
        QTest::newRow("0x") << QByteArray("Top=0x20") << 32;
        QTest::newRow("0X") << QByteArray("Top=0X1f") << 31;
        QTest::newRow("dollar") << QByteArray("Top=$20") << 32;
        // Hex values are taken as a 32-bit pattern, so $FFFFFFFF reads as -1, while $100000000
        // needs more bits and gives the default.
        QTest::newRow("hex all bits") << QByteArray("Top=$FFFFFFFF") << -1;
        QTest::newRow("blanks around") << QByteArray("Top =  7  ") << 7;
        // The whole value must be a number; letters, trailing text, empty values and bare prefixes
        // all give the default 100.
        QTest::newRow("letters") << QByteArray("Top=abc") << 100;
        QTest::newRow("yes") << QByteArray("Top=yes") << 100;
        QTest::newRow("trailing text") << QByteArray("Top=12px") << 100;
        QTest::newRow("empty") << QByteArray("Top=") << 100;
        QTest::newRow("bare 0x") << QByteArray("Top=0x") << 100;
        QTest::newRow("bare dollar") << QByteArray("Top=$") << 100;
        // 2147483648 is one past the largest int, so it gives the default instead of wrapping
        // around.
        QTest::newRow("too big") << QByteArray("Top=2147483648") << 100;
        QTest::newRow("hex too big") << QByteArray("Top=$100000000") << 100;
        QTest::newRow("missing key") << QByteArray("Left=5") << 100;
        // A key counts only inside the requested section.
        QTest::newRow("key in other section") << QByteArray("[Other]\nTop=5") << 100;
    }
    void readInteger()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, expected);
        // The fixture has CRLF endings and a comment line before the section.
        const IniFile ini(writeFile("; placement\r\n[Form]\r\n" + line + "\r\n"));
        QCOMPARE(ini.readInteger(QStringLiteral("Form"), QStringLiteral("Top"), 100), expected);
    }

    void readBool_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        // Any nonzero integer is true and 0 is false; text that isn't an integer gives the
        // default, so "yes" with default false is false and "true" with default true is true.
        QTest::newRow("1") << QByteArray("1") << false << true;
        QTest::newRow("2") << QByteArray("2") << false << true;
        QTest::newRow("0") << QByteArray("0") << true << false;
        QTest::newRow("yes") << QByteArray("yes") << false << false;
        QTest::newRow("true, default true") << QByteArray("true") << true << true;
    }
    void readBool()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        const IniFile ini(writeFile("[Form]\nInitMax=" + value + "\n"));
        QCOMPARE(ini.readBool(QStringLiteral("Form"), QStringLiteral("InitMax"), defaultValue),
                 expected);
    }

    void namesMatchWithoutCase()
    {
        // Section and key names match regardless of case.
        const IniFile ini(writeFile("[testlevelform]\ngameexe=/opt/game/run\n"));
        QCOMPARE(ini.readString(QStringLiteral("TestLevelForm"), QStringLiteral("GameExe"), {}),
                 QStringLiteral("/opt/game/run"));
    }

    void missingFileGivesDefaults()
    {
        const IniFile ini(m_dir.filePath(QStringLiteral("none.INI")));
        QCOMPARE(ini.readInteger(QStringLiteral("Form"), QStringLiteral("Top"), 100), 100);
        QCOMPARE(ini.readBool(QStringLiteral("Form"), QStringLiteral("InitMax"), false), false);
        QCOMPARE(ini.readString(QStringLiteral("Form"), QStringLiteral("X"), QStringLiteral("d")),
                 QStringLiteral("d"));
    }

    void stringIsCutAt2047()
    {
        const QByteArray longValue(3000, 'a');
        const IniFile ini(writeFile("[S]\nK=" + longValue + "\n"));
        // 3000 characters are stored; 2047 come back.
        QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("K"), {}).size(), 2047);
    }

    void writeCreatesFileAndSections()
    {
        const QString path = m_dir.filePath(QStringLiteral("new.INI"));
        IniFile ini(path);
        ini.writeInteger(QStringLiteral("Form"), QStringLiteral("Top"), 120);
        ini.writeInteger(QStringLiteral("Form"), QStringLiteral("Left"), -8);
        ini.writeBool(QStringLiteral("Form"), QStringLiteral("InitMax"), true);
        ini.writeString(QStringLiteral("TestLevelForm"), QStringLiteral("GameExe"),
                        QStringLiteral("/opt/game/run=fast"));
        // A new file gets its sections in the order of first write, a blank line between sections
        // and LF endings. The value is everything after the first '=', so later '=' signs stay in
        // it.
        QCOMPARE(contentOf(path), QByteArray("[Form]\nTop=120\nLeft=-8\nInitMax=1\n\n"
                                             "[TestLevelForm]\nGameExe=/opt/game/run=fast\n"));
        QCOMPARE(ini.readString(QStringLiteral("TestLevelForm"), QStringLiteral("GameExe"), {}),
                 QStringLiteral("/opt/game/run=fast"));
    }

    void writeKeepsEverythingElse()
    {
        const QString path = writeFile("; kept\r\n[Form]\r\nTOP=1\r\nOther=x\r\n\r\n"
                                       "[Next]\r\nTop=9\r\n");
        IniFile ini(path);
        // "form" finds [Form]; the existing TOP line is rewritten with the spelling "Top". The new
        // InitMax line goes at the end of the section, before its blank line, with the file's CRLF
        // ending, and [Next] is left untouched.
        ini.writeInteger(QStringLiteral("form"), QStringLiteral("Top"), 5);
        ini.writeBool(QStringLiteral("Form"), QStringLiteral("InitMax"), false);
        QCOMPARE(contentOf(path), QByteArray("; kept\r\n[Form]\r\nTop=5\r\nOther=x\r\nInitMax=0\r\n"
                                             "\r\n[Next]\r\nTop=9\r\n"));
    }

    // A deleted key is gone from every section of its name; the rest stays byte for byte.
    void deleteKeyKeepsEverythingElse_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("one of several") << QByteArray("; c\r\n[Keys]\r\nA=1\r\nedit=x\r\nB=2\r\n")
                                        << QByteArray("; c\r\n[Keys]\r\nA=1\r\nB=2\r\n");
        // The key is removed from both sections whose names match "Keys" without regard to case;
        // [Other] keeps its own Edit.
        QTest::newRow("section named twice")
            << QByteArray("[keys]\nEdit=1\n[Other]\nEdit=2\n[KEYS]\nEDIT=3\n")
            << QByteArray("[keys]\n[Other]\nEdit=2\n[KEYS]\n");
        // The last line has no ending; removing it leaves the previous line's ending as it was.
        QTest::newRow("last line without ending")
            << QByteArray("[Keys]\nA=1\nEdit=\xE9") << QByteArray("[Keys]\nA=1\n");
    }
    void deleteKeyKeepsEverythingElse()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const QString path = writeFile(before);
        IniFile ini(path);
        ini.deleteKey(QStringLiteral("Keys"), QStringLiteral("Edit"));
        QCOMPARE(contentOf(path), after);
        QCOMPARE(
            ini.readString(QStringLiteral("Keys"), QStringLiteral("Edit"), QStringLiteral("-")),
            QStringLiteral("-"));
    }

    // Nothing to delete writes nothing: a missing file stays missing, a read-only one is no error.
    void deleteMissingKeyWritesNothing()
    {
        const QString missing = m_dir.filePath(QStringLiteral("none.INI"));
        IniFile(missing).deleteKey(QStringLiteral("Keys"), QStringLiteral("Edit"));
        QVERIFY(!QFileInfo::exists(missing));
        const QString path = writeFile("[Keys]\nOther=1\n[Edit]\nEdit=2\n");
        // Edit exists only as a section name and in [Edit], not in [Keys], so nothing is deleted,
        // nothing is written, and the read-only file raises no error.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        IniFile(path).deleteKey(QStringLiteral("Keys"), QStringLiteral("Edit"));
        const QByteArray after = contentOf(path);
        // Permissions are restored before the comparison, since a failed QCOMPARE returns from the
        // test.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(after, QByteArray("[Keys]\nOther=1\n[Edit]\nEdit=2\n"));
    }

    // Windows-1251 text written by the original program is not valid UTF-8; a write must not
    // touch it.
    void writeKeepsOtherBytes_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // A missing section is appended after a blank line, using the file's CRLF ending.
        QTest::newRow("other section")
            << QByteArray("[Other]\r\nX=\xE9t\xE9\r\n")
            << QByteArray("[Other]\r\nX=\xE9t\xE9\r\n\r\n[Form]\r\nTop=5\r\n");
        QTest::newRow("same section")
            << QByteArray("[Form]\r\nGameExe=C:\\\xC8\xE3\xF0\xFB\\run.exe\r\nTOP=1\r\n")
            << QByteArray("[Form]\r\nGameExe=C:\\\xC8\xE3\xF0\xFB\\run.exe\r\nTop=5\r\n");
        // Lines with non-ASCII key names stay as they are; the new key uses LF, as this file does.
        QTest::newRow("comment and key")
            << QByteArray("; \xEE\xEA\xED\xEE\n[form]\n\xCA\xEB\xFE\xF7=1\n")
            << QByteArray("; \xEE\xEA\xED\xEE\n[form]\n\xCA\xEB\xFE\xF7=1\nTop=5\n");
        // Each line keeps its own ending; only the line written gets the file's usual one.
        QTest::newRow("mixed line endings") << QByteArray("[Form]\r\nLeft=1\nTop=1\r\nX=2\n")
                                            << QByteArray("[Form]\r\nLeft=1\nTop=5\r\nX=2\n");
        // Without a final line break, one is added before the blank line and the new section.
        QTest::newRow("no final line break")
            << QByteArray("[Other]\r\nX=1")
            << QByteArray("[Other]\r\nX=1\r\n\r\n[Form]\r\nTop=5\r\n");
        // A lone carriage return doesn't end a line here: "X=1\r\r" is one line without an ending,
        // so "\n" is added after it, then Top=5.
        QTest::newRow("carriage returns at the end")
            << QByteArray("[Form]\nX=1\r\r") << QByteArray("[Form]\nX=1\r\r\nTop=5\n");
    }
    void writeKeepsOtherBytes()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const QString path = writeFile(before);
        IniFile(path).writeInteger(QStringLiteral("Form"), QStringLiteral("Top"), 5);
        QCOMPARE(contentOf(path), after);
    }

    // A value read and written again keeps its bytes, also those that are no UTF-8 (a file
    // name's, or the original program's Windows-1251 text).
    void stringKeepsItsBytes_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("Latin-1 file name") << QByteArray("/home/u/caf\xe9.lev");
        QTest::newRow("Windows-1251") << QByteArray("C:\\\xC8\xE3\xF0\xFB\\run.exe");
        QTest::newRow("UTF-8") << QByteArray("/home/u/уровень.lev");
    }
    void stringKeepsItsBytes()
    {
        QFETCH(QByteArray, value);
        // The value is read as a QString and written back under a new key; the bytes on disk must
        // match the original.
        const QString path = writeFile("[Recent]\nFile1=" + value + "\n");
        IniFile ini(path);
        const QString read = ini.readString(QStringLiteral("Recent"), QStringLiteral("File1"), {});
        ini.writeString(QStringLiteral("Recent"), QStringLiteral("File2"), read);
        QCOMPARE(contentOf(path), "[Recent]\nFile1=" + value + "\nFile2=" + value + "\n");
        QCOMPARE(ini.readString(QStringLiteral("Recent"), QStringLiteral("File2"), {}), read);
    }

    void failedWriteThrows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing folder") << QStringLiteral("missing folder");
        QTest::newRow("read-only file") << QStringLiteral("read-only file");
        QTest::newRow("read-only folder") << QStringLiteral("read-only folder");
    }
    void failedWriteThrows()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        // For "missing folder" the path lies in a folder that doesn't exist, so no fixture is
        // written.
        const QString folder = kind == QLatin1String("missing folder")
                                   ? dir.filePath(QStringLiteral("gone"))
                                   : dir.path();
        const QString path = folder + QStringLiteral("/ORDELIN.INI");
        const QByteArray before("[Form]\nTop=1\n");
        const QFile::Permissions writable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        if (kind != QLatin1String("missing folder")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        if (kind == QLatin1String("read-only file"))
            QFile::setPermissions(path, QFile::ReadOwner);
        if (kind == QLatin1String("read-only folder"))
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        const bool enforced = !QFile(path).open(QIODevice::ReadWrite);

        QString message;
        try {
            IniFile(path).writeInteger(QStringLiteral("Form"), QStringLiteral("Top"), 2);
        } catch (const TError& error) {
            message = error.message();
        }
        // Permissions are restored before any check, so QTemporaryDir can remove the folder even
        // when a check fails.
        QFile::setPermissions(folder, writable);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (!enforced && kind == QLatin1String("read-only folder"))
            QSKIP("file permissions do not bind this user");
        // These failures carry no reason after the path.
        QCOMPARE(message, QStringLiteral("Unable to write to %1").arg(path));
        if (kind != QLatin1String("missing folder"))
            QCOMPARE(contentOf(path), before);
    }

    void specialOrLargeFileIsNotRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("FIFO") << "fifo"
                              << "it is not a regular file";
        QTest::newRow("link to /dev/zero") << "zero"
                                           << "it is not a regular file";
        QTest::newRow("folder") << "folder"
                                << "it is not a regular file";
        QTest::newRow("over 1 MiB") << "large"
                                    << "it is larger than 1 MiB";
    }
    void specialOrLargeFileIsNotRead()
    {
        QFETCH(QString, kind);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ORDELIN.INI"));
        QByteArray large;
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("zero")) {
            // A symbolic link to an endless device; reading it to the end would never finish.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else {
            // A valid key in the first line, behind it more than the bound allows.
            large = "[Form]\nTop=5\n" + QByteArray(1024 * 1024, ';');
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(large), large.size());
        }

        // Read as missing: without the checks a FIFO blocks here and /dev/zero is read forever.
        IniFile ini(path);
        // Every read returns its default, as if the file were missing.
        QCOMPARE(ini.readInteger(QStringLiteral("Form"), QStringLiteral("Top"), 100), 100);
        QCOMPARE(ini.readString(QStringLiteral("Form"), QStringLiteral("Top"), QStringLiteral("d")),
                 QStringLiteral("d"));
        QString message;
        try {
            ini.writeInteger(QStringLiteral("Form"), QStringLiteral("Top"), 2);
        } catch (const TError& error) {
            message = error.message();
        }
        // The refusal reason follows the path after ": ".
        QCOMPARE(message, QStringLiteral("Unable to write to %1: %2").arg(path, refusal));
        // The large file keeps its bytes; for the other kinds, no regular file was created at the
        // path.
        if (kind == QLatin1String("large"))
            QCOMPARE(contentOf(path), large);
        else
            QVERIFY(!QFileInfo(path).isFile());
    }

    void fullDiskKeepsTheFile_data()
    {
        QTest::addColumn<int>("limit");
        QTest::newRow("nothing fits") << 0;
        QTest::newRow("a part fits") << 16;
    }
    void fullDiskKeepsTheFile()
    {
        QFETCH(int, limit);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ORDELIN.INI"));
        const QByteArray before("[Form]\nTop=1\nLeft=2\n[TestLevelForm]\nGameExe=game\n");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(before), before.size());
        }
        // A limit of 0 lets no byte be written and 16 lets only part of the new content fit; the
        // lambda reports either "written" or the error text.
        const QByteArray report = runWithFileSizeLimit(rlim_t(limit), [&]() -> QByteArray {
            try {
                IniFile(path).writeInteger(QStringLiteral("Form"), QStringLiteral("Top"), 200);
                return "written";
            } catch (const TError& error) {
                return error.what();
            }
        });
        QCOMPARE(report,
                 QStringLiteral("Unable to write to %1: File too large").arg(path).toUtf8());
        // The failed write leaves the old content, and listing hidden files too shows that no
        // other file was left in the folder.
        QCOMPARE(contentOf(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("ORDELIN.INI")});
    }

    void applicationIniPath()
    {
        const QString exe = QCoreApplication::applicationFilePath();
        // The executable's name has no dot, so the expected path is that name with ".INI"
        // appended, for example "tst_inifile" becoming "tst_inifile.INI".
        QVERIFY(!QFileInfo(exe).fileName().contains(QLatin1Char('.')));
        QCOMPARE(IniFile::applicationIniPath(), exe + QStringLiteral(".INI"));
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
