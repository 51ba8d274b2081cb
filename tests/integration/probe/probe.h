#pragma once

#include <tests/integration/probe/probe_export.h>

#include <platform/executableextension.h>

#include <QString>
#include <QStringList>

namespace Kelvane::Platform {
class BundleContext;
} // namespace Kelvane::Platform

namespace Kelvane::Testing {

/// What the fixture bundles did, in order, shared between them and the tests: every copy of
/// a fixture module links this one library. Safe from any thread.
class KELVANE_TEST_PROBE_EXPORT Probe
{
public:
    Probe() = delete;

    static void record(const QString& event);
    /// Records "<what> <bundle> core=<state of the core bundle>".
    static void recordLifecycle(const QString& what, const Platform::BundleContext& context);
    static QStringList events();
    static void clear();
    /// Blocks until the event has been recorded.
    static void waitFor(const QString& event);
};

/// A class that the fixture bundles contribute by name.
class KELVANE_TEST_PROBE_EXPORT Greeter : public Platform::ExecutableExtension
{
public:
    ~Greeter() override;
    virtual QString greeting() const = 0;
};

} // namespace Kelvane::Testing
