/*
 * Checks IniFile::applicationIniPath, which maps an executable path to the settings file path, and
 * checks that IniFile reads back what it writes at the fallback place. The tests point HOME and
 * XDG_CONFIG_HOME into a temporary folder. cleanup puts the saved values back and makes every
 * fixture folder writable again, so that the temporary folder can be removed and the next test
 * starts afresh.
 */
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// Where the settings file lives: beside the executable where its folder is writable, else in
// the user's configuration folder.
class TestSettingsPath : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Values of the environment at start, put back by cleanup after each test.
    QByteArray m_configHome;
    QByteArray m_home;

    // Owner, group and others may read and enter; only the owner write bit is missing.
    static constexpr QFile::Permissions ReadOnlyFolder =
        QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup;
    static constexpr QFile::Permissions WritableFolder = ReadOnlyFolder | QFile::WriteOwner;

    // An executable's folder with the given permissions, holding the executable.
    QString program(const QString& folder, QFile::Permissions permissions)
    {
        // The executable is written before the folder loses write permission, since it could not
        // be made afterwards.
        const QString path = m_dir.filePath(folder);
        if (!QDir().mkpath(path))
            qFatal("cannot make the fixture folder");
        QFile exe(path + QStringLiteral("/ordelin"));
        if (!exe.open(QIODevice::WriteOnly))
            qFatal("cannot write the fixture");
        exe.close();
        QFile::setPermissions(path, permissions);
        return exe.fileName();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_configHome = qgetenv("XDG_CONFIG_HOME");
        m_home = qgetenv("HOME");
    }

    void cleanup()
    {
        qputenv("XDG_CONFIG_HOME", m_configHome);
        qputenv("HOME", m_home);
        for (const QString& folder :
             QDir(m_dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QFile::setPermissions(m_dir.filePath(folder), WritableFolder);
    }

    void writableFolderKeepsTheFileBeside_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("settings");
        // A name without an extension gets ".INI" appended; an existing extension is replaced, so
        // "edit.exe" gives "edit.INI".
        QTest::newRow("no extension") << "ordelin"
                                      << "ordelin.INI";
        QTest::newRow("extension replaced") << "edit.exe"
                                            << "edit.INI";
    }
    void writableFolderKeepsTheFileBeside()
    {
        QFETCH(QString, executable);
        QFETCH(QString, settings);
        // The configuration folder is pointed at a place that does not exist, so the check below
        // shows the writable case leaves it untouched.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit());
        QCOMPARE(IniFile::applicationIniPath(m_dir.filePath(executable)), m_dir.filePath(settings));
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("config"))));
    }

    void readOnlyFolderFallsBackToTheConfigurationFolder_data()
    {
        QTest::addColumn<bool>("configHomeSet");
        QTest::newRow("XDG_CONFIG_HOME") << true;
        QTest::newRow("~/.config") << false;
    }
    void readOnlyFolderFallsBackToTheConfigurationFolder()
    {
        QFETCH(bool, configHomeSet);
        // Only here does the executable's folder lack write permission, which makes the function
        // fall back.
        const QString exe = program(QStringLiteral("bin"), ReadOnlyFolder);
        const QString home = m_dir.filePath(QStringLiteral("home"));
        qputenv("HOME", home.toLocal8Bit());
        QString expected;
        if (configHomeSet) {
            const QString configHome = m_dir.filePath(QStringLiteral("xdg"));
            qputenv("XDG_CONFIG_HOME", configHome.toLocal8Bit());
            // The file goes into a subfolder named after the executable, e.g.
            // xdg/ordelin/ordelin.INI.
            expected = configHome + QStringLiteral("/ordelin/ordelin.INI");
        } else {
            qunsetenv("XDG_CONFIG_HOME");
            // Without XDG_CONFIG_HOME the configuration folder is HOME/.config.
            expected = home + QStringLiteral("/.config/ordelin/ordelin.INI");
        }

        const QString path = IniFile::applicationIniPath(exe);

        QCOMPARE(path, expected);
        // The same format there, and nothing written beside the executable.
        IniFile ini(path);
        ini.writeInteger(QStringLiteral("Form"), QStringLiteral("Top"), 42);
        QCOMPARE(IniFile(path).readInteger(QStringLiteral("Form"), QStringLiteral("Top"), 0), 42);
        // Writing at the fallback place must not create anything in the read-only folder, which
        // still holds only the executable.
        QCOMPARE(QDir(QFileInfo(exe).path()).entryList(QDir::Files), QStringList{"ordelin"});
    }
};

QTEST_GUILESS_MAIN(TestSettingsPath)
#include "tst_settingspath.moc"
