#pragma once

#include <core/settings/securestore/securestore_export.h>

#include <functional>

class QObject;

namespace Kelvane::Settings {

/// Runs `then` once the window (any QObject that is shown and hidden, a widget) has closed
/// (is hidden) or gone, whichever comes first, and only once: posted, so that it runs from
/// the event loop after the close has ended; never when `context` is gone by then. The
/// window is opened without waiting: this is the wait. A window that is not shown counts as
/// closed. UI thread.
KELVANE_SECURE_STORE_EXPORT void whenWindowClosed(QObject* window, QObject* context,
                                                  std::function<void()> then);

} // namespace Kelvane::Settings
