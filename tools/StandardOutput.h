#pragma once

#include "Error.h"

#include <QString>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

// Standard output written unbuffered and checked, so that a full or closed output is an error.
inline void WriteStandardOutput(const std::string& text)
{
    const char* data = text.data();
    for (std::size_t left = text.size(); left > 0;) {
        const ssize_t written = ::write(STDOUT_FILENO, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw TError(
                QStringLiteral("Cannot write to standard output: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(written < 0 ? errno : EIO))));
        data += written;
        left -= std::size_t(written);
    }
}

// The commands that answer like diff (0 same, 1 different, 2 trouble) report their trouble here.
inline int TroubleStatus(const char* message)
{
    std::cerr << "ordelin-tool: " << message << '\n';
    return 2;
}
