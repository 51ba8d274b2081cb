#pragma once

#include <core/compare/compare_export.h>

#include <QString>

#include <functional>

namespace Kelvane::Compare {

/// How the widget-free comparison framework tells the user of a refused input or rule: an
/// error box that the window layer installs. Without one (tools, tests) the message goes
/// to the problem hook. Any thread.
class KELVANE_CORE_COMPARE_EXPORT CompareMessages
{
public:
    /// Shows an error box; on the UI thread at once, from any other thread handed to it
    /// (the caller does not wait).
    using ErrorBox = std::function<void(const QString& title, const QString& message)>;

    static void setErrorBox(ErrorBox box);
    /// Shows the box on the UI thread: directly when called there, else posted to it.
    static void showErrorBox(const QString& title, const QString& message);
};

} // namespace Kelvane::Compare
