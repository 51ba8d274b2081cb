/*
 * Stores the failure kind next to the message that std::runtime_error keeps.
 */
#include "linkioerror.h"

namespace Kelvane::Link {

LinkIoError::LinkIoError(Kind kind, const std::string& message)
    : std::runtime_error(message)
    , m_kind(kind)
{ }

LinkIoError::~LinkIoError() = default;

} // namespace Kelvane::Link
