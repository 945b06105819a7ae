#include "ExportedLevel.h"
#include "LevelFile.h"
#include "ObjectCatalogue.h"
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
const QPoint SecondPaletteItem(168 + 48 + 10, 8 + 10);
constexpr int ViewTop = 81 + 2;
// The Tools panel docked at the view's right: its buttons' middles, from the window's right edge
// and from the top of the client area, one under the other.
constexpr int ToolsFromRight = 33;
constexpr int FirstToolTop = 38;
constexpr int ToolStep = 32;
// Floating where the settings file puts it: the first button's middle on the screen.
const QPoint FloatingFirstTool(933, 189);
enum ToolButton { Brush, RectangleFill, FloodFill, Eyedropper, RectangleSelect, MoveObjects };

QPoint viewCell(int x, int y)
{
    return {x * 16 + 8, ViewTop + y * 16 + 8};
}

} // namespace

// The panels in the real program, on an X server of the test's own with a window manager giving
// the focus, driven by real X events: the Objects panel's filter, table keys and Delete; a click
// on a Tools panel button that leaves the keys with the view. Each saves, and the file is read
// back with the tool. Needs Xvfb, openbox and xdotool (scripts/install-deps installs them);
// without them the test is skipped.
class TestPanelsByHand : public QObject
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
    void type(const QString& text)
    {
        m_x.xdotool({"type", "--delay", "50", text});
        QTest::qWait(150);
    }
    // A point of the window's client area; with no window, of the screen.
    void moveTo(const QString& window, QPoint client, int menuBar)
    {
        if (window.isEmpty())
            m_x.xdotool(
                {"mousemove", "--sync", QString::number(client.x()), QString::number(client.y())});
        else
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
    QSize windowSize(const QString& window)
    {
        const QString geometry = m_x.xdotool({"getwindowgeometry", "--shell", window});
        const auto value = [&geometry](QLatin1String name) {
            const qsizetype at = geometry.indexOf(name);
            return at < 0 ? -1 : geometry.mid(at + name.size()).section('\n', 0, 0).toInt();
        };
        return {value(QLatin1String("WIDTH=")), value(QLatin1String("HEIGHT="))};
    }

    // The level with its objects and the settings file written, the editor started on the level,
    // its window active: the window's id and the height of its menu bar.
    void startEditor(QProcess& editor, const QByteArray& settings, QString& window, int& menuBar)
    {
        QFile ini(path(QStringLiteral("ordelin.INI")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(settings);
        ini.close();
        TLevelDocument doc;
        doc.Reset(16, 16, 4);
        // Three crates and two player starts.
        for (const TLevelObject& object :
             {TLevelObject{4, 1, 40, 200}, TLevelObject{7, 2, 60, 260},
              TLevelObject{4, 3, 100, 200}, TLevelObject{7, 4, 120, 260},
              TLevelObject{4, 5, 160, 200}})
            doc.AppendObject(object);
        doc.setTileBitmapFileName(QStringLiteral("tiles.bmp"));
        doc.setObjectFileName(QStringLiteral("objects.lbj"));
        doc.setLevelFileName(levelName());
        WriteLevel(doc, {16, 16, 4});

        QVERIFY(
            m_x.launch(editor, path(QStringLiteral("ordelin")), {levelName()}, QDir::rootPath()));
        QVERIFY(m_x.activateMainWindow(QStringLiteral("/level\\.lev - Ordelin$"), ClientHeight,
                                       window, menuBar));
        QTest::qWait(300);
    }

    // Ctrl+S, and the saved file read back once it differs from the level written before the
    // start.
    void save(TExportedLevel& saved)
    {
        const QByteArray before = [this] {
            QFile file(levelName());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        const auto changed = [&] {
            QFile file(levelName());
            return file.open(QIODevice::ReadOnly) && file.readAll() != before;
        };
        key("ctrl+s");
        QTRY_VERIFY_WITH_TIMEOUT(changed(), 30000);
        saved = exportedLevel(levelName());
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
        for (const auto& [type, name] : {std::pair{4, "Crate"}, std::pair{7, "Player start"}}) {
            TObjectInfo info;
            info.Type = type;
            info.Width = info.Height = 16;
            SetFieldText(info.Name, sizeof info.Name, name);
            catalogue.AddOrReplace(info, name);
        }
        catalogue.Save(path(QStringLiteral("objects.lbj")));
    }

    // Ctrl+F, a type term, Tab into the table, Ctrl+A, Delete, Ctrl+S: the crates are gone, the
    // player starts stay.
    void filterSelectAllDeleteSave()
    {
        QProcess editor;
        QString window;
        int menuBar = 0;
        startEditor(editor, QByteArray(), window, menuBar);
        if (QTest::currentTestFailed())
            return;
        key("ctrl+f");
        type(QStringLiteral("type=4"));
        key("Tab");
        key("ctrl+a");
        key("Delete");
        TExportedLevel saved;
        save(saved);
        QVERIFY(saved.valid);
        QCOMPARE(saved.objects(), (QVector<QVector<int>>{{7, 2, 60, 260}, {7, 4, 120, 260}}));
        TXServer::stop(editor);
    }

    // With the Tools panel shown, docked or floating, a click on its Rectangle Fill button
    // chooses that tool for the view; after a click on the Move Objects button the arrow key
    // moves the selected crate; after one on Flood Fill, B chooses the brush.
    void aKeyAfterAToolsButtonReachesTheView_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("floating");
        QTest::newRow("docked") << QByteArray("[Panels]\nToolsPanelVisible=1\n") << false;
        QTest::newRow("floating") << QByteArray("[Panels]\nToolsPanelVisible=1\n"
                                                "ToolsPanelFloating=1\n"
                                                "ToolsPanelPlace=900,150,70,260\n")
                                  << true;
    }
    void aKeyAfterAToolsButtonReachesTheView()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, floating);
        QProcess editor;
        QString window;
        int menuBar = 0;
        startEditor(editor, settings, window, menuBar);
        if (QTest::currentTestFailed())
            return;
        const int right = windowSize(window).width();
        const auto clickButton = [&](ToolButton which) {
            if (floating)
                clickAt(QString(), FloatingFirstTool + QPoint(0, which * ToolStep), 0);
            else
                clickAt(window, QPoint(right - ToolsFromRight, FirstToolTop + which * ToolStep),
                        menuBar);
        };

        clickAt(window, SecondPaletteItem, menuBar);
        clickButton(RectangleFill);
        dragAt(window, viewCell(2, 2), viewCell(5, 4), menuBar);

        // M, a rubber band around the first crate, then its tool's button and the arrow key.
        key("m");
        dragAt(window, QPoint(30, ViewTop + 190), QPoint(70, ViewTop + 230), menuBar);
        clickButton(MoveObjects);
        key("Right");
        // B, a key after the click, chooses the brush: a click paints one cell.
        clickButton(FloodFill);
        key("b");
        clickAt(window, viewCell(8, 1), menuBar);

        TExportedLevel saved;
        save(saved);
        QVERIFY(saved.valid);
        // Nothing beyond: the file stores the cells up to the last one painted.
        const QJsonObject header = saved.json.value(QStringLiteral("header")).toObject();
        QCOMPARE(header.value(QStringLiteral("width")).toInt(), 9);
        QCOMPARE(header.value(QStringLiteral("height")).toInt(), 5);
        for (int y = 1; y <= 4; ++y)
            for (int x = 1; x <= 8; ++x) {
                const bool filled = (x >= 2 && x <= 5 && y >= 2 && y <= 4) || (x == 8 && y == 1);
                QVERIFY2(
                    saved.cell(x, y) == (filled ? 1 : 0),
                    qPrintable(
                        QStringLiteral("cell %1, %2: %3").arg(x).arg(y).arg(saved.cell(x, y))));
            }
        QCOMPARE(saved.objects().at(0), (QVector<int>{4, 1, 41, 200}));
        QCOMPARE(saved.objects().at(2), (QVector<int>{4, 3, 100, 200}));
        TXServer::stop(editor);
    }
};

QTEST_GUILESS_MAIN(TestPanelsByHand)
#include "tst_panelsbyhand.moc"
