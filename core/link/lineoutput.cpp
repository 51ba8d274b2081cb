/*
 * Implements the sinks for printed lines: a standard stream, nothing, memory or a socket, plus a
 * wrapper that escapes a line before passing it on. The stream and memory sinks guard their target
 * with a mutex; the wrapper and the socket sink only hold a reference, so their target must
 * outlive them.
 */
#include "lineoutput.h"

#include "menunames.h"
#include "printabletext.h"

#include <core/link/protocol/linesocket.h>

namespace Kelvane::Link {

LineOutput::~LineOutput() = default;

StandardLines::StandardLines(std::FILE* stream)
    : m_stream(stream)
{ }

void StandardLines::printLine(const QString& line)
{
    // The line feed is joined to the text first, so one write under the lock carries the whole
    // line and threads can't mix theirs.
    const QByteArray bytes = line.toUtf8() + '\n';
    const std::lock_guard lock(m_mutex);
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), m_stream);
    std::fflush(m_stream);
}

StandardLines& StandardLines::output()
{
    // One object for the whole process, so everyone who prints through it shares the same mutex.
    static StandardLines lines(stdout);
    return lines;
}

StandardLines& StandardLines::error()
{
    static StandardLines lines(stderr);
    return lines;
}

void DiscardedLines::printLine(const QString& /*line*/) { }

void CapturedLines::printLine(const QString& line)
{
    const std::lock_guard lock(m_mutex);
    m_lines.append(line);
}

QStringList CapturedLines::lines() const
{
    const std::lock_guard lock(m_mutex);
    return m_lines;
}

EscapedLines::EscapedLines(LineOutput& target)
    : m_target(target)
{ }

void EscapedLines::printLine(const QString& line)
{
    m_target.printLine(PrintableText::of(line));
}

SocketLines::SocketLines(LineSocket& socket)
    : m_socket(socket)
{ }

void SocketLines::printLine(const QString& line)
{
    // A line can't carry a line feed: a text of several lines goes as several lines.
    for (const QString& piece : line.split(u'\n'))
        m_socket.writeLine(MenuNames::toU16(piece));
}

} // namespace Kelvane::Link
