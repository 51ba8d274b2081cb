#pragma once

#include <platform/platform_export.h>

#include <QString>

#include <stdexcept>

namespace Kelvane::Platform {

/// A value the platform does not accept, such as a malformed version text. Its message
/// quotes the value. Callers that also handle the core's illegal-argument failure catch
/// both as std::invalid_argument.
class KELVANE_PLATFORM_EXPORT InvalidArgument : public std::invalid_argument
{
public:
    explicit InvalidArgument(const QString& message);
    ~InvalidArgument() override;
};

/// A bundle that cannot do what was asked: its metadata is broken, it is not active, or it
/// has no class of the requested name or type.
class KELVANE_PLATFORM_EXPORT BundleFailure : public std::runtime_error
{
public:
    explicit BundleFailure(const QString& message);
    ~BundleFailure() override;
};

} // namespace Kelvane::Platform
