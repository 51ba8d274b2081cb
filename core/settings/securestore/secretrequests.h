#pragma once

#include <core/settings/securestore/securestore_export.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Kelvane::Settings {

class SecureStore;
class SecureStoreDialogs;

/// Receives a secret asked for, or none when none was obtained (cancelled, closed, no
/// dialogs installed). Runs on the UI thread.
using SecretCallback = std::function<void(std::optional<QString>)>;

/// Asks through `ask` (which hands the answer's callback on, typically to
/// SecureStore::requestSecret) and waits on this thread until the callback runs; none when
/// the callback is dropped without running (the store or the application went first), so
/// that the thread never waits for nothing. No event loop runs while it waits: never call it
/// on the UI thread, which answers.
KELVANE_SECURE_STORE_EXPORT std::optional<QString>
waitForSecret(const std::function<void(SecretCallback)>& ask);

/// The store's hand-off to its dialogs: opens the request and unlock dialogs without
/// waiting and answers the callers when they close. One dialog at a time asks for a name,
/// and while the unlock dialog is open every caller waits for it (and is named in it)
/// instead of opening a second password prompt. UI thread only; nothing here waits.
class KELVANE_SECURE_STORE_EXPORT SecretRequests
{
public:
    using DialogsSource = std::function<std::shared_ptr<SecureStoreDialogs>()>;

    SecretRequests(SecureStore& store, DialogsSource dialogs);
    ~SecretRequests();
    SecretRequests(const SecretRequests&) = delete;
    SecretRequests& operator=(const SecretRequests&) = delete;

    /// Answers at once when the store can give the secret now; otherwise asks the user and
    /// answers when the dialog closes.
    void request(const QString& name, const QString& prompt, SecretCallback callback);
    /// Opens the unlock dialog when the store is locked and no dialog asks for its password
    /// yet.
    void promptUnlock();
    /// The object that lives on the UI thread as long as this: work posted to it from other
    /// threads is dropped when the store goes.
    QObject* context() const { return m_context.get(); }

private:
    struct Waiting
    {
        QString name;
        QString prompt;
        SecretCallback callback;
    };

    void requestClosed(const QString& name);
    void unlockClosed();

    SecureStore& m_store;
    DialogsSource m_dialogs;
    std::unique_ptr<QObject> m_context;
    std::map<QString, std::vector<SecretCallback>> m_requests;
    QPointer<QObject> m_unlockWindow;
    bool m_unlockOpen = false;
    std::vector<Waiting> m_afterUnlock;
};

} // namespace Kelvane::Settings
