/*
 * Stores the message as UTF-8 in the base, converted before the original is moved away.
 */
#include "illegalargument.h"

#include "utf16text.h"

namespace Kelvane::Link {

IllegalArgument::IllegalArgument(std::u16string message)
    : std::invalid_argument(toUtf8(message))
    , m_message(std::move(message))
{ }

IllegalArgument::~IllegalArgument() = default;

} // namespace Kelvane::Link
