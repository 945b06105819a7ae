/*
 * Tests that FileNameText turns any byte string into text from which FileNameBytes gives back the
 * same bytes, that bytes Qt reads as UTF-8 come out as Qt reads them, and that ShownName gives
 * Qt's reading for display. The rows mix valid UTF-8 with sequences Qt cannot read. A file made
 * with raw POSIX calls shows that FileNameExists finds it through FileNameText, while Qt's
 * decodeName reaches another name.
 */
#include "FileNames.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>

// File names from bytes to text and back, whatever the bytes.
class TestFileNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8"); // read as Qt reads it
        QTest::newRow("ASCII") << QByteArray("levels/mine.lev") << true;
        QTest::newRow("UTF-8") << QByteArray("уровни/café 🎮.lev") << true;
        QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9.lev") << false;
        QTest::newRow("Windows-1251") << QByteArray("\xf3\xf0\xee\xe2\xe5\xed\xfc.lev") << false;
        QTest::newRow("0xff") << QByteArray("lev\xff.lev") << false;
        QTest::newRow("cut sequence at the end") << QByteArray("a\xe2\x82") << false;
        QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf"
                                                      "b")
                                        << false;
        QTest::newRow("encoded surrogate") << QByteArray("a\xed\xa0\x80") << false;
        QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false;
        QTest::newRow("a byte that reads as an escape's UTF-8")
            << QByteArray("\xed\xb3\xa9\xe9") << false;
        QTest::newRow("empty") << QByteArray() << true;
    }
    // The utf8 column picks the checks. For readable bytes the text is Qt's reading and ShownName
    // leaves it alone. Otherwise the text must differ from Qt's reading, while ShownName still
    // shows that reading.
    void roundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8);
        const QString text = FileNameText(bytes);
        QCOMPARE(FileNameBytes(text), bytes);
        if (utf8) {
            QCOMPARE(text, QString::fromUtf8(bytes));
            QCOMPARE(ShownName(text), text);
        } else {
            QVERIFY(text != QString::fromUtf8(bytes));
            QCOMPARE(ShownName(text), QString::fromUtf8(bytes));
        }
    }

    // Text that no bytes gave, as typed: its UTF-8.
    void typedText()
    {
        // Text with no unreadable bytes behind it goes to disk as its plain UTF-8, and reading
        // that UTF-8 gives the same text.
        const QString typed = QStringLiteral("Ä/✓/🎮");
        QCOMPARE(FileNameBytes(typed), typed.toUtf8());
        QCOMPARE(FileNameText(typed.toUtf8()), typed);
    }

    void exists()
    {
        QTemporaryDir dir;
        // The directory part goes through Qt's encoding, while the appended byte stays raw in the
        // name.
        const QByteArray name = QFile::encodeName(dir.path()) + "/caf\xe9.lev";
        // The file is created with POSIX open, so no Qt conversion touches the name.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        QVERIFY(FileNameExists(FileNameText(name)));
        // Qt's own reading names another file.
        QVERIFY(!FileNameExists(QFile::decodeName(name)));
        QVERIFY(!FileNameExists(QString()));
    }
};

QTEST_GUILESS_MAIN(TestFileNames)
#include "tst_FileNames.moc"
