#include "LevelFile.h"
#include "LevelFiles.h"
#include "XServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The fixture's cells: a block of tile 3, so that any tile put on it is an edit.
constexpr int BlockWidth = 36;
constexpr int BlockHeight = 20;
constexpr std::uint8_t BlockTile = 3;
// The main window's client area without the menu bar, and where its controls lie in it.
constexpr int ClientHeight = 406;
const QPoint FirstPaletteItem(168 + 10, 8 + 10);
const QPoint LevelViewPoint(100, 81 + 2 + 50);

// The cells of the block that no longer hold its tile; none outside it may hold any.
QList<QPoint> editedCells(const TLevelDocument& doc)
{
    QList<QPoint> edited;
    for (int y = 0; y < MapRows; ++y)
        for (int x = 0; x < MapColumns; ++x) {
            const bool inBlock = x < BlockWidth && y < BlockHeight;
            if (doc.Cell(x, y) != (inBlock ? BlockTile : 0))
                edited.append(QPoint(x, y));
        }
    return edited;
}

} // namespace

// Recovery after a crash in the real program on a real X server: the level is edited with the
// pointer, the editor is killed once its copy is written, and the next start is answered Yes
// with the keyboard; the edit comes back and is saved with Ctrl+S. Needs Xvfb and xdotool
// (scripts/install-deps installs them); without them the test is skipped.
class TestCrashRecovery : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    TXServer m_x;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString levelName() const { return path(QStringLiteral("level.lev")); }
    QString copyState() const { return path(QStringLiteral("state/ordelin/recovery-1.ini")); }
    QString copyLevel() const { return path(QStringLiteral("state/ordelin/recovery-1.lev")); }

    // The main window's menu bar height: without a window manager the window is its client
    // area and the menu bar above it.
    int menuBarHeight(const QString& window)
    {
        const QString geometry = m_x.xdotool({"getwindowgeometry", "--shell", window});
        const qsizetype at = geometry.indexOf(QLatin1String("HEIGHT="));
        return at < 0 ? -1 : geometry.mid(at + 7).section('\n', 0, 0).toInt() - ClientHeight;
    }

    // The first tile of the palette, put on the level with a click.
    void paintOneCell(const QString& window, int menuBar)
    {
        for (const QPoint& point : {FirstPaletteItem, LevelViewPoint})
            m_x.xdotool({"mousemove", "--sync", "--window", window, QString::number(point.x()),
                         QString::number(point.y() + menuBar), "click", "1"});
    }

    void startEditor(QProcess& editor, const QStringList& arguments)
    {
        editor.setProcessEnvironment(m_x.environment());
        editor.setProcessChannelMode(QProcess::ForwardedChannels);
        editor.start(path(QStringLiteral("ordelin")), arguments);
        QVERIFY(editor.waitForStarted());
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString absent = TXServer::missing(false); !absent.isEmpty())
            QSKIP(qPrintable(
                QStringLiteral("needs %1, which scripts/install-deps installs").arg(absent)));
        QVERIFY(m_dir.isValid());
        QVERIFY(m_x.start(false, path(QStringLiteral("state"))));

        // A copy of the editor, whose settings file beside it writes a copy every second.
        QVERIFY(QFile::copy(QStringLiteral(ORDELIN_EXECUTABLE), path(QStringLiteral("ordelin"))));
        QFile settings(path(QStringLiteral("ordelin.INI")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[Recovery]\nIntervalSeconds=1\n");
        settings.close();

        QVERIFY(QFile::copy(QStringLiteral(ORDELIN_SOURCE_DIR "/examples/tiles.bmp"),
                            path(QStringLiteral("tiles.bmp"))));
        TLevelDocument doc;
        doc.Reset(16, 16, 4);
        for (int y = 0; y < BlockHeight; ++y)
            for (int x = 0; x < BlockWidth; ++x)
                doc.SetCell(x, y, BlockTile);
        doc.setTileBitmapFileName(path(QStringLiteral("tiles.bmp")));
        doc.setLevelFileName(levelName());
        WriteLevel(doc, {16, 16, 4});
    }

    void editKillRecover()
    {
        QProcess first;
        startEditor(first, {levelName()});
        // The title names the level: "<folder>/level.lev - Ordelin".
        const QString title = QStringLiteral("/level\\.lev - Ordelin$");
        const QString window = m_x.waitForWindow(title);
        QVERIFY(!window.isEmpty());
        const int menuBar = menuBarHeight(window);
        QVERIFY2(menuBar > 0 && menuBar < 100, qPrintable(QString::number(menuBar)));

        paintOneCell(window, menuBar);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(copyState()), 60000);
        QCOMPARE(editedCells(*readLevelFile(copyLevel())).size(), 1);

        first.kill();
        QVERIFY(first.waitForFinished());
        QCOMPARE(first.exitStatus(), QProcess::CrashExit);
        QVERIFY(QFile::exists(copyState()));
        QCOMPARE(editedCells(*readLevelFile(levelName())).size(), 0);

        QProcess second;
        startEditor(second, {});
        const QString question = m_x.waitForWindow(QStringLiteral("^Recover Level$"));
        QVERIFY(!question.isEmpty());
        m_x.xdotool({"windowfocus", "--sync", question});
        m_x.xdotool({"key", "--clearmodifiers", "alt+y"});
        const QString recovered = m_x.waitForWindow(title);
        QVERIFY(!recovered.isEmpty());
        // Named as before and modified: Save writes the level's own file, and the copy goes.
        m_x.xdotool({"windowfocus", "--sync", recovered});
        m_x.xdotool({"key", "--clearmodifiers", "ctrl+s"});
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(copyState()), 60000);
        const QList<QPoint> edited = editedCells(*readLevelFile(levelName()));
        QCOMPARE(edited.size(), 1);
        QVERIFY(readLevelFile(levelName())->Cell(edited[0].x(), edited[0].y()) != BlockTile);
        TXServer::stop(second);
    }

    // Under a file-size limit below the level's size, the recovery copy and Ctrl+S fail with
    // "File too large" in the error box, and the editor goes on with the work unsaved, leaving
    // no temporary file; the start removes the temporary files of saves killed before.
    void fileSizeLimitIsReported()
    {
        const QString level = path(QStringLiteral("limited.lev"));
        QVERIFY(QFile::copy(levelName(), level));
        QVERIFY(QFileInfo(level).size() > 600);
        const pid_t ended = ::fork();
        if (ended == 0)
            ::_exit(0);
        ::waitpid(ended, nullptr, 0);
        const QString stale = path(".ordelin-save." + QString::number(ended) + ".k1LLed");
        for (const QString& name : {stale, level + ".backup"}) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QByteArray original = [&] {
            QFile file(level);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();

        QProcess editor;
        QProcessEnvironment environment = m_x.environment();
        environment.insert(QStringLiteral("XDG_STATE_HOME"), path(QStringLiteral("limited")));
        editor.setProcessEnvironment(environment);
        editor.setProcessChannelMode(QProcess::ForwardedChannels);
        editor.setChildProcessModifier([] {
            // The limit's signal as a shell leaves it: ending the process.
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{600, 600};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        editor.start(path(QStringLiteral("ordelin")), {level});
        QVERIFY(editor.waitForStarted());
        const QString window = m_x.waitForWindow(QStringLiteral("/limited\\.lev - Ordelin$"));
        QVERIFY(!window.isEmpty());
        QVERIFY(!QFile::exists(stale));
        QVERIFY(QFile::exists(level + ".backup"));

        // The copy, a second after the edit.
        paintOneCell(window, menuBarHeight(window));
        const QString copyError = m_x.waitForWindow(QStringLiteral("^Ordelin$"));
        QVERIFY(!copyError.isEmpty());
        QCOMPARE(editor.state(), QProcess::Running);
        m_x.xdotool({"windowfocus", "--sync", copyError});
        m_x.xdotool({"key", "--clearmodifiers", "Return"});
        QTRY_VERIFY_WITH_TIMEOUT(m_x.visibleWindows(QStringLiteral("^Ordelin$")).isEmpty(), 60000);

        m_x.xdotool({"windowfocus", "--sync", window});
        m_x.xdotool({"key", "--clearmodifiers", "ctrl+s"});
        const QString saveError = m_x.waitForWindow(QStringLiteral("^Ordelin$"));
        QVERIFY(!saveError.isEmpty());
        QCOMPARE(editor.state(), QProcess::Running);
        QCOMPARE(m_x.xdotool({"getwindowname", window}), level + QStringLiteral(" - Ordelin"));
        QFile file(level);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), original);
        QCOMPARE(QDir(m_dir.path())
                     .entryList({QStringLiteral(".ordelin-save.*")}, QDir::Files | QDir::Hidden),
                 QStringList());
        TXServer::stop(editor);
    }
};

QTEST_GUILESS_MAIN(TestCrashRecovery)
#include "tst_crashrecovery.moc"
