/*
 * Keeps named secrets encrypted under a password and moves between having no password, being
 * locked and being unlocked. The members under the mutex change first and the state machine is
 * started or moved afterwards, because entering a state checks them against it. Changes to
 * passwords and secrets take a snapshot, save the file and put the snapshot back when saving
 * fails. Listeners and the closing of shells run after the mutex is released. Secrets that cannot
 * be given at once are asked for through dialogs on the UI thread, while other threads may wait
 * for the answer.
 */
#include "securestore.h"

#include "openshells.h"
#include "passwordverifier.h"
#include "securestorecipher.h"
#include "securestoredialogs.h"
#include "storefileformat.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/services/tasks/unattended.h>
#include <core/services/text/datafile.h>
#include <core/services/text/parseproblem.h>

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <exception>
#include <utility>

namespace Kelvane::Settings {

namespace {

const QLatin1String s_wrongPassword("The password is wrong.");
const QLatin1String s_noSecretLeadIn("No secret was obtained for '");
const QLatin1String s_notAskedLeadIn("The secret of '");
const QLatin1String s_notAskedEnd("' is needed: it is asked for once the item is opened (Enter, "
                                  "the file menu or Browse).");
const QLatin1String s_waitOnUiThread("A secret cannot be waited for on the UI thread: ask with "
                                     "requestSecret.");
const QLatin1String s_copyRefused("The secure store cannot be copied.");
const QLatin1String s_noVerifier("The secure store has no password to check against.");
const QLatin1String s_modeFailedLeadIn("Cannot make the secure store private to its owner: '");
const QLatin1String
    s_savedReadOnly("The secure store is damaged and is not written until a new password is set.");

// Hands the hook an exception object without throwing it, so the caller carries on and returns its
// own result.
void report(const QString& message)
{
    Core::ProblemHook::report(std::make_exception_ptr(Core::CoreFailure(message)));
}

} // namespace

const QString SecureStore::FILE_NAME = QStringLiteral("securestore.dat");
// Names in existing stores start with this text, the final dot included, so changing it would hide
// their secrets from keysWithPrefix.
const QString SecureStore::S3_SECRET_PREFIX = QStringLiteral("s3.secretAccessKey.");

bool SecureStore::isValidPassword(const QString& password)
{
    return PasswordVerifier::isValidText(password, MAX_PASSWORD_BYTES);
}

// The dialogs are looked up on each request, so they may be installed after the store is built. A
// missing file is written at once as a store without a password; an unreadable one leaves a
// damaged, empty store instead of a failed constructor.
SecureStore::SecureStore(const QString& path)
    : m_listeners(std::make_shared<Internal::KeyListeners>())
    , m_shells(std::make_unique<OpenShells>())
    , m_requests(
          std::make_unique<SecretRequests>(*this, [] { return SecureStoreDialogs::installed(); }))
{
    // The hooks have to be in place before the first start of the machine, so that the first state
    // is checked too.
    wireMachine();
    bindFile(path);
    if (!Core::DataFile::exists(path)) {
        m_machine.start(StoreState::NO_PASSWORD);
        save();
        return;
    }
    try {
        loadSettingsStrictly();
    } catch (const Core::ParseProblem& problem) {
        readDamaged(Core::failureMessage(problem));
    } catch (const Core::IllegalArgument& problem) {
        readDamaged(Core::failureMessage(problem)); // a folder at the path
    }
}

SecureStore::~SecureStore() = default;

void SecureStore::setDialogs(std::shared_ptr<SecureStoreDialogs> dialogs)
{
    SecureStoreDialogs::install(std::move(dialogs));
}

// Only setting a password leads out of NO_PASSWORD, and it uses start instead of a transition, as
// do reading and restoring; unlock and lock take the transitions allowed here.
void SecureStore::wireMachine()
{
    m_machine.allow(StoreState::NO_PASSWORD, StoreState::LOCKED);
    m_machine.allowBothWays(StoreState::LOCKED, StoreState::UNLOCKED);
    for (const StoreState state : Core::enumValues<StoreState>()) {
        m_machine.onEnter(state, [this, state] {
            checkInvariant(state);
            // Only noted here, because the hook runs while the mutex is held; closeShellsIfAsked
            // does the closing later.
            if (state != StoreState::UNLOCKED)
                m_closeShells = true;
        });
    }
}

// Passes on which of the password, salt, verifier and entries are present, in that order. Whoever
// changes the state must set these members first.
void SecureStore::checkInvariant(StoreState state) const
{
    checkStoreInvariant(
        state,
        {!m_password.isEmpty(), !m_salt.isEmpty(), !m_verifier.isEmpty(), !m_entries.empty()});
}

void SecureStore::read(Core::StructuredReader& reader)
{
    // Everything is read before anything changes: a file that fails part-way leaves the
    // store as it was.
    StoreFileContents contents = StoreFileFormat::read(reader);
    {
        const std::lock_guard lock(m_mutex);
        // Freshly read contents are never unlocked: the password goes, even if it was right for
        // the old contents, and the user has to unlock again.
        m_password.clear();
        m_salt = std::move(contents.salt);
        m_verifier = std::move(contents.verifier);
        m_entries = std::move(contents.entries);
        m_damaged = false;
        m_machine.start(contents.hasPassword ? StoreState::LOCKED : StoreState::NO_PASSWORD);
    }
    closeShellsIfAsked();
}

void SecureStore::write(Core::StructuredWriter& writer)
{
    StoreFileContents contents;
    {
        const std::lock_guard lock(m_mutex);
        // A store without a password writes no salt, verifier or entries. The copies are taken
        // under the mutex, so the file shows one consistent moment, and the formatting runs on
        // them after this block.
        contents.hasPassword = m_machine.currentState() != StoreState::NO_PASSWORD;
        if (contents.hasPassword) {
            contents.salt = m_salt;
            contents.verifier = m_verifier;
            contents.entries = m_entries;
        }
    }
    StoreFileFormat::write(writer, contents);
}

void SecureStore::readDamaged(const QString& problem)
{
    const StoreFileFormat::KeptAside kept = StoreFileFormat::keepDamaged(file(), problem);
    // The copy is kept: the next write (a reset) may replace the file without keeping it
    // aside a second time. Not kept: a reset keeps trying to set it aside first.
    if (kept.kept)
        bindFile(file());
    {
        const std::lock_guard lock(m_mutex);
        m_password.clear();
        m_salt.clear();
        m_verifier.clear();
        m_entries.clear();
        // From now on save refuses to write, until setPassword or a successful read clears the
        // flag.
        m_damaged = true;
        m_machine.start(StoreState::NO_PASSWORD);
    }
    report(kept.message);
    closeShellsIfAsked();
}

std::unique_ptr<Core::SettingsInterface> SecureStore::copy() const
{
    throw Core::IllegalArgument(s_copyRefused);
}

KeyListenerHandle SecureStore::addKeyListener(const QString& name, std::function<void()> callback)
{
    const quint64 id = m_listeners->add(name, std::move(callback));
    return KeyListenerHandle(m_listeners, id);
}

// Call with the mutex held. The copy includes the clear password, which SecretBytes wipes when the
// snapshot is dropped.
SecureStore::Snapshot SecureStore::snapshot() const
{
    return Snapshot {
        *m_machine.currentState(), m_password, m_salt, m_verifier, m_entries, m_damaged};
}

// Call with the mutex held. The members come back before the machine starts, since entering the
// old state checks them.
void SecureStore::restore(Snapshot&& old)
{
    m_password = std::move(old.password);
    m_salt = std::move(old.salt);
    m_verifier = std::move(old.verifier);
    m_entries = std::move(old.entries);
    m_damaged = old.damaged;
    // Back to where it was: no dialog closes for a change that did not happen.
    const bool closeShells = m_closeShells;
    // Starting in any state but UNLOCKED sets m_closeShells, so the value from before is put back
    // afterwards.
    m_machine.start(old.state);
    m_closeShells = closeShells;
}

bool SecureStore::saveOrRestore(Snapshot&& old)
{
    if (save())
        return true;
    restore(std::move(old));
    return false;
}

bool SecureStore::save()
{
    // Callers such as putSecret already hold the mutex here, so it has to be recursive.
    const std::lock_guard lock(m_mutex);
    // The store in memory is empty after damage, and writing it would replace the damaged file
    // with nothing.
    if (m_damaged) {
        report(s_savedReadOnly);
        return false;
    }
    if (!storeSettings())
        return false; // reported; the old file stays
    // A file that was already there keeps its mode through the atomic write: make it the
    // owner's alone.
    if (!QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        report(s_modeFailedLeadIn + file() + QLatin1Char('\''));
        return false;
    }
    return true;
}

bool SecureStore::changePassword(const QString& newPassword)
{
    PasswordVerifier::checkText(newPassword, MAX_PASSWORD_BYTES);
    QStringList names;
    {
        const std::lock_guard lock(m_mutex);
        // The entries can be encrypted again only while the old password is in memory.
        m_machine.requireState(StoreState::UNLOCKED);
        Snapshot old = snapshot();
        try {
            SecretBytes password = SecretBytes::fromText(newPassword);
            QByteArray salt = SecureStoreCipher::randomBytes(SecureStoreCipher::SALT_LENGTH);
            QString verifier = PasswordVerifier::make(password);
            // Everything that can throw a CoreFailure comes before the members are replaced, so
            // the catch below can return without restoring. The old key needs the old password and
            // salt, which are therefore replaced last.
            m_entries = SecretEntry::reencrypt(m_entries,
                                               SecureStoreCipher::deriveKey(m_password, m_salt),
                                               SecureStoreCipher::deriveKey(password, salt));
            m_password = std::move(password);
            m_salt = std::move(salt);
            m_verifier = std::move(verifier);
        } catch (const Core::CoreFailure&) {
            Core::ProblemHook::report(std::current_exception());
            return false;
        }
        m_machine.start(StoreState::UNLOCKED);
        if (!saveOrRestore(std::move(old)))
            return false;
        // The names are collected under the mutex and announced after it, so a slow listener does
        // not block other threads.
        for (const auto& entry : m_entries)
            names.append(entry.first);
    }
    for (const QString& name : names)
        runCallbacks(name);
    return true;
}

// Works in any state and asks for no old password. Existing entries are dropped, as they are
// encrypted under a key that the new password does not give; changePassword is the way to keep
// them.
bool SecureStore::setPassword(const QString& password)
{
    PasswordVerifier::checkText(password, MAX_PASSWORD_BYTES);
    {
        const std::lock_guard lock(m_mutex);
        Snapshot old = snapshot();
        try {
            SecretBytes bytes = SecretBytes::fromText(password);
            QByteArray salt = SecureStoreCipher::randomBytes(SecureStoreCipher::SALT_LENGTH);
            QString verifier = PasswordVerifier::make(bytes);
            m_entries.clear();
            m_password = std::move(bytes);
            m_salt = std::move(salt);
            m_verifier = std::move(verifier);
            // Cleared before saving, because save refuses a damaged store. If the write fails,
            // restore sets it again from the snapshot.
            m_damaged = false;
        } catch (const Core::CoreFailure&) {
            Core::ProblemHook::report(std::current_exception());
            return false;
        }
        // A transition from NO_PASSWORD to UNLOCKED is not allowed in wireMachine, so the machine
        // is started afresh.
        m_machine.start(StoreState::UNLOCKED);
        if (!saveOrRestore(std::move(old)))
            return false;
    }
    return true;
}

void SecureStore::editSecret(const QString& name)
{
    const auto dialogs = SecureStoreDialogs::installed();
    if (!dialogs)
        return;
    onUiThreadLater([this, dialogs, name] { dialogs->editSecret(*this, name); });
}

QStringList SecureStore::keys() const
{
    const std::lock_guard lock(m_mutex);
    QStringList names;
    names.reserve(qsizetype(m_entries.size()));
    for (const auto& entry : m_entries)
        names.append(entry.first);
    return names;
}

QStringList SecureStore::keysWithPrefix(const QString& prefix) const
{
    const std::lock_guard lock(m_mutex);
    QStringList rests;
    // The map is sorted, so names with the prefix stand together from lower_bound on. With the
    // prefix "s3.secretAccessKey." the name "s3.secretAccessKey.main" gives "main"; a name equal
    // to the prefix gives an empty text, and an empty prefix gives every name.
    for (auto entry = m_entries.lower_bound(prefix);
         entry != m_entries.end() && entry->first.startsWith(prefix); ++entry)
        rests.append(entry->first.mid(prefix.size()));
    return rests;
}

// A store that is not unlocked is the caller's error and fails the state check; a missing name is
// an ordinary outcome and gives none.
std::optional<QString> SecureStore::getSecret(const QString& name)
{
    {
        const std::lock_guard lock(m_mutex);
        m_machine.requireState(StoreState::UNLOCKED);
    }
    return decryptLocked(name);
}

// Takes the mutex itself. None means that the name is missing, that the store is not unlocked, or
// that decryption failed, which is also reported.
std::optional<QString> SecureStore::decryptLocked(const QString& name)
{
    std::optional<SecretEntry> entry;
    SecretBytes password;
    QByteArray salt;
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_entries.find(name);
        // The state is tested again because another thread may have locked the store since the
        // caller looked.
        if (found == m_entries.end() || m_machine.currentState() != StoreState::UNLOCKED)
            return std::nullopt;
        entry = found->second;
        password = m_password;
        salt = m_salt;
    }
    // Derived outside the lock: another thread's question does not wait for this one.
    try {
        return entry->decrypt(SecureStoreCipher::deriveKey(password, salt));
    } catch (const Core::CoreFailure&) {
        Core::ProblemHook::report(std::current_exception());
        return std::nullopt;
    }
}

StoreState SecureStore::state() const
{
    const std::lock_guard lock(m_mutex);
    return *m_machine.currentState();
}

bool SecureStore::contains(const QString& name) const
{
    const std::lock_guard lock(m_mutex);
    return m_entries.count(name) != 0;
}

bool SecureStore::isDamaged() const
{
    const std::lock_guard lock(m_mutex);
    return m_damaged;
}

void SecureStore::registerShell(QObject* shell)
{
    if (!shell)
        throw Core::Checks::badNullArgument();
    m_shells->add(shell);
}

void SecureStore::unlock(const QString& password)
{
    const std::lock_guard lock(m_mutex);
    m_machine.requireState(StoreState::LOCKED);
    // A text that could never have been set is answered like any other wrong password, before the
    // hash is computed.
    if (!isValidPassword(password))
        throw Core::CoreFailure(s_wrongPassword);
    SecretBytes bytes = SecretBytes::fromText(password);
    if (!PasswordVerifier::matches(bytes, m_verifier))
        throw Core::CoreFailure(s_wrongPassword);
    // The password is stored before the transition, whose entry check looks at it. A wrong
    // password has thrown by now and left the store locked.
    m_password = std::move(bytes);
    m_machine.transitionTo(StoreState::UNLOCKED);
}

void SecureStore::promptUnlock()
{
    m_requests->promptUnlock();
}

void SecureStore::lock()
{
    {
        const std::lock_guard lock(m_mutex);
        m_machine.requireState(StoreState::UNLOCKED);
        // Cleared before the transition, for the same check. Salt, verifier and entries stay, so
        // the store can be unlocked again without reading the file.
        m_password.clear();
        m_machine.transitionTo(StoreState::LOCKED);
    }
    closeShellsIfAsked();
}

void SecureStore::openWindow()
{
    if (const auto dialogs = SecureStoreDialogs::installed())
        dialogs->openWindow(*this);
}

// Does not depend on the state and changes nothing: a locked store can be asked too. The verifier
// is copied so that the slow hash runs without the mutex.
bool SecureStore::checkPassword(const QString& password) const
{
    QString verifier;
    {
        const std::lock_guard lock(m_mutex);
        verifier = m_verifier;
    }
    if (verifier.isEmpty())
        throw Core::CoreFailure(s_noVerifier);
    return PasswordVerifier::matches(SecretBytes::fromText(password), verifier);
}

bool SecureStore::putSecret(const QString& name, const QString& value)
{
    {
        const std::lock_guard lock(m_mutex);
        m_machine.requireState(StoreState::UNLOCKED);
        Snapshot old = snapshot();
        try {
            // The entry is complete before the map is touched, so a cipher failure leaves the old
            // secret of that name in place.
            SecretEntry entry(name, value, SecureStoreCipher::deriveKey(m_password, m_salt));
            m_entries.insert_or_assign(name, std::move(entry));
        } catch (const Core::CoreFailure&) {
            Core::ProblemHook::report(std::current_exception());
            return false;
        }
        if (!saveOrRestore(std::move(old)))
            return false;
    }
    runCallbacks(name);
    return true;
}

bool SecureStore::remove(const QString& name)
{
    {
        const std::lock_guard lock(m_mutex);
        // Deleting needs no key, so the state is not checked. A name that is not there causes no
        // write, yet its listeners run and the result is true.
        if (m_entries.count(name) != 0) {
            Snapshot old = snapshot();
            m_entries.erase(name);
            if (!saveOrRestore(std::move(old)))
                return false;
        }
    }
    runCallbacks(name);
    return true;
}

void SecureStore::runCallbacks(const QString& name)
{
    m_listeners->run(name);
}

// Call after releasing the mutex: on the UI thread the shells are closed during this call. The
// flag is taken and reset in one step, so one request closes them once.
void SecureStore::closeShellsIfAsked()
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_closeShells)
            return;
        m_closeShells = false;
    }
    onUiThreadLater([this] { m_shells->closeAll(); });
}

// Gives the secret or throws, and never returns without one. A secret that is present but does not
// decrypt fails here without a question to the user.
QString SecureStore::getSecretOrAsk(const QString& name, const QString& prompt)
{
    std::optional<QString> secret;
    if (state() == StoreState::UNLOCKED && contains(name)) {
        secret = decryptLocked(name);
    } else {
        // Work the user did not ask for (a look-up while a path is typed) never opens a
        // window that would take the keyboard from the user; the question comes when the
        // user acts on the item.
        if (Core::UnattendedWork::isActive())
            throw Core::CoreFailure(s_notAskedLeadIn + name + s_notAskedEnd);
        // The UI thread answers: waiting there would wait forever.
        if (QCoreApplication::instance() && onUiThread())
            throw Core::UncheckedFailure(s_waitOnUiThread);
        // Blocks this thread until the dialog answers. If the posted request is dropped, its
        // callback goes with it and the wait ends with none.
        secret = waitForSecret(
            [&](SecretCallback answer) { requestSecret(name, prompt, std::move(answer)); });
    }
    if (!secret)
        throw Core::CoreFailure(s_noSecretLeadIn + name + QLatin1Char('\''));
    return *std::move(secret);
}

void SecureStore::requestSecret(const QString& name, const QString& prompt, SecretCallback callback)
{
    // The callback runs on the UI thread, and before this returns when the caller is already there
    // and the store can answer at once.
    onUiThreadLater([this, name, prompt, callback = std::move(callback)]() mutable {
        m_requests->request(name, prompt, std::move(callback));
    });
}

// Without an application every thread counts as the UI thread, as there is no event loop to post
// to.
bool SecureStore::onUiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

void SecureStore::onUiThreadLater(std::function<void()> task)
{
    // On the UI thread the task runs at once, before this returns, so callers must not hold the
    // mutex or count on a delay.
    if (onUiThread()) {
        task();
        return;
    }
    // Posted to an object of the store: when the store goes first the task is dropped.
    QMetaObject::invokeMethod(m_requests->context(), std::move(task), Qt::QueuedConnection);
}

} // namespace Kelvane::Settings
