#pragma once

#include <core/ui/ui_export.h>

#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Kelvane::Ui {

/// The installed bundles as (symbolic name, version) pairs, in the order the platform
/// lists them; nothing when the platform cannot list them (yet, or any more).
using BundleListing = std::function<std::optional<std::vector<std::pair<QString, QString>>>()>;

/// The full text of a problem, as the details and report dialogs show it: the failure and
/// its causes, a fixed set of facts about the system, processor and memory figures, and the
/// installed bundles. Any thread.
KELVANE_CORE_UI_EXPORT QString problemText(const std::exception_ptr& problem);

/// Where problemText gets the installed bundles from; until the platform sets it (or after
/// it sets an empty one), and whenever it answers nothing, the text says that they are not
/// known. Any thread.
KELVANE_CORE_UI_EXPORT void setBundleListing(BundleListing listing);

/// The failure and its causes, one per line ("Caused by: …" before each cause): the text
/// logged where a stack trace would be printed. Any thread.
KELVANE_CORE_UI_EXPORT QString failureTrace(const std::exception_ptr& failure);
/// Writes failureTrace as a warning of the logging category "kelvane.problems" (standard
/// error unless the logging rules turn it off). Any thread.
KELVANE_CORE_UI_EXPORT void printFailureTrace(const std::exception_ptr& failure);

/// The failure's direct cause (a CoreFailure's cause, or a nested exception), or null.
KELVANE_CORE_UI_EXPORT std::exception_ptr directCause(const std::exception_ptr& failure);

/// The failure's run-time type name and message; "null" stands for a missing message.
KELVANE_CORE_UI_EXPORT QString failureTypeName(const std::exception_ptr& failure);
KELVANE_CORE_UI_EXPORT QString failureMessageOrNull(const std::exception_ptr& failure);

/// The names of the facts problemText lists, in order.
KELVANE_CORE_UI_EXPORT const std::vector<QString>& systemPropertyNames();

} // namespace Kelvane::Ui
