#include "securestore.h"

#include "securestorecipher.h"
#include "securestoredialogs.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/services/text/datafile.h>
#include <core/services/text/parseproblem.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>

#include <openssl/crypto.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QRegularExpression>
#include <QThread>

#include <crypt.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <utility>

namespace Kelvane::Settings {

namespace Internal {

/// The callbacks of addKeyListener by name. Callbacks run under the lock, so that removing
/// one waits for a run of it to end; the lock is recursive, so that a callback may add or
/// remove callbacks on its own thread.
class KeyListeners
{
public:
    quint64 add(const QString& name, std::function<void()> callback)
    {
        const std::lock_guard lock(m_mutex);
        auto& list = m_byName[name];
        if (list.empty())
            list.reserve(10);
        list.push_back({++m_lastId, std::move(callback)});
        return m_lastId;
    }

    void remove(quint64 id)
    {
        const std::lock_guard lock(m_mutex);
        for (auto& [name, list] : m_byName) {
            const auto found = std::find_if(list.begin(), list.end(),
                                            [id](const Entry& entry) { return entry.id == id; });
            if (found != list.end()) {
                list.erase(found);
                return;
            }
        }
    }

    void run(const QString& name)
    {
        const std::lock_guard lock(m_mutex);
        const auto list = m_byName.find(name);
        if (list == m_byName.end())
            return;
        // A callback may register or remove callbacks: run those registered now, in order,
        // that are still registered when their turn comes.
        const std::vector<Entry> now = list->second;
        for (const Entry& entry : now) {
            const auto& current = m_byName[name];
            if (std::any_of(current.begin(), current.end(),
                            [&](const Entry& other) { return other.id == entry.id; }))
                entry.callback();
        }
    }

private:
    struct Entry
    {
        quint64 id;
        std::function<void()> callback;
    };

    std::recursive_mutex m_mutex;
    std::map<QString, std::vector<Entry>> m_byName; // guarded by m_mutex
    quint64 m_lastId = 0; // guarded by m_mutex
};

/// One request dialog that is open for a name: callers on other threads that ask for the
/// same name meanwhile wait for it here, on their own thread, instead of inside the UI
/// thread's event loop.
struct PendingRequest
{
    void finish()
    {
        const std::lock_guard lock(mutex);
        done = true;
        finished.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mutex);
        finished.wait(lock, [this] { return done; });
    }

    QPointer<QObject> window; // UI thread only
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false; // guarded by mutex
};

/// Forgets a registered dialog window when it closes (is hidden) or goes.
class ShellWatcher : public QObject
{
public:
    explicit ShellWatcher(std::function<void(QObject*)> forget)
        : m_forget(std::move(forget))
    { }

    void watch(QObject* shell)
    {
        shell->installEventFilter(this);
        QObject::connect(shell, &QObject::destroyed, this,
                         [this](QObject* gone) { m_forget(gone); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) {
            watched->removeEventFilter(this);
            m_forget(watched);
        }
        return false;
    }

private:
    std::function<void(QObject*)> m_forget;
};

} // namespace Internal

namespace {

const QString s_rootElement = QStringLiteral("secureStore");
const QString s_passwordFlag = QStringLiteral("hasPassword");
const QString s_saltAttribute = QStringLiteral("salt");
const QString s_verifierElement = QStringLiteral("verifier");
const QString s_verifierAttribute = QStringLiteral("hash");
const QString s_true = QStringLiteral("true");
const QString s_false = QStringLiteral("false");

const QLatin1String s_wrongPassword("The password is wrong.");
const QLatin1String s_noSecretLeadIn("No secret was obtained for '");
const QLatin1String s_copyRefused("The secure store cannot be copied.");
const QLatin1String s_emptyPassword("The password of the secure store must not be empty.");
const QLatin1String
    s_nulInPassword("The password of the secure store must not hold the character U+0000.");
const QLatin1String
    s_longPassword("The password of the secure store must not be longer than 72 bytes of UTF-8.");
const QLatin1String s_noVerifier("The secure store has no password to check against.");
const QLatin1String s_badSalt("The salt of the secure store is not Base64 of 8 bytes.");
const QLatin1String s_badVerifier("The password verifier of the secure store is not a bcrypt "
                                  "hash.");
const QLatin1String s_hashFailed("The password of the secure store could not be hashed.");
const QLatin1String s_damagedLeadIn("The secure store '");
const QLatin1String s_damagedMiddle("' cannot be read: ");
const QLatin1String s_keptLeadIn(" It was kept as '");
const QLatin1String s_keptEnd("'.");
const QLatin1String s_notKeptLeadIn(" It could not be kept aside: ");
const QLatin1String
    s_damagedEnd(" The store stays empty and is not written until a new password is set.");
const QLatin1String s_modeFailedLeadIn("Cannot make the secure store private to its owner: '");
const QLatin1String
    s_savedReadOnly("The secure store is damaged and is not written until a new password is set.");
const QLatin1String s_invariantEnd(" is not allowed in the state of the secure store.");
const QLatin1String s_materialPresent("Material present that the state forbids:");
const QLatin1String s_materialMissing("Material missing that the state needs:");
const QLatin1String s_entriesPresent("Stored secrets without a password:");

constexpr int s_bcryptCost = 10;
constexpr int s_bcryptSaltBytes = 16;
const char s_bcryptPrefix[] = "$2b$";

std::mutex s_dialogsMutex;
std::shared_ptr<SecureStoreDialogs> s_dialogs; // guarded by s_dialogsMutex

std::mutex s_instanceMutex;
std::shared_ptr<SecureStore> s_instance; // guarded by s_instanceMutex

std::shared_ptr<SecureStoreDialogs> currentDialogs()
{
    const std::lock_guard lock(s_dialogsMutex);
    return s_dialogs;
}

/// crypt_rn's working area, wiped when dropped (it holds the password's key schedule).
struct CryptArea
{
    CryptArea() { data = std::make_unique<crypt_data>(); }
    ~CryptArea() { OPENSSL_cleanse(data.get(), sizeof(crypt_data)); }
    std::unique_ptr<crypt_data> data;
};

/// The bcrypt hash of the password under the setting (a salt or a whole verifier); none
/// when bcrypt refuses the setting.
std::optional<QString> bcrypt(const SecretBytes& password, const QByteArray& setting)
{
    const SecretBytes phrase = password.withTerminator();
    CryptArea area;
    const char* hash = crypt_rn(reinterpret_cast<const char*>(phrase.data()), setting.constData(),
                                area.data.get(), int(sizeof(crypt_data)));
    if (!hash || hash[0] == '*')
        return std::nullopt;
    return QString::fromLatin1(hash);
}

/// Whether bcrypt reads the verifier: its form, and its salt under the cheapest cost.
bool isBcryptVerifier(const QString& verifier)
{
    static const QRegularExpression form(
        QStringLiteral("\\A\\$2[aby]\\$(0[4-9]|[12][0-9]|3[01])\\$[./A-Za-z0-9]{53}\\z"));
    if (!form.match(verifier).hasMatch())
        return false;
    const QByteArray cheap
        = verifier.left(4).toLatin1() + QByteArrayLiteral("04$") + verifier.mid(7, 22).toLatin1();
    return bcrypt(SecretBytes("x", 1), cheap).has_value();
}

QString newVerifier(const SecretBytes& password)
{
    const QByteArray random = SecureStoreCipher::randomBytes(s_bcryptSaltBytes);
    char setting[CRYPT_GENSALT_OUTPUT_SIZE] = {};
    if (!crypt_gensalt_rn(s_bcryptPrefix, s_bcryptCost, random.constData(), int(random.size()),
                          setting, int(sizeof(setting))))
        throw Core::CoreFailure(s_hashFailed);
    const auto hash = bcrypt(password, QByteArray(setting));
    if (!hash)
        throw Core::CoreFailure(s_hashFailed);
    return *hash;
}

void checkPasswordText(const QString& password)
{
    if (password.isEmpty())
        throw Core::IllegalArgument(s_emptyPassword);
    if (password.contains(QChar(0)))
        throw Core::IllegalArgument(s_nulInPassword);
    if (password.toUtf8().size() > SecureStore::MAX_PASSWORD_BYTES)
        throw Core::IllegalArgument(s_longPassword);
}

QByteArray decodeSalt(const QString& text, const Core::StructuredReader& reader)
{
    auto decoded
        = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || text.size() % 4 != 0 || (*decoded).size() != SecureStoreCipher::SALT_LENGTH)
        throw reader.problem(s_badSalt);
    return std::move(*decoded);
}

void report(const QString& message)
{
    Core::ProblemHook::report(std::make_exception_ptr(Core::CoreFailure(message)));
}

} // namespace

SecureStoreDialogs::~SecureStoreDialogs() = default;

KeyListenerHandle::KeyListenerHandle() = default;

KeyListenerHandle::KeyListenerHandle(std::weak_ptr<Internal::KeyListeners> listeners, quint64 id)
    : m_listeners(std::move(listeners))
    , m_id(id)
{ }

KeyListenerHandle::KeyListenerHandle(KeyListenerHandle&& other) noexcept
    : m_listeners(std::exchange(other.m_listeners, {}))
    , m_id(std::exchange(other.m_id, 0))
{ }

KeyListenerHandle& KeyListenerHandle::operator=(KeyListenerHandle&& other) noexcept
{
    if (this != &other) {
        remove();
        m_listeners = std::exchange(other.m_listeners, {});
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

KeyListenerHandle::~KeyListenerHandle()
{
    remove();
}

void KeyListenerHandle::remove()
{
    if (const auto listeners = m_listeners.lock())
        listeners->remove(m_id);
    m_listeners.reset();
    m_id = 0;
}

const QString SecureStore::FILE_NAME = QStringLiteral("securestore.dat");
const QString SecureStore::S3_SECRET_PREFIX = QStringLiteral("s3.secretAccessKey.");

std::shared_ptr<SecureStore> SecureStore::instance()
{
    const std::lock_guard lock(s_instanceMutex);
    return s_instance;
}

void SecureStore::setInstance(std::shared_ptr<SecureStore> store)
{
    std::shared_ptr<SecureStore> old;
    {
        const std::lock_guard lock(s_instanceMutex);
        old = std::exchange(s_instance, std::move(store));
    }
    // The old store goes (when this was its last owner) outside the lock.
}

bool SecureStore::isValidPassword(const QString& password)
{
    return !password.isEmpty() && !password.contains(QChar(0))
        && password.toUtf8().size() <= MAX_PASSWORD_BYTES;
}

SecureStore::SecureStore(const QString& path)
    : m_listeners(std::make_shared<Internal::KeyListeners>())
    , m_shellWatcher(std::make_unique<Internal::ShellWatcher>([this](QObject* shell) {
        const std::lock_guard lock(m_mutex);
        std::erase_if(m_shells, [shell](const QPointer<QObject>& kept) {
            return kept.isNull() || kept.data() == shell;
        });
    }))
{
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
    const std::lock_guard lock(s_dialogsMutex);
    s_dialogs = std::move(dialogs);
}

void SecureStore::wireMachine()
{
    m_machine.allow(StoreState::NO_PASSWORD, StoreState::LOCKED);
    m_machine.allowBothWays(StoreState::LOCKED, StoreState::UNLOCKED);
    for (const StoreState state : Core::enumValues<StoreState>()) {
        m_machine.onEnter(state, [this, state] {
            checkInvariant(state);
            if (state != StoreState::UNLOCKED)
                m_closeShells = true;
        });
    }
}

void SecureStore::checkInvariant(StoreState state) const
{
    const auto breach = [](const QLatin1String& kind, const QLatin1String& what) {
        throw Core::UncheckedFailure(kind + QLatin1Char(' ') + what + s_invariantEnd);
    };
    switch (state) {
    case StoreState::NO_PASSWORD:
        if (!m_password.isEmpty())
            breach(s_materialPresent, QLatin1String("a password"));
        if (!m_salt.isEmpty() || !m_verifier.isEmpty())
            breach(s_materialPresent, QLatin1String("a salt or verifier"));
        if (!m_entries.empty())
            breach(s_entriesPresent, QLatin1String("entries"));
        return;
    case StoreState::LOCKED:
    case StoreState::UNLOCKED:
        if (state == StoreState::LOCKED && !m_password.isEmpty())
            breach(s_materialPresent, QLatin1String("a password"));
        if (m_salt.isEmpty())
            breach(s_materialMissing, QLatin1String("the salt"));
        if (m_verifier.isEmpty())
            breach(s_materialMissing, QLatin1String("the verifier"));
        if (state == StoreState::UNLOCKED && m_password.isEmpty())
            breach(s_materialMissing, QLatin1String("the password"));
        return;
    }
    throw Core::Checks::unhandledValue(state);
}

void SecureStore::read(Core::StructuredReader& reader)
{
    // Everything is read before anything changes: a file that fails part-way leaves the
    // store as it was.
    QByteArray salt;
    QString verifier;
    std::map<QString, SecretEntry> entries;
    reader.readStart(s_rootElement);
    const bool hasPassword
        = reader.attribute(s_passwordFlag).compare(s_true, Qt::CaseInsensitive) == 0;
    if (hasPassword) {
        salt = decodeSalt(reader.attribute(s_saltAttribute), reader);
        reader.readStart(s_verifierElement);
        verifier = reader.attribute(s_verifierAttribute);
        if (!isBcryptVerifier(verifier))
            throw reader.problem(s_badVerifier);
        reader.readEnd(s_verifierElement);
        while (reader.nextIsStart() && reader.peekStartName() == SecretEntry::ELEMENT) {
            SecretEntry entry(reader);
            const QString name = entry.name();
            entries.insert_or_assign(name, std::move(entry));
        }
    }
    reader.readEnd(s_rootElement);
    {
        const std::lock_guard lock(m_mutex);
        m_password.clear();
        m_salt = std::move(salt);
        m_verifier = std::move(verifier);
        m_entries = std::move(entries);
        m_damaged = false;
        m_machine.start(hasPassword ? StoreState::LOCKED : StoreState::NO_PASSWORD);
    }
    closeShellsIfAsked();
}

void SecureStore::write(Core::StructuredWriter& writer)
{
    const std::lock_guard lock(m_mutex);
    const bool hasPassword = m_machine.currentState() != StoreState::NO_PASSWORD;
    writer.startElement(s_rootElement);
    writer.setAttribute(s_passwordFlag, hasPassword ? s_true : s_false);
    if (hasPassword) {
        writer.setAttribute(s_saltAttribute, QString::fromLatin1(m_salt.toBase64()));
        writer.startElement(s_verifierElement);
        writer.setAttribute(s_verifierAttribute, m_verifier);
        writer.endElement(s_verifierElement);
        for (const auto& [name, entry] : m_entries)
            entry.writeEntry(writer);
    }
    writer.endElement(s_rootElement);
}

void SecureStore::readDamaged(const QString& problem)
{
    QString message = s_damagedLeadIn + file() + s_damagedMiddle + problem;
    try {
        const QString kept = Core::DataFile::keepDamaged(file());
        message += s_keptLeadIn + kept + s_keptEnd;
        // The copy is kept: the next write (a reset) may replace the file without keeping
        // it aside a second time.
        bindFile(file());
    } catch (const Core::CoreFailure& failure) {
        // Not kept: a reset keeps trying to set it aside first, and writes only then.
        message += s_notKeptLeadIn + failure.message();
    }
    message += s_damagedEnd;
    {
        const std::lock_guard lock(m_mutex);
        m_password.clear();
        m_salt.clear();
        m_verifier.clear();
        m_entries.clear();
        m_damaged = true;
        m_machine.start(StoreState::NO_PASSWORD);
    }
    report(message);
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

SecureStore::Snapshot SecureStore::snapshot() const
{
    return Snapshot {
        *m_machine.currentState(), m_password, m_salt, m_verifier, m_entries, m_damaged};
}

void SecureStore::restore(Snapshot&& old)
{
    m_password = std::move(old.password);
    m_salt = std::move(old.salt);
    m_verifier = std::move(old.verifier);
    m_entries = std::move(old.entries);
    m_damaged = old.damaged;
    // Back to where it was: no dialog closes for a change that did not happen.
    const bool closeShells = m_closeShells;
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
    const std::lock_guard lock(m_mutex);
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
    checkPasswordText(newPassword);
    std::vector<std::pair<QString, QString>> secrets;
    {
        const std::lock_guard lock(m_mutex);
        m_machine.requireState(StoreState::UNLOCKED);
        Snapshot old = snapshot();
        try {
            // Every secret first: when one does not decrypt, nothing changes.
            {
                const SecretBytes oldKey = SecureStoreCipher::deriveKey(m_password, m_salt);
                for (const auto& [name, entry] : m_entries)
                    secrets.emplace_back(name, entry.decrypt(oldKey));
            }
            SecretBytes password = SecretBytes::fromText(newPassword);
            QByteArray salt = SecureStoreCipher::randomBytes(SecureStoreCipher::SALT_LENGTH);
            QString verifier = newVerifier(password);
            std::map<QString, SecretEntry> entries;
            {
                const SecretBytes newKey = SecureStoreCipher::deriveKey(password, salt);
                for (const auto& [name, value] : secrets)
                    entries.insert_or_assign(name, SecretEntry(name, value, newKey));
            }
            m_password = std::move(password);
            m_salt = std::move(salt);
            m_verifier = std::move(verifier);
            m_entries = std::move(entries);
        } catch (const Core::CoreFailure&) {
            for (auto& secret : secrets)
                secret.second.fill(QChar(0));
            Core::ProblemHook::report(std::current_exception());
            return false;
        }
        for (auto& secret : secrets)
            secret.second.fill(QChar(0));
        m_machine.start(StoreState::UNLOCKED);
        if (!saveOrRestore(std::move(old)))
            return false;
    }
    for (const auto& secret : secrets)
        runCallbacks(secret.first);
    return true;
}

bool SecureStore::setPassword(const QString& password)
{
    checkPasswordText(password);
    {
        const std::lock_guard lock(m_mutex);
        Snapshot old = snapshot();
        try {
            SecretBytes bytes = SecretBytes::fromText(password);
            QByteArray salt = SecureStoreCipher::randomBytes(SecureStoreCipher::SALT_LENGTH);
            QString verifier = newVerifier(bytes);
            m_entries.clear();
            m_password = std::move(bytes);
            m_salt = std::move(salt);
            m_verifier = std::move(verifier);
            m_damaged = false;
        } catch (const Core::CoreFailure&) {
            Core::ProblemHook::report(std::current_exception());
            return false;
        }
        m_machine.start(StoreState::UNLOCKED);
        if (!saveOrRestore(std::move(old)))
            return false;
    }
    return true;
}

void SecureStore::editSecret(const QString& name)
{
    const auto dialogs = currentDialogs();
    if (!dialogs)
        return;
    runOnUiThread([&] { dialogs->editSecret(*this, name); });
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
    for (auto entry = m_entries.lower_bound(prefix);
         entry != m_entries.end() && entry->first.startsWith(prefix); ++entry)
        rests.append(entry->first.mid(prefix.size()));
    return rests;
}

std::optional<QString> SecureStore::getSecret(const QString& name)
{
    {
        const std::lock_guard lock(m_mutex);
        m_machine.requireState(StoreState::UNLOCKED);
    }
    return decryptLocked(name);
}

std::optional<QString> SecureStore::decryptLocked(const QString& name)
{
    std::optional<SecretEntry> entry;
    SecretBytes password;
    QByteArray salt;
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_entries.find(name);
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
    {
        const std::lock_guard lock(m_mutex);
        m_shells.emplace_back(shell);
    }
    m_shellWatcher->watch(shell);
}

void SecureStore::unlock(const QString& password)
{
    const std::lock_guard lock(m_mutex);
    m_machine.requireState(StoreState::LOCKED);
    if (!isValidPassword(password))
        throw Core::CoreFailure(s_wrongPassword);
    SecretBytes bytes = SecretBytes::fromText(password);
    const auto hash = bcrypt(bytes, m_verifier.toLatin1());
    if (!hash)
        throw Core::CoreFailure(s_badVerifier);
    const QByteArray expected = m_verifier.toLatin1();
    const QByteArray got = hash->toLatin1();
    if (got.size() != expected.size()
        || CRYPTO_memcmp(got.constData(), expected.constData(), std::size_t(got.size())) != 0)
        throw Core::CoreFailure(s_wrongPassword);
    m_password = std::move(bytes);
    m_machine.transitionTo(StoreState::UNLOCKED);
}

void SecureStore::promptUnlock()
{
    const auto dialogs = currentDialogs();
    if (dialogs && state() == StoreState::LOCKED)
        dialogs->promptUnlock(*this);
}

void SecureStore::lock()
{
    {
        const std::lock_guard lock(m_mutex);
        m_machine.requireState(StoreState::UNLOCKED);
        m_password.clear();
        m_machine.transitionTo(StoreState::LOCKED);
    }
    closeShellsIfAsked();
}

void SecureStore::openWindow()
{
    if (const auto dialogs = currentDialogs())
        dialogs->openWindow(*this);
}

bool SecureStore::checkPassword(const QString& password) const
{
    QString verifier;
    {
        const std::lock_guard lock(m_mutex);
        verifier = m_verifier;
    }
    if (verifier.isEmpty())
        throw Core::CoreFailure(s_noVerifier);
    const auto hash = bcrypt(SecretBytes::fromText(password), verifier.toLatin1());
    if (!hash)
        throw Core::CoreFailure(s_badVerifier);
    const QByteArray got = hash->toLatin1();
    const QByteArray expected = verifier.toLatin1();
    return got.size() == expected.size()
        && CRYPTO_memcmp(got.constData(), expected.constData(), std::size_t(got.size())) == 0;
}

bool SecureStore::putSecret(const QString& name, const QString& value)
{
    {
        const std::lock_guard lock(m_mutex);
        m_machine.requireState(StoreState::UNLOCKED);
        Snapshot old = snapshot();
        try {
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

void SecureStore::closeShellsIfAsked()
{
    std::vector<QPointer<QObject>> shells;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_closeShells)
            return;
        m_closeShells = false;
        shells = m_shells;
    }
    if (shells.empty())
        return;
    // A copy: closing a dialog forgets it, which changes the list.
    runOnUiThread([&shells] {
        for (const QPointer<QObject>& shell : shells) {
            if (shell)
                QMetaObject::invokeMethod(shell.data(), "close", Qt::DirectConnection);
        }
    });
}

QString SecureStore::getSecretOrAsk(const QString& name, const QString& prompt)
{
    std::optional<QString> secret;
    if (state() == StoreState::UNLOCKED && contains(name)) {
        secret = decryptLocked(name);
    } else {
        std::shared_ptr<Internal::PendingRequest> busy;
        const bool direct = onUiThread();
        runOnUiThread([&] { secret = askOnUiThread(name, prompt, direct ? nullptr : &busy); });
        if (busy) {
            // Another caller's dialog asks for this name: its answer is this caller's too.
            busy->wait();
            if (state() == StoreState::UNLOCKED)
                secret = decryptLocked(name);
        }
    }
    if (!secret)
        throw Core::CoreFailure(s_noSecretLeadIn + name + QLatin1Char('\''));
    return *std::move(secret);
}

std::optional<QString> SecureStore::askOnUiThread(const QString& name, const QString& prompt,
                                                  std::shared_ptr<Internal::PendingRequest>* busy)
{
    // Checked again here: another caller may have been answered meanwhile.
    if (state() == StoreState::UNLOCKED && contains(name))
        return decryptLocked(name);
    const auto asking = m_requests.find(name);
    if (asking != m_requests.end()) {
        // Somebody asks for this name already. A worker waits on its own thread; a caller on
        // the UI thread (an input handler) waits for the same window, then looks again.
        if (busy) {
            *busy = asking->second;
            return std::nullopt;
        }
        waitUntilClosed(asking->second->window.data());
        return decryptLocked(name);
    }
    const auto dialogs = currentDialogs();
    if (!dialogs)
        return std::nullopt;
    auto pending = std::make_shared<Internal::PendingRequest>();
    pending->window = dialogs->openRequestDialog(*this, name, prompt);
    if (!pending->window)
        return std::nullopt;
    m_requests[name] = pending;
    waitUntilClosed(pending->window.data());
    m_requests.erase(name);
    pending->finish();
    return decryptLocked(name);
}

bool SecureStore::onUiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

void SecureStore::runOnUiThread(const std::function<void()>& task)
{
    if (onUiThread()) {
        task();
        return;
    }
    // The failure of the task reaches the caller, never the UI thread's event loop.
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            try {
                task();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

void SecureStore::waitUntilClosed(QObject* window)
{
    if (!window || !window->property("visible").toBool())
        return;
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    struct HideWatcher : QObject
    {
        QEventLoop* loop;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Hide)
                loop->quit();
            return false;
        }
    } watcher;
    watcher.loop = &loop;
    const QPointer<QObject> watched(window);
    window->installEventFilter(&watcher);
    loop.exec();
    if (watched)
        watched->removeEventFilter(&watcher);
}

} // namespace Kelvane::Settings
