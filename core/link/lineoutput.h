#pragma once

#include <core/link/link_export.h>

#include <QString>
#include <QStringList>

#include <cstdio>
#include <mutex>

namespace Kelvane::Link {

class LineSocket;

/// Where a link command prints its lines and the server its log: standard output, a
/// connection, nothing, or memory. Each line is printed whole.
class KELVANE_LINK_EXPORT LineOutput
{
public:
    LineOutput() = default;
    LineOutput(const LineOutput&) = delete;
    LineOutput& operator=(const LineOutput&) = delete;
    virtual ~LineOutput();

    /// Prints one line; a failure of the sink (a connection gone) throws LinkIoError.
    virtual void printLine(const QString& line) = 0;
};

/// Lines as UTF-8 on a standard stream, flushed after each. Any thread.
class KELVANE_LINK_EXPORT StandardLines : public LineOutput
{
public:
    explicit StandardLines(std::FILE* stream);
    void printLine(const QString& line) override;

    static StandardLines& output();
    static StandardLines& error();

private:
    std::FILE* m_stream;
    std::mutex m_mutex;
};

/// Drops every line.
class KELVANE_LINK_EXPORT DiscardedLines : public LineOutput
{
public:
    void printLine(const QString& line) override;
};

/// Keeps the lines in memory. Any thread.
class KELVANE_LINK_EXPORT CapturedLines : public LineOutput
{
public:
    void printLine(const QString& line) override;
    QStringList lines() const;

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
};

/// Passes each line on with its control characters escaped (PrintableText): the form of a
/// log that shows what peers sent. Any thread, when the target takes any thread.
class KELVANE_LINK_EXPORT EscapedLines : public LineOutput
{
public:
    explicit EscapedLines(LineOutput& target);
    void printLine(const QString& line) override;

private:
    LineOutput& m_target;
};

/// Lines written on a link connection in its line form.
class KELVANE_LINK_EXPORT SocketLines : public LineOutput
{
public:
    explicit SocketLines(LineSocket& socket);
    void printLine(const QString& line) override;

private:
    LineSocket& m_socket;
};

} // namespace Kelvane::Link
