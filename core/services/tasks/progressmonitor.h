#pragma once

#include <core/services/services_export.h>

#include <QtGlobal>

class QString;

namespace Kelvane::Core {

/// The progress callback that long operations (the file resolver, the file systems)
/// receive: they report what they are doing and ask whether to go on.
class KELVANE_CORE_SERVICES_EXPORT ProgressMonitor
{
public:
    virtual ~ProgressMonitor();

    /// Notes a value of interest to the watcher; the core's monitors ignore it.
    virtual void note(const QString& value) = 0;
    /// Whether the operation should go on; the operation stops when this answers false.
    virtual bool shouldContinue() = 0;
    /// Reports the step in progress (a text, such as the item being resolved) and an
    /// amount; the core's monitors ignore both.
    virtual void progress(const QString& text, qint64 amount) = 0;
};

} // namespace Kelvane::Core
