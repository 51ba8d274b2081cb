#pragma once

#include "keylisteners.h"
#include "secretbytes.h"
#include "secretentry.h"
#include "secretrequests.h"
#include "storestate.h"

#include <core/services/util/statemachine.h>
#include <core/settings/securestore/securestore_export.h>
#include <core/settings/settings/storedsettings.h>

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QObject;

namespace Kelvane::Settings {

class SecureStoreDialogs;

class OpenShells;

/// The user's secrets, each encrypted (SecureStoreCipher) under a key of a password that
/// only the user knows, in one file of the core bundle's folder. The file holds a bcrypt
/// hash of the password (the verifier), never the password. The store is without a
/// password, locked (the password not in memory) or unlocked; a store read from its file
/// is locked, so the password is asked for in every run.
///
/// Every change that succeeds (putSecret, remove, setPassword, changePassword) is saved at
/// once through an atomic write, mode 0600; when the save fails, it is reported, the old
/// file stays and the change is undone, so that the store always shows what its file
/// holds. Callers never need storeSettings. A file that does not read is damage: it is
/// reported once, kept as "<file>.damaged-<time>", and the store goes on empty, without a
/// password and read-only (isDamaged) until the user sets a new password.
///
/// The password is kept as UTF-8 bytes and wiped (OPENSSL_cleanse) when the store locks or
/// goes; each operation derives its key once and wipes it afterwards. No message of the
/// store quotes a secret or the password.
///
/// Threads: getSecretOrAsk (workers only), requestSecret, getSecret, contains, keys, state
/// and addKeyListener may be called from any thread; the rest on the UI thread. The store's
/// data is guarded by one lock of its own, never held while a callback runs. Dialogs are
/// opened through the installed SecureStoreDialogs on the UI thread, never waited for
/// there: the store hears of their close (SecretRequests), and a worker that must have the
/// secret waits on its own thread for the answer.
class KELVANE_SECURE_STORE_EXPORT SecureStore : public StoredSettings
{
public:
    /// The store file's name in the core bundle's folder.
    static const QString FILE_NAME;
    /// The name of the secret access key of an S3 account is this prefix followed by the
    /// account's access key id. Shared by the S3 file system and its account page.
    static const QString S3_SECRET_PREFIX;
    /// The longest password in UTF-8 bytes: bcrypt reads no further, so a longer one would
    /// let a wrong password that shares its first 72 bytes unlock the store.
    static constexpr int MAX_PASSWORD_BYTES = 72;

    /// Whether the text can be the store's password: not empty, no U+0000, at most
    /// MAX_PASSWORD_BYTES bytes of UTF-8.
    static bool isValidPassword(const QString& password);

    /// Binds the file and reads it (strictly: a damaged file makes a damaged store, see
    /// above), or, when nothing is at the path, writes a new store without a password.
    explicit SecureStore(const QString& path);
    ~SecureStore() override;
    SecureStore(const SecureStore&) = delete;
    SecureStore& operator=(const SecureStore&) = delete;

    /// The application-wide store, which the program makes once at start; null before that,
    /// after the run and in programs without one. Any thread.
    static std::shared_ptr<SecureStore> instance();
    /// Makes the store the application-wide one (null: none). Any thread.
    static void setInstance(std::shared_ptr<SecureStore> store);

    /// Installs the store's windows for every store; replaces what was there.
    static void setDialogs(std::shared_ptr<SecureStoreDialogs> dialogs);

    void read(Core::StructuredReader& reader) override;
    void write(Core::StructuredWriter& writer) override;
    /// Refused: an IllegalArgument. A second store of the same file would overwrite it.
    std::unique_ptr<Core::SettingsInterface> copy() const override;

    /// Registers a callback, run (on the thread of the change) each time the secret of the
    /// name is stored or removed, until the handle goes. Any thread.
    [[nodiscard]] KeyListenerHandle addKeyListener(const QString& name,
                                                   std::function<void()> callback);
    /// Encrypts every secret under a new password, salt and verifier and saves. Requires
    /// UNLOCKED. All or nothing: when any secret does not decrypt, or the save fails, the
    /// failure is reported and nothing changes (false). Runs each name's callbacks after.
    bool changePassword(const QString& newPassword);
    /// Sets a new password on a store in any state; every stored secret is discarded (the
    /// names' callbacks do not run) and the store is unlocked and saved. The one way out of
    /// the damaged state. A password that is not valid (isValidPassword) is an
    /// IllegalArgument.
    /// A failed save is reported and changes nothing (false).
    bool setPassword(const QString& password);
    /// Opens the edit dialog of the name on the UI thread and returns at once.
    void editSecret(const QString& name);
    /// The stored names in name order.
    QStringList keys() const;
    /// For every stored name that begins with the prefix, in order, the rest of the name.
    QStringList keysWithPrefix(const QString& prefix) const;
    /// The secret of the name. Requires UNLOCKED. None when it is not stored; none, with
    /// the failure reported, when it does not decrypt.
    std::optional<QString> getSecret(const QString& name);
    StoreState state() const;
    /// Whether a secret of the name is stored, in any state.
    bool contains(const QString& name) const;
    /// Whether the file did not read and the store is read-only until setPassword.
    bool isDamaged() const;
    /// Registers a dialog window (any QObject whose close() slot closes it) to be closed
    /// when the store locks or is read again; it is forgotten when it closes or goes.
    void registerShell(QObject* shell);
    /// Keeps the password when it matches the verifier. Requires LOCKED. A wrong password
    /// is a CoreFailure with a fixed message; the store stays locked.
    void unlock(const QString& password);
    /// When the store is LOCKED, opens the unlock dialog and returns at once; nothing when
    /// a dialog asks for the password already. UI thread.
    void promptUnlock();
    /// Drops the password and closes every registered dialog. Requires UNLOCKED.
    void lock();
    /// Opens the store manager in a window of its own and returns at once. UI thread.
    void openWindow();
    /// Whether the password's bcrypt hash under the verifier is the verifier. Throws
    /// CoreFailure when there is no verifier.
    bool checkPassword(const QString& password) const;
    /// Encrypts and stores the secret under the name (replacing one of that name), saves,
    /// and runs the name's callbacks. Requires UNLOCKED. A failure (of the cipher or the
    /// save) is reported and stores nothing (false); no callback runs then.
    bool putSecret(const QString& name, const QString& value);
    /// Removes the name's secret, saves and runs the name's callbacks, also when nothing
    /// was stored. Any state. False (reported, nothing removed) when the save failed.
    bool remove(const QString& name);
    /// The secret of the name; when the store cannot give it now (no password, locked, or
    /// the name missing), asks the user (requestSecret) and waits on this thread, which must
    /// not be the UI thread (an UncheckedFailure there), until the answer comes. Throws
    /// CoreFailure when no secret is obtained.
    QString getSecretOrAsk(const QString& name, const QString& prompt);
    /// Answers the callback, on the UI thread, with the secret of the name: at once when the
    /// store can give it now, otherwise once the user has answered the request dialog (the
    /// prompt at its top says why), with none when no secret was obtained. Never waits; any
    /// thread (from another thread the request is posted to the UI thread).
    void requestSecret(const QString& name, const QString& prompt, SecretCallback callback);
    /// Writes the file now, unless the store is damaged (refused, false). The store saves
    /// every change itself; this is for the manager window's close.
    bool save();

private:
    struct Snapshot
    {
        StoreState state;
        SecretBytes password;
        QByteArray salt;
        QString verifier;
        std::map<QString, SecretEntry> entries;
        bool damaged;
    };

    void wireMachine();
    void checkInvariant(StoreState state) const;
    void readDamaged(const QString& problem);
    Snapshot snapshot() const;
    void restore(Snapshot&& old);
    /// Saves, undoing the change back to `old` when the save fails.
    bool saveOrRestore(Snapshot&& old);
    void runCallbacks(const QString& name);
    void closeShellsIfAsked();
    std::optional<QString> decryptLocked(const QString& name);
    static bool onUiThread();
    /// Runs the task at once on the UI thread, else posts it there (dropped when the store
    /// goes first).
    void onUiThreadLater(std::function<void()> task);

    mutable std::recursive_mutex m_mutex;
    SecretBytes m_password; // guarded by m_mutex
    QByteArray m_salt; // guarded by m_mutex
    QString m_verifier; // guarded by m_mutex
    std::map<QString, SecretEntry> m_entries; // guarded by m_mutex
    Core::StateMachine<StoreState> m_machine; // guarded by m_mutex
    bool m_damaged = false; // guarded by m_mutex
    bool m_closeShells = false; // guarded by m_mutex
    std::shared_ptr<Internal::KeyListeners> m_listeners;
    std::unique_ptr<OpenShells> m_shells;
    std::unique_ptr<SecretRequests> m_requests; // UI thread only
};

} // namespace Kelvane::Settings
