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

// The main window's client area without the menu bar, and where its controls lie in it.
constexpr int ClientHeight = 406;
// The palette's slots are 48 pixels wide from x = 168; the scroll bar starts at tile 0.
QPoint paletteSlot(int tile)
{
    return {168 + 48 * tile + 10, 8 + 10};
}

} // namespace

// Edit > Replace Tiles in the real program, on an X server of the test's own with a window
// manager giving the focus, driven by real X events: tiles clicked in the palette of the main
// window go into the dialog's field that had the focus last, though the click makes the main
// window the active one. Needs Xvfb, openbox and xdotool; without them the test is skipped.
class TestReplaceX11 : public QObject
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
    void clickAt(const QString& window, QPoint client, int menuBar)
    {
        m_x.xdotool({"mousemove", "--sync", "--window", window, QString::number(client.x()),
                     QString::number(client.y() + menuBar)});
        m_x.xdotool({"click", "1"});
        QTest::qWait(200);
    }
    void activate(const QString& window)
    {
        m_x.xdotool({"windowactivate", "--sync", window});
        QTRY_COMPARE(m_x.xdotool({"getactivewindow"}).trimmed(), window.trimmed());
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
        TLevelDocument doc;
        doc.Reset(16, 16, 4);
        doc.SetCell(2, 2, 1);
        doc.SetCell(3, 2, 1);
        doc.SetCell(6, 6, 2);
        doc.setTileBitmapFileName(QStringLiteral("tiles.bmp"));
        doc.setLevelFileName(levelName());
        WriteLevel(doc, {16, 16, 4});
    }

    void tilesPickedInTheWindowGoIntoTheDialogsField()
    {
        const QByteArray original = [&] {
            QFile file(levelName());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QProcess editor;
        QVERIFY(
            m_x.launch(editor, path(QStringLiteral("ordelin")), {levelName()}, QDir::rootPath()));
        QString window;
        int menuBar = 0;
        QVERIFY(m_x.activateMainWindow(QStringLiteral("/level\\.lev - Ordelin$"), ClientHeight,
                                       window, menuBar));

        key("ctrl+h");
        const QString dialog = m_x.waitForWindow(QStringLiteral("^Replace Tiles$"));
        QVERIFY(!dialog.isEmpty());
        // Out of the way of the palette.
        m_x.xdotool({"windowmove", "--sync", dialog, "700", "500"});
        QTest::qWait(200);

        // From: tile 1 from the palette; the main window takes the focus.
        clickAt(window, paletteSlot(1), menuBar);
        QTRY_COMPARE(m_x.xdotool({"getactivewindow"}).trimmed(), window.trimmed());
        // Back in the dialog, Tab goes on to To; tile 3 from the palette goes there.
        activate(dialog);
        key("Tab");
        clickAt(window, paletteSlot(3), menuBar);
        activate(dialog);
        key("alt+a"); // Add
        key("alt+r"); // Replace
        activate(window);
        key("ctrl+s");
        QTRY_VERIFY_WITH_TIMEOUT(readLevelFile(levelName())->Cell(2, 2) == 3, 30000);
        auto saved = readLevelFile(levelName());
        QCOMPARE(int(saved->Cell(3, 2)), 3);
        QCOMPARE(int(saved->Cell(6, 6)), 2);

        // One undo takes the replace back, to the bytes the level had.
        key("ctrl+z");
        key("ctrl+s");
        QTRY_VERIFY_WITH_TIMEOUT(readLevelFile(levelName())->Cell(2, 2) == 1, 30000);
        QFile file(levelName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), original);
        TXServer::stop(editor);
    }
};

QTEST_GUILESS_MAIN(TestReplaceX11)
#include "tst_replacex11.moc"
