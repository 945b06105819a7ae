#pragma once

// Runs a save in a forked child whose files may grow to at most `limit` bytes: a write past the
// limit fails with EFBIG ("File too large") on the real file system, as a write to a full disk
// fails, and needs no privileges. The parent gets back what the child reported.

#include <QByteArray>
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

template <typename Work> QByteArray runWithFileSizeLimit(rlim_t limit, Work work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return "<no pipe>";
    const pid_t child = ::fork();
    if (child < 0)
        return "<no child>";
    if (child == 0) {
        ::close(channel[0]);
        // Ignored, the signal lets the write fail with EFBIG instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{limit, limit};
        QByteArray report = ::setrlimit(RLIMIT_FSIZE, &small) == 0 ? work() : "<no limit>";
        const char* data = report.constData();
        for (qsizetype left = report.size(); left > 0;) {
            const ssize_t written = ::write(channel[1], data, std::size_t(left));
            if (written <= 0)
                break;
            data += written;
            left -= written;
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray report;
    char chunk[4096];
    for (ssize_t got; (got = ::read(channel[0], chunk, sizeof chunk)) != 0;) {
        if (got > 0)
            report.append(chunk, got);
        else if (errno != EINTR)
            break;
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "<child failed> " + report;
    return report;
}
