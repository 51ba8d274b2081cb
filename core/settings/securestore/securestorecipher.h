#pragma once

#include "secretbytes.h"

#include <core/settings/securestore/securestore_export.h>

#include <QByteArray>
#include <QString>

#include <memory>

namespace Kelvane::Settings {

/// Turns the store's password into a key and encrypts or decrypts one secret with it:
/// PBKDF2-HMAC-SHA256 (65,536 iterations, 16-byte key) and AES-128-GCM with a random 12-byte
/// initialisation vector, the 16-byte tag appended to the data. Secrets are UTF-8.
///
/// The key is derived by the caller, once per operation, and handed in; the cipher keeps
/// its own copy, wiped when the cipher goes. A cipher is used for one secret on one thread.
/// Failures are CoreFailures with fixed messages that never quote a secret.
class KELVANE_SECURE_STORE_EXPORT SecureStoreCipher
{
public:
    static constexpr int ITERATIONS = 0x10000;
    static constexpr int KEY_LENGTH = 16;
    static constexpr int IV_LENGTH = 12;
    static constexpr int TAG_LENGTH = 16;
    static constexpr int SALT_LENGTH = 8;

    explicit SecureStoreCipher(const SecretBytes& key);
    virtual ~SecureStoreCipher();
    SecureStoreCipher(const SecureStoreCipher&) = delete;
    SecureStoreCipher& operator=(const SecureStoreCipher&) = delete;

    /// The 16-byte key of the password (as UTF-8) and the salt. Any thread.
    static SecretBytes deriveKey(const SecretBytes& password, const QByteArray& salt);
    /// PBKDF2 with HMAC-SHA256 of any iteration count and length, which deriveKey runs with
    /// its fixed parameters.
    static SecretBytes pbkdf2Sha256(const SecretBytes& password, const QByteArray& salt,
                                    int iterations, int length);
    /// `count` bytes from the secure random source; a CoreFailure when it has none.
    static QByteArray randomBytes(int count);

    /// Decrypts the data (ciphertext and tag) after beginDecryption. A wrong key, vector or
    /// tag, or bytes that are not UTF-8, fail: a secret is never guessed at.
    virtual QString decryptText(const QByteArray& data);
    /// Encrypts the text's UTF-8 after beginEncryption: the ciphertext with the tag.
    virtual QByteArray encryptText(const QString& text);
    /// Prepares decryption under the stored vector, which must have IV_LENGTH bytes.
    virtual void beginDecryption(const QByteArray& iv);
    /// Prepares encryption under a fresh random vector, which it returns.
    virtual QByteArray beginEncryption();

private:
    struct Context;

    SecretBytes m_key;
    std::unique_ptr<Context> m_encryptor;
    std::unique_ptr<Context> m_decryptor;
};

} // namespace Kelvane::Settings
