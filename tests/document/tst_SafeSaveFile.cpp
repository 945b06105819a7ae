#include "Error.h"
#include "SafeSaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void save(const QString& name, const QByteArray& bytes,
          TSafeSaveFile::Links links = TSafeSaveFile::Links::Follow)
{
    TSafeSaveFile file(name, links);
    file.write(bytes.constData(), bytes.size());
    file.commit();
}

// A link holding content as given, relative or not.
void symlinkTo(const QString& content, const QString& name)
{
    QCOMPARE(::symlink(QFile::encodeName(content).constData(), QFile::encodeName(name).constData()),
             0);
}

// Every name in the folder, hidden ones too.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The id of a process that has ended: a child that exited and was waited for.
pid_t endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

} // namespace

// The safe save's own files and names: the temporary file beside the target, the ones left by
// saves that were killed, and symbolic and hard links at the target.
class TestSafeSaveFile : public QObject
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

    // While the save runs, its bytes are in .ordelin-save.<pid>.<6 letters or digits> beside
    // the target, whatever the target's name; only the target is left after.
    void temporaryFileHasAShortNameOfItsOwn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("short") << "a.lev";
        // 251 bytes: the longest a name can be with ".lev" and the 7 more of mkstemp's suffix.
        QTest::newRow("251 bytes") << QString(247, 'n') + ".lev";
        QTest::newRow("255 bytes") << QString(251, 'n') + ".lev";
    }

    void temporaryFileHasAShortNameOfItsOwn()
    {
        QFETCH(QString, name);
        writeBytes(path(name), "old");
        {
            TSafeSaveFile file(path(name));
            file.write("new", 3);
            const QStringList during = entries(m_dir->path());
            QCOMPARE(during.size(), 2);
            const QString temporary = during.at(0) == name ? during.at(1) : during.at(0);
            const QRegularExpression form(
                QStringLiteral("^\\.ordelin-save\\.%1\\.[A-Za-z0-9]{6}$").arg(::getpid()));
            QVERIFY2(form.match(temporary).hasMatch(), qPrintable(temporary));
            QCOMPARE(fileBytes(path(name)), "old");
            file.commit();
        }
        QCOMPARE(entries(m_dir->path()), QStringList{name});
        QCOMPARE(fileBytes(path(name)), "new");
    }

    // A save removes the temporary files of saves whose process has ended, and nothing else: not
    // those of a process that runs, not names that only look alike, not a link or a folder.
    void staleTemporaryFilesAreRemoved()
    {
        const QString ended = QString::number(endedProcess());
        const QString running = QString::number(::getppid());
        const QString stale = ".ordelin-save." + ended + ".aZ09xY";
        const QStringList kept{
            "mine.lev",
            "mine.lev.backup",
            "mine.lev.Ab12Cd",
            ".ordelin-save." + running + ".aZ09xY",
            ".ordelin-save." + ended + ".aZ09x",
            ".ordelin-save." + ended + ".aZ09xYz",
            ".ordelin-save." + ended + ".aZ-9xY",
            ".ordelin-save.0" + ended + ".aZ09xY",
            ".ordelin-save.." + ended + "aZ09xY",
            "ordelin-save." + ended + ".aZ09xY",
        };
        for (const QString& name : kept)
            writeBytes(path(name), "user's");
        writeBytes(path(stale), "left by a killed save");
        const QString link = ".ordelin-save." + ended + ".link00";
        const QString folder = ".ordelin-save." + ended + ".fold00";
        QVERIFY(QFile::link(path("mine.lev"), path(link)));
        QVERIFY(QDir(m_dir->path()).mkdir(folder));

        save(path("mine.lev"), "saved");

        QStringList expected = kept + QStringList{link, folder};
        expected.sort();
        QCOMPARE(entries(m_dir->path()), expected);
        QCOMPARE(fileBytes(path("mine.lev")), "saved");
        QCOMPARE(fileBytes(path("mine.lev.backup")), "user's");

        // The same cleaning, without a save, for the level the editor opens at its start; in the
        // folder of the file a link leads to.
        QVERIFY(QDir(m_dir->path()).mkdir("elsewhere"));
        writeBytes(path("elsewhere/" + stale), "left by a killed save");
        writeBytes(path("elsewhere/target.lev"), "level");
        symlinkTo("elsewhere/target.lev", path("link.lev"));
        writeBytes(path(stale), "left by a killed save");
        RemoveStaleSaveFiles(path("link.lev"));
        QVERIFY(!QFile::exists(path("elsewhere/" + stale)));
        QVERIFY(QFile::exists(path(stale)));
    }

    // A save through a symbolic link replaces the file at its end, the temporary file beside it,
    // and keeps the link; a link that leads nowhere is refused, naming where it leads.
    void symbolicLinksAreFollowed_data()
    {
        // What the link folder/link.lev holds; each leads to files/mine.lev.
        QTest::addColumn<QString>("linkTo");
        QTest::newRow("relative") << "../files/mine.lev";
        QTest::newRow("absolute") << "<dir>/files/mine.lev";
        QTest::newRow("through a second link") << "second.lev";
    }

    void symbolicLinksAreFollowed()
    {
        QFETCH(QString, linkTo);
        const QString target = QStringLiteral("files/mine.lev");
        QVERIFY(QDir(m_dir->path()).mkpath("folder"));
        QVERIFY(QDir(m_dir->path()).mkpath("files"));
        writeBytes(path("files/mine.lev"), "old");
        symlinkTo("../files/mine.lev", path("folder/second.lev"));
        symlinkTo(linkTo.replace("<dir>", m_dir->path()), path("folder/link.lev"));

        {
            TSafeSaveFile file(path("folder/link.lev"));
            file.write("new", 3);
            QCOMPARE(entries(path("files")).size(), 2);
            file.commit();
        }

        QCOMPARE(fileBytes(path(target)), "new");
        QVERIFY(QFileInfo(path("folder/link.lev")).isSymLink());
        QCOMPARE(QFileInfo(path("folder/link.lev")).canonicalFilePath(),
                 QFileInfo(path(target)).canonicalFilePath());
        QCOMPARE(entries(path("folder")), (QStringList{"link.lev", "second.lev"}));
        QCOMPARE(entries(path("files")), QStringList{"mine.lev"});
    }

    void danglingLinkIsRefused()
    {
        symlinkTo("gone/mine.lev", path("link.lev"));
        try {
            save(path("link.lev"), "new");
            QFAIL("saved");
        } catch (const EFCreateError& e) {
            QCOMPARE(e.message(), "Cannot create file " + path("link.lev") +
                                      ": it is a symbolic link to " + m_dir->path() +
                                      "/gone/mine.lev, which does not exist");
        }
        QCOMPARE(entries(m_dir->path()), QStringList{"link.lev"});
        QCOMPARE(QFileInfo(path("link.lev")).symLinkTarget(), path("gone/mine.lev"));
    }

    // A save writes a new file: another name for the old one (a hard link) keeps the old
    // content, which is what keeps the old file whole until the new one is complete.
    void hardLinkKeepsTheOldContent()
    {
        writeBytes(path("mine.lev"), "old");
        QCOMPARE(::link(QFile::encodeName(path("mine.lev")).constData(),
                        QFile::encodeName(path("backup.lev")).constData()),
                 0);
        save(path("mine.lev"), "new");
        QCOMPARE(fileBytes(path("mine.lev")), "new");
        QCOMPARE(fileBytes(path("backup.lev")), "old");
    }

    // In the program's own folders a link at the name is replaced by the file, never followed.
    void linkReplacedWhereNotToBeFollowed()
    {
        writeBytes(path("other.txt"), "someone's");
        QVERIFY(QFile::link(path("other.txt"), path("copy.lev")));
        QVERIFY(QFile::link(path("gone.txt"), path("dangling.lev")));
        save(path("copy.lev"), "copy", TSafeSaveFile::Links::Replace);
        save(path("dangling.lev"), "copy", TSafeSaveFile::Links::Replace);
        QCOMPARE(fileBytes(path("other.txt")), "someone's");
        for (const char* name : {"copy.lev", "dangling.lev"}) {
            QVERIFY(!QFileInfo(path(name)).isSymLink());
            QCOMPARE(fileBytes(path(name)), "copy");
        }
        QVERIFY(!QFile::exists(path("gone.txt")));
    }
};

QTEST_GUILESS_MAIN(TestSafeSaveFile)
#include "tst_SafeSaveFile.moc"
