#include "LevelFile.h"
#include "LevelFiles.h"
#include "XServer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The main window's client area without the menu bar, and where the view lies in it.
constexpr int ClientHeight = 406;
constexpr int ViewTop = 81 + 2;

QPoint viewCell(int x, int y)
{
    return {x * 16 + 8, ViewTop + y * 16 + 8};
}

QByteArray bytesOf(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The terrain brush in the real program, on an X server of the test's own with a window manager
// giving the focus, driven by real X events: T chooses it, a drag paints the class's first tile
// and the rules decide the cells as it goes, Ctrl+Z takes a stroke back to the saved bytes.
// Needs Xvfb, openbox and xdotool (scripts/install-deps installs them); without them the test is
// skipped.
class TestAutotileX11 : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    TXServer m_x;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString levelName() const { return path(QStringLiteral("level.lev")); }

    void key(const QString& keys)
    {
        m_x.xdotool({"key", "--clearmodifiers", keys});
        QTest::qWait(150);
    }
    void moveTo(const QString& window, QPoint client, int menuBar)
    {
        m_x.xdotool({"mousemove", "--sync", "--window", window, QString::number(client.x()),
                     QString::number(client.y() + menuBar)});
    }
    void dragAt(const QString& window, QPoint from, QPoint to, int menuBar)
    {
        moveTo(window, from, menuBar);
        m_x.xdotool({"mousedown", "1"});
        for (int step = 1; step <= 4; ++step)
            moveTo(window, from + (to - from) * step / 4, menuBar);
        m_x.xdotool({"mouseup", "1"});
        QTest::qWait(150);
    }
    // Saves and waits until the file differs from what it held.
    QByteArray saveOver(const QByteArray& before)
    {
        key("ctrl+s");
        for (int waited = 0; bytesOf(levelName()) == before && waited < 300; ++waited)
            QTest::qWait(100);
        return bytesOf(levelName());
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString absent = TXServer::missing(true); !absent.isEmpty())
            QSKIP(qPrintable(
                QStringLiteral("needs %1, which scripts/install-deps installs").arg(absent)));
        QVERIFY(m_dir.isValid());
        QVERIFY(m_x.start(true, path(QStringLiteral("state")), path(QStringLiteral("config"))));
        QVERIFY(QFile::copy(QStringLiteral(ORDELIN_EXECUTABLE), path(QStringLiteral("ordelin"))));
        QImage tiles(64, 64, QImage::Format_RGB32);
        for (int n = 0; n < 16; ++n)
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    tiles.setPixel((n % 4) * 16 + x, (n / 4) * 16 + y, qRgb(n * 15, 40, 90));
        QVERIFY(tiles.save(path(QStringLiteral("tiles.bmp")), "BMP"));
        // Ground is painted as tile 2; ground with no ground above it becomes tile 1.
        QFile rules(path(QStringLiteral("tiles.bmp.rules.json")));
        QVERIFY(rules.open(QIODevice::WriteOnly));
        rules.write("{\"classes\": {\"ground\": \"2, 1\"}, \"rules\": [{\"name\": \"top\", "
                    "\"pattern\": [\"* !ground *\", \"* ground *\", \"* * *\"], \"tiles\": 1}]}");
        rules.close();
        TLevelDocument doc;
        doc.Reset(16, 16, 4);
        doc.setTileBitmapFileName(QStringLiteral("tiles.bmp"));
        doc.setLevelFileName(levelName());
        WriteLevel(doc, {16, 16, 4});
    }

    void terrainBrushStrokes()
    {
        QProcess editor;
        QString window;
        int menuBar = 0;
        QVERIFY(
            m_x.launch(editor, path(QStringLiteral("ordelin")), {levelName()}, QDir::rootPath()));
        QVERIFY(m_x.activateMainWindow(QStringLiteral("/level\\.lev - Ordelin$"), ClientHeight,
                                       window, menuBar));

        key("t");
        dragAt(window, viewCell(2, 5), viewCell(6, 5), menuBar);
        const QByteArray empty = bytesOf(levelName());
        const QByteArray first = saveOver(empty);
        QVERIFY(first != empty);
        auto saved = readLevelFile(levelName());
        for (int x = 1; x <= 7; ++x)
            QCOMPARE(int(saved->Cell(x, 5)), x >= 2 && x <= 6 ? 1 : 0);

        // Under the first stroke the ground has ground above it: no rule, its first tile.
        dragAt(window, viewCell(6, 6), viewCell(2, 6), menuBar);
        saveOver(first);
        saved = readLevelFile(levelName());
        for (int x = 2; x <= 6; ++x) {
            QCOMPARE(int(saved->Cell(x, 5)), 1);
            QCOMPARE(int(saved->Cell(x, 6)), 2);
        }
        // One step: undone, the file is as the first save left it, byte for byte.
        key("ctrl+z");
        key("ctrl+s");
        QTRY_COMPARE_WITH_TIMEOUT(bytesOf(levelName()), first, 30000);

        TXServer::stop(editor);
    }
};

QTEST_MAIN(TestAutotileX11)
#include "tst_autotilex11.moc"
