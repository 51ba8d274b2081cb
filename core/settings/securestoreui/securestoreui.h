#pragma once

#include <core/settings/securestoreui/securestoreui_export.h>

#include <core/settings/securestore/securestoredialogs.h>

class QWidget;

namespace Kelvane::Settings {

/// The windows of the secure store: the request, edit and unlock dialogs and the manager
/// window, opened on the UI thread under the active window.
class KELVANE_SECURE_STORE_UI_EXPORT SecureStoreWindows : public SecureStoreDialogs
{
public:
    /// The object name of the manager window (openWindow).
    static const QString WINDOW_NAME;

    ~SecureStoreWindows() override;

    QObject* openRequestDialog(SecureStore& store, const QString& name,
                               const QString& prompt) override;
    void editSecret(SecureStore& store, const QString& name) override;
    QObject* openUnlockDialog(SecureStore& store) override;
    void addUnlockReason(QObject* unlockDialog, const QString& reason) override;
    void openWindow(SecureStore& store) override;

    /// The manager window made and shown by openWindow: a top-level window of 450 x 450
    /// holding one SecureStorePanel; it writes the store when it closes. UI thread.
    static QWidget* makeWindow(SecureStore& store);
};

/// Installs the store's windows (SecureStore::setDialogs) and its editors for preference
/// pages (SettingsEditors), once at start, on the UI thread. After it, Ctrl+K and the tray
/// entry call SecureStore::openWindow, the start-up calls promptUnlock, and the secure
/// store's preference page calls SettingsEditors::createEditorsOf(store, page, {}).
KELVANE_SECURE_STORE_UI_EXPORT void installSecureStoreUi();

} // namespace Kelvane::Settings
