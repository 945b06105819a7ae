#include "LevelFile.h"
#include "LevelFiles.h"
#include "ObjectCatalogue.h"
#include "XServer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int ClientHeight = 406;
const QPoint SecondPaletteItem(168 + 48 + 10, 8 + 10);
constexpr int ViewTop = 81 + 2;

QPoint viewCell(int x, int y)
{
    return {x * 16 + 8, ViewTop + y * 16 + 8};
}

} // namespace

// Edit › Preferences in the real program, on an X server of the test's own with a window
// manager, driven by real X keys: Flood Fill's key F replaced by Ctrl+K in the Keys page's key
// field; then F does nothing and Ctrl+K chooses Flood Fill, also after a restart.
// Needs Xvfb, openbox and xdotool; without them the test is skipped.
class TestPreferencesX11 : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    TXServer m_x;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString levelName() const { return path(QStringLiteral("level.lev")); }

    void key(const QString& keys)
    {
        m_x.xdotool({"key", "--clearmodifiers", keys});
        QTest::qWait(200);
    }
    void type(const QString& text)
    {
        m_x.xdotool({"type", "--delay", "50", text});
        QTest::qWait(200);
    }
    void clickAt(const QString& window, QPoint client, int menuBar)
    {
        m_x.xdotool({"mousemove", "--sync", "--window", window, QString::number(client.x()),
                     QString::number(client.y() + menuBar)});
        m_x.xdotool({"click", "1"});
        QTest::qWait(200);
    }

    void writeLevel()
    {
        TLevelDocument doc;
        doc.Reset(16, 16, 4);
        doc.setTileBitmapFileName(QStringLiteral("tiles.bmp"));
        doc.setObjectFileName(QStringLiteral("objects.lbj"));
        doc.setLevelFileName(levelName());
        WriteLevel(doc, {16, 16, 4});
    }

    void startEditor(QProcess& editor, QString& window, int& menuBar)
    {
        QVERIFY(
            m_x.launch(editor, path(QStringLiteral("ordelin")), {levelName()}, QDir::rootPath()));
        QVERIFY(m_x.activateMainWindow(QStringLiteral("/level\\.lev - Ordelin$"), ClientHeight,
                                       window, menuBar));
    }

    // Tile 1, F, a click: the brush paints one cell, F chose nothing. Ctrl+K, a click: the flood
    // fill fills the empty map.
    void useKeys(const QString& window, int menuBar, QPoint firstCell, QPoint filledCell)
    {
        clickAt(window, SecondPaletteItem, menuBar);
        key("f");
        clickAt(window, viewCell(firstCell.x(), firstCell.y()), menuBar);
        key("ctrl+s");
        QTRY_VERIFY_WITH_TIMEOUT(
            readLevelFile(levelName())->Cell(firstCell.x(), firstCell.y()) == 1, 30000);
        QCOMPARE(readLevelFile(levelName())->Cell(filledCell.x(), filledCell.y()), 0);
        key("ctrl+k");
        clickAt(window, viewCell(filledCell.x(), filledCell.y()), menuBar);
        key("ctrl+s");
        QTRY_VERIFY_WITH_TIMEOUT(
            readLevelFile(levelName())->Cell(filledCell.x(), filledCell.y()) == 1, 30000);
        QCOMPARE(readLevelFile(levelName())->Cell(900, 900), 1);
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
        TObjectCatalogue catalogue;
        catalogue.Save(path(QStringLiteral("objects.lbj")));
        writeLevel();
    }

    void keyChangedInTheDialogIsUsed()
    {
        QProcess editor;
        QString window;
        int menuBar = 0;
        startEditor(editor, window, menuBar);
        if (QTest::currentTestFailed())
            return;
        // Edit › Preferences..., the menu's last item; the filter field has the focus.
        key("alt+e");
        key("Up");
        key("Return");
        const QString dialog =
            m_x.xdotool({"search", "--sync", "--onlyvisible", "--name", "^Preferences$"})
                .section('\n', 0, 0);
        QVERIFY(!dialog.isEmpty());
        QTRY_COMPARE(m_x.xdotool({"getactivewindow"}).trimmed(), dialog.trimmed());
        type(QStringLiteral("flood")); // the table's one row shown, and chosen
        key("Tab");                    // the table
        key("Tab");                    // the command's keys: F
        key("Down");
        key("Delete"); // removed
        key("Tab");    // the key field
        key("ctrl+k");
        // The field ends the sequence after a second; it is added, and the focus goes to the list.
        QTest::qWait(1500);
        key("Return"); // OK
        QTRY_VERIFY(m_x.xdotool({"getactivewindow"}).trimmed() == window.trimmed());
        QFile ini(path(QStringLiteral("ordelin.INI")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY2(ini.readAll().contains("[Shortcuts]\nToolFloodFill=Ctrl+K\n"), "the key is kept");

        useKeys(window, menuBar, {2, 2}, {8, 8});
        TXServer::stop(editor);

        // Started again, the keys are the user's.
        writeLevel();
        startEditor(editor, window, menuBar);
        if (QTest::currentTestFailed())
            return;
        useKeys(window, menuBar, {3, 3}, {9, 9});
        TXServer::stop(editor);
    }
};

QTEST_GUILESS_MAIN(TestPreferencesX11)
#include "tst_preferencesx11.moc"
