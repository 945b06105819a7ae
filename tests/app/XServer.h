#pragma once

// An X server of the test's own, on the first free display, optionally with a window manager
// that gives the focus as a desktop does, and xdotool to drive what runs there with real X
// events. Programs started with environment() run on it.

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtTest>

class TXServer
{
public:
    TXServer() = default;
    TXServer(const TXServer&) = delete;
    TXServer& operator=(const TXServer&) = delete;
    ~TXServer()
    {
        stop(m_windowManager);
        stop(m_server);
    }

    // The programs it needs that are missing, for a skip message; empty when all are there.
    static QString missing(bool windowManager)
    {
        QStringList names{QStringLiteral("Xvfb"), QStringLiteral("xdotool")};
        if (windowManager)
            names << QStringLiteral("openbox");
        QStringList absent;
        for (const QString& name : names)
            if (QStandardPaths::findExecutable(name).isEmpty())
                absent << name;
        return absent.join(QStringLiteral(", "));
    }

    // The server, and the window manager when asked for; the programs started on it keep their
    // state (and their settings, where configFolder is given) in folders of the test's own.
    bool start(bool windowManager, const QString& stateFolder, const QString& configFolder = {})
    {
        m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        m_server.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                       {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!m_server.waitForStarted())
            return false;
        // The server names the display it took once it is ready.
        for (int waited = 0; !m_server.canReadLine() && waited < 600; ++waited)
            m_server.waitForReadyRead(100);
        const QString display = QString::fromLatin1(m_server.readLine()).trimmed();
        if (display.isEmpty())
            return false;

        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_environment.insert(QStringLiteral("XDG_STATE_HOME"), stateFolder);
        if (!configFolder.isEmpty())
            m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
        m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (!windowManager)
            return true;
        m_windowManager.setProcessEnvironment(m_environment);
        m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_windowManager.start(QStandardPaths::findExecutable(QStringLiteral("openbox")),
                              {"--sm-disable"});
        return m_windowManager.waitForStarted();
    }

    const QProcessEnvironment& environment() const { return m_environment; }

    // xdotool's output; a command that fails or hangs is reported.
    QString xdotool(const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(m_xdotool, arguments);
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            qWarning("xdotool %s did not finish", qPrintable(arguments.join(' ')));
            return {};
        }
        if (process.exitCode() != 0)
            qWarning("xdotool %s: %s", qPrintable(arguments.join(' ')),
                     process.readAllStandardError().constData());
        return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    }

    // The first window shown whose title matches the pattern, waiting for it.
    QString waitForWindow(const QString& pattern) const
    {
        return xdotool({"search", "--sync", "--onlyvisible", "--name", pattern})
            .section('\n', 0, 0);
    }

    // Starts program on arguments in this server's environment, from folder, its output forwarded.
    bool launch(QProcess& process, const QString& program, const QStringList& arguments,
                const QString& folder) const
    {
        process.setProcessEnvironment(m_environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.setWorkingDirectory(folder);
        process.start(program, arguments);
        return process.waitForStarted();
    }

    // The first window shown whose title matches the pattern, waited for and made active: its id,
    // and the height of its menu bar (the window's height less clientHeight, its client area's
    // without it). False when no such window shows or the height is no menu bar's.
    bool activateMainWindow(const QString& pattern, int clientHeight, QString& window,
                            int& menuBar) const
    {
        window = waitForWindow(pattern);
        if (window.isEmpty())
            return false;
        xdotool({"windowactivate", "--sync", window});
        const QString geometry = xdotool({"getwindowgeometry", "--shell", window});
        const qsizetype at = geometry.indexOf(QLatin1String("HEIGHT="));
        menuBar = at < 0 ? -1 : geometry.mid(at + 7).section('\n', 0, 0).toInt() - clientHeight;
        if (menuBar <= 0 || menuBar >= 100)
            qWarning("no menu bar's height: %s", qPrintable(geometry));
        return menuBar > 0 && menuBar < 100;
    }

    // The visible windows whose title matches the pattern, at once.
    QStringList visibleWindows(const QString& pattern) const
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(m_xdotool, {"search", "--onlyvisible", "--name", pattern});
        process.waitForFinished(60000);
        return QString::fromLocal8Bit(process.readAllStandardOutput())
            .split('\n', Qt::SkipEmptyParts);
    }

    static void stop(QProcess& process)
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

private:
    QString m_xdotool;
    QProcess m_server;
    QProcess m_windowManager;
    QProcessEnvironment m_environment;
};
