#pragma once

#include <platform/platform_export.h>

namespace Kelvane::Platform {

/// The root of every class that a bundle contributes by name. A bundle registers a factory
/// for each such class with its activator (BundleActivator::registerClass); callers create
/// instances through Bundle::createInstance or BundleContext::createExecutableExtension
/// and ask for the base type they use.
class KELVANE_PLATFORM_EXPORT ExecutableExtension
{
public:
    virtual ~ExecutableExtension();

protected:
    ExecutableExtension() = default;
    ExecutableExtension(const ExecutableExtension&) = default;
    ExecutableExtension& operator=(const ExecutableExtension&) = default;
};

} // namespace Kelvane::Platform
