#pragma once

#include <QString>
#include <stdexcept>

// Every failure the user is told about is an exception carrying the message to show.
// The text is kept as UTF-8 in what(); message() gives it back as a QString.
class TError : public std::runtime_error
{
public:
    explicit TError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A file that cannot be created for writing: "Cannot create file %s".
class EFCreateError : public TError
{
public:
    using TError::TError;
    static EFCreateError forFile(const QString& fileName)
    {
        return EFCreateError(QStringLiteral("Cannot create file %1").arg(fileName));
    }
};

// A file that cannot be opened for reading: "Cannot open file %s".
class EFOpenError : public TError
{
public:
    using TError::TError;
    static EFOpenError forFile(const QString& fileName)
    {
        return EFOpenError(QStringLiteral("Cannot open file %1").arg(fileName));
    }
};

// A file that opened but whose content is not what its format promises.
class EReadError : public TError
{
public:
    using TError::TError;
};

// A write that could not store all its bytes, or data that does not fit the format.
class EWriteError : public TError
{
public:
    using TError::TError;
};
