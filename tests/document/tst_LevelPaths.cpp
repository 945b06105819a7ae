#include "LevelPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Where the names a level holds lead: the current folder first, then the level's own folder.
class TestLevelPaths : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_previous;

    QString path(const QString& name) const { return m_root.filePath(name); }
    void touch(const QString& name)
    {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the fixture");
    }

private Q_SLOTS:
    // The current folder "here" holds "both.bmp" and "pics/here.bmp"; the level's folder
    // "levels" holds "both.bmp", "beside.bmp" and "pics/beside.bmp".
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        for (const char* folder : {"here/pics", "levels/pics"})
            QVERIFY(QDir(m_root.path()).mkpath(QLatin1String(folder)));
        for (const char* file : {"here/both.bmp", "here/pics/here.bmp", "levels/both.bmp",
                                 "levels/beside.bmp", "levels/pics/beside.bmp"})
            touch(QLatin1String(file));
        m_previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(path(QStringLiteral("here"))));
    }
    void cleanupTestCase() { QDir::setCurrent(m_previous); }

    void resolve_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("expected"); // relative to the root; "=" for the stored name
        const QString level = QStringLiteral("levels/mine.lev");
        QTest::newRow("in the current folder first") << "both.bmp" << level << "=";
        QTest::newRow("beside the level") << "beside.bmp" << level << "levels/beside.bmp";
        QTest::newRow("below the level's folder")
            << "pics/beside.bmp" << level << "levels/pics/beside.bmp";
        QTest::newRow("below the current folder") << "pics/here.bmp" << level << "=";
        QTest::newRow("in neither: as stored") << "absent.bmp" << level << "=";
        QTest::newRow("no level name: as stored") << "beside.bmp"
                                                  << ""
                                                  << "=";
        QTest::newRow("empty name") << "" << level << "=";
        QTest::newRow("absolute: as stored") << "/nowhere/beside.bmp" << level << "=";
        // A level named relative to the current folder, as a command line may give it.
        QTest::newRow("level named relatively") << "beside.bmp"
                                                << "../levels/mine.lev"
                                                << "levels/beside.bmp";
    }
    void resolve()
    {
        QFETCH(QString, stored);
        QFETCH(QString, level);
        QFETCH(QString, expected);
        // Rows name the level from the root, but for the relative one.
        const QString levelName =
            level.isEmpty() || level.startsWith(QLatin1String("..")) ? level : path(level);
        const QString resolved = ResolveLevelPath(stored, levelName);
        if (expected == QLatin1String("="))
            QCOMPARE(resolved, stored);
        else
            QCOMPARE(QDir::cleanPath(resolved), path(expected));
    }

    void levelFolder()
    {
        QCOMPARE(LevelFolder(QString()), QString());
        QCOMPARE(LevelFolder(path(QStringLiteral("levels/mine.lev"))),
                 path(QStringLiteral("levels")));
        QCOMPARE(LevelFolder(QStringLiteral("mine.lev")), path(QStringLiteral("here")));
    }
};

QTEST_GUILESS_MAIN(TestLevelPaths)
#include "tst_LevelPaths.moc"
