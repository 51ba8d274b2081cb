#include "secretrequests.h"

#include "closewatch.h"
#include "securestore.h"
#include "securestoredialogs.h"

#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>

#include <QCoreApplication>

#include <atomic>
#include <future>
#include <utility>

namespace Kelvane::Settings {

namespace {

/// The answer a waiting worker reads: fulfilled once, by the dialog's callback, or with
/// none by the last copy that goes unfulfilled.
class SecretAnswer
{
public:
    SecretAnswer() = default;
    SecretAnswer(const SecretAnswer&) = delete;
    SecretAnswer& operator=(const SecretAnswer&) = delete;
    ~SecretAnswer() { fulfil(std::nullopt); }

    std::future<std::optional<QString>> future() { return m_promise.get_future(); }
    void fulfil(std::optional<QString> secret)
    {
        if (!m_fulfilled.test_and_set())
            m_promise.set_value(std::move(secret));
    }

private:
    std::promise<std::optional<QString>> m_promise;
    std::atomic_flag m_fulfilled = ATOMIC_FLAG_INIT;
};

/// The secret when the store can give it now, without asking.
std::optional<QString> secretNow(SecureStore& store, const QString& name)
{
    if (store.state() != StoreState::UNLOCKED || !store.contains(name))
        return std::nullopt;
    return store.getSecret(name);
}

} // namespace

std::optional<QString> waitForSecret(const std::function<void(SecretCallback)>& ask)
{
    auto answer = std::make_shared<SecretAnswer>();
    std::future<std::optional<QString>> future = answer->future();
    ask([answer](std::optional<QString> given) { answer->fulfil(std::move(given)); });
    answer.reset();
    return future.get();
}

SecretRequests::SecretRequests(SecureStore& store, DialogsSource dialogs)
    : m_store(store)
    , m_dialogs(std::move(dialogs))
    , m_context(std::make_unique<QObject>())
{
    if (const QCoreApplication* application = QCoreApplication::instance())
        m_context->moveToThread(application->thread());
}

SecretRequests::~SecretRequests()
{
    // Going first drops the watches, so no continuation runs on a store that is gone; the
    // callers still waiting are told that no secret came.
    m_context.reset();
    for (auto& [name, callbacks] : m_requests) {
        for (const SecretCallback& callback : callbacks)
            callback(std::nullopt);
    }
    for (const Waiting& waiting : m_afterUnlock)
        waiting.callback(std::nullopt);
}

void SecretRequests::request(const QString& name, const QString& prompt, SecretCallback callback)
{
    if (auto secret = secretNow(m_store, name)) {
        callback(std::move(secret));
        return;
    }
    if (m_unlockOpen && m_store.state() == StoreState::LOCKED) {
        // The password is being asked for already: one prompt, which now says what waits.
        m_afterUnlock.push_back({name, prompt, std::move(callback)});
        if (const auto dialogs = m_dialogs(); dialogs && m_unlockWindow)
            dialogs->addUnlockReason(m_unlockWindow.data(), prompt);
        return;
    }
    const auto asking = m_requests.find(name);
    if (asking != m_requests.end()) {
        asking->second.push_back(std::move(callback));
        return;
    }
    const auto dialogs = m_dialogs();
    QObject* window = nullptr;
    if (dialogs) {
        try {
            window = dialogs->openRequestDialog(m_store, name, prompt);
        } catch (const Core::CoreFailure&) {
            Core::ProblemHook::report(std::current_exception());
        }
    }
    if (!window) {
        callback(std::nullopt);
        return;
    }
    m_requests[name].push_back(std::move(callback));
    whenWindowClosed(window, m_context.get(), [this, name] { requestClosed(name); });
}

void SecretRequests::requestClosed(const QString& name)
{
    const auto found = m_requests.find(name);
    if (found == m_requests.end())
        return;
    const std::vector<SecretCallback> callbacks = std::move(found->second);
    m_requests.erase(found);
    const std::optional<QString> secret = secretNow(m_store, name);
    for (const SecretCallback& callback : callbacks)
        callback(secret);
}

void SecretRequests::promptUnlock()
{
    // A request dialog open now holds the password panel already.
    if (m_store.state() != StoreState::LOCKED || m_unlockOpen || !m_requests.empty())
        return;
    const auto dialogs = m_dialogs();
    if (!dialogs)
        return;
    QObject* window = dialogs->openUnlockDialog(m_store);
    if (!window)
        return;
    m_unlockWindow = window;
    m_unlockOpen = true;
    whenWindowClosed(window, m_context.get(), [this] { unlockClosed(); });
}

void SecretRequests::unlockClosed()
{
    m_unlockOpen = false;
    m_unlockWindow.clear();
    std::vector<Waiting> waiting = std::move(m_afterUnlock);
    m_afterUnlock.clear();
    for (Waiting& each : waiting) {
        // Unlocked: the secret is there, or its own dialog asks for the missing secret.
        // Left locked: the user declined the password, and is not asked again.
        if (m_store.state() == StoreState::UNLOCKED)
            request(each.name, each.prompt, std::move(each.callback));
        else
            each.callback(std::nullopt);
    }
}

} // namespace Kelvane::Settings
