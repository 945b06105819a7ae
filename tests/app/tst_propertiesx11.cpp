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

// The main window's client area without the menu bar, and where the view lies in it.
constexpr int ClientHeight = 406;
constexpr int ViewTop = 81 + 2;

QPoint viewCell(int x, int y)
{
    return {x * 16 + 8, ViewTop + y * 16 + 8};
}

} // namespace

// The Properties panel in the real program, on an X server of the test's own with a window
// manager giving the focus, driven by real X events: three crates chosen by a rubber band, the
// panel floating, its param field reached by Tab; Delete there edits the field and deletes no
// object, and Enter sets the param of all three.
// Needs Xvfb, openbox and xdotool (scripts/install-deps installs them); without them the test is
// skipped.
class TestPropertiesX11 : public QObject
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

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString absent = TXServer::missing(true); !absent.isEmpty())
            QSKIP(qPrintable(
                QStringLiteral("needs %1, which scripts/install-deps installs").arg(absent)));
        QVERIFY(m_dir.isValid());
        QVERIFY(m_x.start(true, path(QStringLiteral("state")), path(QStringLiteral("config"))));
        QVERIFY(QFile::copy(QStringLiteral(ORDELIN_EXECUTABLE), path(QStringLiteral("ordelin"))));

        // The Properties panel shown, floating beside the main window.
        QFile settings(path(QStringLiteral("ordelin.INI")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[Panels]\r\nPropertiesPanelVisible=1\r\nPropertiesPanelFloating=1\r\n"
                       "PropertiesPanelPlace=760,80,360,320\r\n");
        settings.close();

        QImage tiles(64, 64, QImage::Format_RGB32);
        tiles.fill(qRgb(20, 40, 90));
        QVERIFY(tiles.save(path(QStringLiteral("tiles.bmp")), "BMP"));
        TObjectCatalogue catalogue;
        TObjectInfo crate;
        crate.Type = 4;
        crate.Width = crate.Height = 16;
        SetFieldText(crate.Name, sizeof crate.Name, "Crate");
        catalogue.AddOrReplace(crate, "Crate");
        catalogue.Save(path(QStringLiteral("objects.lbj")));
        TLevelDocument doc;
        doc.Reset(16, 16, 4);
        doc.AppendObject({4, 1, 32, 32});
        doc.AppendObject({4, 2, 64, 32});
        doc.AppendObject({4, 3, 96, 48});
        doc.setTileBitmapFileName(QStringLiteral("tiles.bmp"));
        doc.setObjectFileName(QStringLiteral("objects.lbj"));
        doc.setLevelFileName(levelName());
        WriteLevel(doc, {16, 16, 4});
    }

    void deleteInAFieldAndEnter()
    {
        QProcess editor;
        QVERIFY(
            m_x.launch(editor, path(QStringLiteral("ordelin")), {levelName()}, QDir::rootPath()));
        QString window;
        int menuBar = 0;
        QVERIFY(m_x.activateMainWindow(QStringLiteral("/level\\.lev - Ordelin$"), ClientHeight,
                                       window, menuBar));

        // The move tool's rubber band around the three crates.
        key("m");
        moveTo(window, viewCell(1, 1), menuBar);
        m_x.xdotool({"mousedown", "1"});
        moveTo(window, viewCell(4, 3), menuBar);
        moveTo(window, viewCell(8, 5), menuBar);
        m_x.xdotool({"mouseup", "1"});
        QTest::qWait(150);

        // The floating panel activated: its type box has the focus, Tab Tab reaches the param.
        const QString panel =
            m_x.xdotool({"search", "--sync", "--onlyvisible", "--name", "^Properties$"})
                .section('\n', 0, 0);
        QVERIFY(!panel.isEmpty());
        m_x.xdotool({"windowactivate", "--sync", panel});
        QTest::qWait(150);
        key("Tab");
        key("Tab");
        key("ctrl+a");
        key("Delete");
        m_x.xdotool({"type", "--delay", "50", "258"});
        key("Return");
        // With the text's end at the cursor, Delete changes nothing, in the field or the level.
        key("Delete");

        m_x.xdotool({"windowactivate", "--sync", window});
        key("ctrl+s");
        QTRY_VERIFY_WITH_TIMEOUT(readLevelFile(levelName())->ObjectAt(0).Param != 1, 30000);
        const auto saved = readLevelFile(levelName());
        QCOMPARE(saved->ObjectListCount(), 3);
        QCOMPARE(saved->ObjectAt(0), (TLevelObject{4, 258, 32, 32}));
        QCOMPARE(saved->ObjectAt(1), (TLevelObject{4, 258, 64, 32}));
        QCOMPARE(saved->ObjectAt(2), (TLevelObject{4, 258, 96, 48}));

        TXServer::stop(editor);
    }
};

QTEST_GUILESS_MAIN(TestPropertiesX11)
#include "tst_propertiesx11.moc"
