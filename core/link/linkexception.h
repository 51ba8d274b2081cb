#pragma once

#include <core/link/link_export.h>

#include <QString>

#include <stdexcept>

namespace Kelvane::Link {

/// A selection or command that the link cannot carry out. what() gives the message as
/// UTF-8.
class KELVANE_LINK_EXPORT LinkException : public std::runtime_error
{
public:
    explicit LinkException(const QString& message);
    ~LinkException() override;

    QString message() const { return m_message; }

private:
    QString m_message;
};

/// A selection or command name that names no menu entry; the message quotes it whole.
class KELVANE_LINK_EXPORT UnknownCommandException : public LinkException
{
public:
    explicit UnknownCommandException(const QString& selection);
    ~UnknownCommandException() override;
};

/// A selection that names a disabled entry; the message names the entry.
class KELVANE_LINK_EXPORT CommandRefusedException : public LinkException
{
public:
    explicit CommandRefusedException(const QString& entryPath);
    ~CommandRefusedException() override;
};

/// A listener of the own user took a start's connection at the port file's port but did
/// not answer in time: most likely a running instance too busy to answer. The start must
/// neither run beside it nor take over its port file; the message tells the user so.
class KELVANE_LINK_EXPORT SilentInstanceException : public LinkException
{
public:
    explicit SilentInstanceException(const QString& message);
    ~SilentInstanceException() override;
};

} // namespace Kelvane::Link
