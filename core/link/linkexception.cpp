/*
 * Words the messages of the link's exceptions; LinkException keeps each one twice, as the UTF-8
 * text behind what() and as the QString that message() returns.
 */
#include "linkexception.h"

namespace Kelvane::Link {

LinkException::LinkException(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{ }

LinkException::~LinkException() = default;

// LinkConnection writes this text to the server's log and sends the client only the invalid
// verdict.
UnknownCommandException::UnknownCommandException(const QString& selection)
    : LinkException(QStringLiteral("Unknown command '") + selection + u'\'')
{ }

UnknownCommandException::~UnknownCommandException() = default;

CommandRefusedException::CommandRefusedException(const QString& entryPath)
    : LinkException(QStringLiteral("The command '") + entryPath + QStringLiteral("' is disabled"))
{ }

CommandRefusedException::~CommandRefusedException() = default;

SilentInstanceException::SilentInstanceException(const QString& message)
    : LinkException(message)
{ }

SilentInstanceException::~SilentInstanceException() = default;

} // namespace Kelvane::Link
