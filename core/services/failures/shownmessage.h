#pragma once

#include <core/services/services_export.h>

#include <QString>

#include <exception>

namespace Kelvane::Core {

/// The message of a failure as a user reads it: a core failure that only wraps another says
/// what that one says, without the type name that its own message carries for the details.
KELVANE_CORE_SERVICES_EXPORT QString shownMessage(const std::exception& failure);
/// The same for a held failure; a failure that is no standard exception gives a fixed text.
KELVANE_CORE_SERVICES_EXPORT QString shownMessage(const std::exception_ptr& failure);

} // namespace Kelvane::Core
