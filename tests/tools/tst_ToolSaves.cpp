#include "ToolRun.h"

#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An empty 2 x 2 level with tile metrics 16, 16, 4 and the given tile bitmap field.
QByteArray levelBytes(const QByteArray& tileBitmapField)
{
    QByteArray bytes(300, '\0');
    for (const auto& [at, value] : {std::pair{12, 16}, {16, 16}, {20, 4}, {24, 2}, {28, 2}})
        qToLittleEndian<std::int32_t>(value, bytes.data() + at);
    bytes.replace(36, tileBitmapField.size(), tileBitmapField);
    return bytes;
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// How ordelin-tool's saves meet names, links and limits: resave writes as the editor saves.
class TestToolSaves : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // A name field of 128 bytes without a NUL reads as that name; written back it would have no
    // NUL, so resave refuses it, naming the field and its length, and writes nothing.
    void resaveRefusesANameThatFillsItsField()
    {
        const QByteArray name(128, 't');
        const QByteArray original = levelBytes(name);
        QVERIFY(writeFileBytes(path("full.lev"), original));
        const TToolRun info = runTool({"info", path("full.lev")});
        QCOMPARE(info.exitCode, 0);
        QVERIFY2(info.out.contains(name), info.out.constData());

        for (const char* target : {"out.lev", "full.lev"}) {
            const TToolRun run = runTool({"resave", path("full.lev"), path(target)});
            QCOMPARE(run.exitCode, 1);
            QCOMPARE(run.err, "ordelin-tool: The tile bitmap file name is 128 bytes long; a level "
                              "file holds at most 127 bytes: " +
                                  name + "\n");
        }
        QCOMPARE(fileBytes(path("full.lev")), original);
        QCOMPARE(entries(m_dir->path()), QStringList{"full.lev"});

        // 127 bytes and the NUL fit.
        QVERIFY(writeFileBytes(path("fits.lev"), levelBytes(QByteArray(127, 't'))));
        QCOMPARE(runTool({"resave", path("fits.lev"), path("out.lev")}).exitCode, 0);
        QCOMPARE(fileBytes(path("out.lev")), fileBytes(path("fits.lev")));
    }

    // Past a file-size limit the write fails and is reported, as on a full disk, instead of
    // SIGXFSZ ending the tool and leaving its temporary file.
    void resaveAtAFileSizeLimit()
    {
        QVERIFY(writeFileBytes(path("in.lev"), levelBytes("tiles.bmp")));
        QProcess process;
        process.setChildProcessModifier([] {
            // The limit's signal as a shell leaves it: ending the process.
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{100, 100};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        process.start(QStringLiteral(ORDELIN_TOOL), {"resave", path("in.lev"), path("out.lev")});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(process.readAllStandardError(), "ordelin-tool: Cannot write file " +
                                                     QFile::encodeName(path("out.lev")) +
                                                     ": File too large\n");
        QCOMPARE(entries(m_dir->path()), QStringList{"in.lev"});
    }

    // Saving through a symbolic link writes the file it leads to and keeps the link; a link that
    // leads nowhere is refused, naming the missing file. The folder's temporary files that
    // killed saves left are removed, and nothing else.
    void resaveThroughLinksAndAfterKilledSaves()
    {
        QVERIFY(writeFileBytes(path("in.lev"), levelBytes("tiles.bmp")));
        QVERIFY(QDir(m_dir->path()).mkdir("files"));
        QVERIFY(writeFileBytes(path("files/out.lev"), "old"));
        QCOMPARE(::symlink("files/out.lev", QFile::encodeName(path("link.lev")).constData()), 0);
        const pid_t ended = ::fork();
        if (ended == 0)
            ::_exit(0);
        ::waitpid(ended, nullptr, 0);
        const QString stale = ".ordelin-save." + QString::number(ended) + ".k1LLed";
        for (const QString& name : {stale, QStringLiteral("out.lev.backup")})
            QVERIFY(writeFileBytes(path("files/" + name), "left"));

        const TToolRun run = runTool({"resave", path("in.lev"), path("link.lev")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(fileBytes(path("files/out.lev")), fileBytes(path("in.lev")));
        QVERIFY(QFileInfo(path("link.lev")).isSymLink());
        QCOMPARE(entries(path("files")), (QStringList{"out.lev", "out.lev.backup"}));

        QCOMPARE(::symlink("gone.lev", QFile::encodeName(path("dangling.lev")).constData()), 0);
        const TToolRun refused = runTool({"resave", path("in.lev"), path("dangling.lev")});
        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(refused.err, "ordelin-tool: Cannot create file " +
                                  QFile::encodeName(path("dangling.lev")) +
                                  ": it is a symbolic link to " +
                                  QFile::encodeName(path("gone.lev")) + ", which does not exist\n");
        QVERIFY(!QFile::exists(path("gone.lev")));
    }
};

QTEST_GUILESS_MAIN(TestToolSaves)
#include "tst_ToolSaves.moc"
