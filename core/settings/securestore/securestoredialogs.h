#pragma once

#include <core/settings/securestore/securestore_export.h>

#include <memory>

class QObject;
class QString;

namespace Kelvane::Settings {

class SecureStore;

/// The windows of the secure store, which the store itself (free of widgets) opens through
/// this interface. The store's widget library installs them (SecureStore::setDialogs); a
/// test may install its own. Every operation runs on the UI thread and returns at once: the
/// store learns that a window has closed from the window itself (hidden or deleted).
class KELVANE_SECURE_STORE_EXPORT SecureStoreDialogs
{
public:
    virtual ~SecureStoreDialogs();

    /// Installs the windows for every store (null: none); replaces what was there. Any
    /// thread.
    static void install(std::shared_ptr<SecureStoreDialogs> dialogs);
    /// The installed windows; null when none are. Any thread.
    static std::shared_ptr<SecureStoreDialogs> installed();

    /// Opens the request dialog for the name with the caller's prompt and returns its window
    /// (null when none could be opened); the store answers every caller that asks for the
    /// same name meanwhile when the window closes.
    virtual QObject* openRequestDialog(SecureStore& store, const QString& name,
                                       const QString& prompt)
        = 0;
    /// Opens the edit dialog of the name.
    virtual void editSecret(SecureStore& store, const QString& name) = 0;
    /// Opens the unlock dialog and returns its window (null when none was opened).
    virtual QObject* openUnlockDialog(SecureStore& store) = 0;
    /// Shows in the open unlock dialog what waits for the store (a caller's prompt).
    virtual void addUnlockReason(QObject* unlockDialog, const QString& reason) = 0;
    /// Opens the store manager in a window of its own.
    virtual void openWindow(SecureStore& store) = 0;
};

} // namespace Kelvane::Settings
