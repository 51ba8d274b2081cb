#pragma once

#include <core/settings/securestore/securestore_export.h>

#include <QPointer>

#include <memory>
#include <mutex>
#include <vector>

class QObject;

namespace Kelvane::Settings {

namespace Internal {
class ShellWatcher;
} // namespace Internal

/// The dialog windows that show or edit secrets, which the store closes when it locks or
/// is read again. A window is forgotten when it closes (is hidden) or goes. add may be called
/// from any thread; closeAll on the UI thread.
class KELVANE_SECURE_STORE_EXPORT OpenShells
{
public:
    OpenShells();
    ~OpenShells();
    OpenShells(const OpenShells&) = delete;
    OpenShells& operator=(const OpenShells&) = delete;

    /// Registers a window: any QObject whose close() slot closes it.
    void add(QObject* shell);
    /// Closes every registered window.
    void closeAll();

private:
    void forget(QObject* shell);

    std::mutex m_mutex;
    std::vector<QPointer<QObject>> m_shells; // guarded by m_mutex
    std::unique_ptr<Internal::ShellWatcher> m_watcher;
};

} // namespace Kelvane::Settings
