#include "LevelFile.h"
#include "LevelFiles.h"
#include "ObjectCatalogue.h"
#include "XServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The main window's client area without the menu bar, and where its controls lie in it.
constexpr int ClientHeight = 406;
const QPoint ObjectBoxPoint(8 + 20, 56 + 9);
const QPoint SecondPaletteItem(168 + 48 + 10, 8 + 10);
constexpr int ViewTop = 81 + 2;

QPoint viewCell(int x, int y)
{
    return {x * 16 + 8, ViewTop + y * 16 + 8};
}

} // namespace

// The tool keys and Del in the real program, on an X server of the test's own with a window
// manager giving the focus, driven by real X events: a choice in the object box, then P, chooses
// Rectangle Fill and leaves the box's choice; Del erases the cells that Rectangle Select holds; E
// chooses the eraser there too.
// Needs Xvfb, openbox and xdotool (scripts/install-deps installs them); without them the test is
// skipped.
class TestKeysX11 : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    TXServer m_x;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString levelName() const { return path(QStringLiteral("level.lev")); }

    void key(const QString& window, const QString& keys)
    {
        m_x.xdotool({"key", "--clearmodifiers", "--window", window, keys});
        QTest::qWait(100);
    }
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
    void clickAt(const QString& window, QPoint client, int menuBar)
    {
        moveTo(window, client, menuBar);
        m_x.xdotool({"click", "1"});
        QTest::qWait(150);
    }
    void dragAt(const QString& window, QPoint from, QPoint to, int menuBar)
    {
        moveTo(window, from, menuBar);
        m_x.xdotool({"mousedown", "1"});
        moveTo(window, (from + to) / 2, menuBar);
        moveTo(window, to, menuBar);
        m_x.xdotool({"mouseup", "1"});
        QTest::qWait(150);
    }

    // The editor started on the level, its window active: the window's id and the height of its
    // menu bar.
    void startEditor(QProcess& editor, QString& window, int& menuBar)
    {
        // Started from the level's folder's parent: the files are found beside the level.
        QVERIFY(
            m_x.launch(editor, path(QStringLiteral("ordelin")), {levelName()}, QDir::rootPath()));
        QVERIFY(m_x.activateMainWindow(QStringLiteral("/level\\.lev - Ordelin$"), ClientHeight,
                                       window, menuBar));
    }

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

        // Tiles of their own colours, a crate and a player start, a level naming them.
        QImage tiles(64, 64, QImage::Format_RGB32);
        for (int n = 0; n < 16; ++n)
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    tiles.setPixel((n % 4) * 16 + x, (n / 4) * 16 + y, qRgb(n * 15, 40, 90));
        QVERIFY(tiles.save(path(QStringLiteral("tiles.bmp")), "BMP"));
        TObjectCatalogue catalogue;
        for (const auto& [type, name] : {std::pair{4, "Crate"}, std::pair{7, "Player start"}}) {
            TObjectInfo info;
            info.Type = type;
            info.Width = info.Height = 16;
            SetFieldText(info.Name, sizeof info.Name, name);
            catalogue.AddOrReplace(info, name);
        }
        catalogue.Save(path(QStringLiteral("objects.lbj")));
        TLevelDocument doc;
        doc.Reset(16, 16, 4);
        doc.setTileBitmapFileName(QStringLiteral("tiles.bmp"));
        doc.setObjectFileName(QStringLiteral("objects.lbj"));
        doc.setLevelFileName(levelName());
        WriteLevel(doc, {16, 16, 4});
    }

    void toolKeysWhereverTheFocusIs()
    {
        QProcess editor;
        QString window;
        int menuBar = 0;
        startEditor(editor, window, menuBar);
        if (QTest::currentTestFailed())
            return;

        // Tile 1 from the palette; the crate chosen in the object box by its first letter.
        clickAt(window, SecondPaletteItem, menuBar);
        clickAt(window, ObjectBoxPoint, menuBar);
        key("Escape"); // the list closes; the box keeps the focus
        key("c");
        // P chooses Rectangle Fill: the drag fills cells and puts no player start.
        key("p");
        dragAt(window, viewCell(2, 2), viewCell(5, 4), menuBar);
        // R, then the cells 3..4 x 3..4 selected, and Del erases them.
        key("r");
        dragAt(window, viewCell(3, 3), viewCell(4, 4), menuBar);
        key("Delete");
        key("ctrl+s");
        QTRY_VERIFY_WITH_TIMEOUT(readLevelFile(levelName())->Cell(2, 2) != 0, 30000);
        const auto saved = readLevelFile(levelName());
        for (int y = 2; y <= 4; ++y)
            for (int x = 2; x <= 5; ++x) {
                const bool erased = x >= 3 && x <= 4 && y >= 3;
                QCOMPARE(int(saved->Cell(x, y)), erased ? 0 : 1);
            }
        QCOMPARE(saved->Cell(6, 4), 0);
        QCOMPARE(saved->ObjectListCount(), 0);

        TXServer::stop(editor);
    }

    // E chooses the eraser while the object box has the focus: a drag erases a row of cells.
    void eraserKeyInTheObjectBox()
    {
        TLevelDocument doc;
        doc.Reset(16, 16, 4);
        for (int y = 2; y <= 4; ++y)
            for (int x = 2; x <= 6; ++x)
                doc.SetCell(x, y, 1);
        doc.setTileBitmapFileName(QStringLiteral("tiles.bmp"));
        doc.setObjectFileName(QStringLiteral("objects.lbj"));
        doc.setLevelFileName(levelName());
        WriteLevel(doc, {16, 16, 4});

        QProcess editor;
        QString window;
        int menuBar = 0;
        startEditor(editor, window, menuBar);
        if (QTest::currentTestFailed())
            return;
        clickAt(window, ObjectBoxPoint, menuBar);
        key("Escape"); // the list closes; the box keeps the focus
        key("c");
        key("e");
        dragAt(window, viewCell(2, 3), viewCell(6, 3), menuBar);
        key("ctrl+s");
        QTRY_VERIFY_WITH_TIMEOUT(readLevelFile(levelName())->Cell(2, 3) == 0, 30000);
        const auto saved = readLevelFile(levelName());
        for (int y = 2; y <= 4; ++y)
            for (int x = 2; x <= 6; ++x)
                QCOMPARE(int(saved->Cell(x, y)), y == 3 ? 0 : 1);
        // The key chose a tool and put no crate.
        QCOMPARE(saved->ObjectListCount(), 0);

        TXServer::stop(editor);
    }

    // The menu's keys work while the floating Map is the active window: Ctrl+S saves from there.
    void menuKeysFromTheFloatingMap()
    {
        QProcess editor;
        QString window;
        int menuBar = 0;
        startEditor(editor, window, menuBar);
        if (QTest::currentTestFailed())
            return;
        clickAt(window, SecondPaletteItem, menuBar);
        key("p");
        dragAt(window, viewCell(7, 7), viewCell(8, 8), menuBar);
        key(window, "alt+v");
        key("v");
        const QString map =
            m_x.xdotool({"search", "--sync", "--onlyvisible", "--name", "^Overview$"})
                .section('\n', 0, 0);
        QVERIFY(!map.isEmpty());
        clickAt(map, QPoint(60, 60), 0);
        QTRY_COMPARE(m_x.xdotool({"getactivewindow"}).trimmed(), map.trimmed());
        key("ctrl+s");
        QTRY_VERIFY_WITH_TIMEOUT(readLevelFile(levelName())->Cell(7, 7) == 1, 30000);
        QCOMPARE(readLevelFile(levelName())->Cell(8, 8), 1);

        TXServer::stop(editor);
    }
};

QTEST_GUILESS_MAIN(TestKeysX11)
#include "tst_keysx11.moc"
