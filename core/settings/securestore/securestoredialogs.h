#pragma once

#include <core/settings/securestore/securestore_export.h>

class QObject;
class QString;

namespace Kelvane::Settings {

class SecureStore;

/// The windows of the secure store, which the store itself (free of widgets) opens through
/// this interface. The store's widget library installs them (SecureStore::setDialogs); a
/// test may install its own. Every operation runs on the UI thread.
class KELVANE_SECURE_STORE_EXPORT SecureStoreDialogs
{
public:
    virtual ~SecureStoreDialogs();

    /// Opens the request dialog for the name with the caller's prompt and returns its window
    /// at once (null when none could be opened); the store waits until the window closes
    /// (is hidden) or goes, and so does every other caller that asks for the same name
    /// meanwhile.
    virtual QObject* openRequestDialog(SecureStore& store, const QString& name,
                                       const QString& prompt)
        = 0;
    /// Runs the edit dialog of the name; returns when it has closed.
    virtual void editSecret(SecureStore& store, const QString& name) = 0;
    /// Runs the unlock dialog; returns when it has closed.
    virtual void promptUnlock(SecureStore& store) = 0;
    /// Opens the store manager in a window of its own and returns at once.
    virtual void openWindow(SecureStore& store) = 0;
};

} // namespace Kelvane::Settings
