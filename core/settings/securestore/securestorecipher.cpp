/*
 * Turns a password into a key and encrypts or decrypts one secret text with it through OpenSSL.
 * The key goes from deriveKey into the constructor; a begin method sets up a context with that key
 * and an initialisation vector, and the matching text method takes the context out of its member
 * and uses it up. Each text call therefore needs a begin call of its own. The caller must keep the
 * vector that beginEncryption returns with the data, since decryption needs both.
 */
#include "securestorecipher.h"

#include <core/services/failures/failures.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QStringDecoder>

namespace Kelvane::Settings {

namespace {

// Ends in a space because the algorithm's name is appended to it.
const QLatin1String s_noAlgorithm("The cryptography provider has no algorithm ");
const QLatin1String s_keyFailed("The key of the secure store could not be derived.");
const QLatin1String s_noRandom("The secure random source gave no bytes.");
const QLatin1String s_cipherFailed("The cipher of the secure store failed.");
const QLatin1String s_badVector("The initialisation vector of a secret is damaged.");
const QLatin1String s_notDecrypted(
    "A secret does not decrypt: it is damaged, or was stored under another password.");
const QLatin1String s_notText("A secret decrypts to bytes that are not UTF-8 text.");
const QLatin1String s_notBegun("The cipher was used before it was prepared.");
// AES-128 takes a 16-byte key, so this name and KEY_LENGTH must change together.
const char s_cipherName[] = "AES-128-GCM";

struct CipherDeleter
{
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
struct AlgorithmDeleter
{
    void operator()(EVP_CIPHER* cipher) const { EVP_CIPHER_free(cipher); }
};

[[noreturn]] void fail(const QString& message)
{
    throw Core::CoreFailure(message);
}

// The caller may free the fetched cipher once a context is initialised with it, as the context
// then holds its own reference.
std::unique_ptr<EVP_CIPHER, AlgorithmDeleter> fetchCipher()
{
    std::unique_ptr<EVP_CIPHER, AlgorithmDeleter> cipher(
        EVP_CIPHER_fetch(nullptr, s_cipherName, nullptr));
    if (!cipher)
        fail(s_noAlgorithm + QLatin1String(s_cipherName));
    return cipher;
}

} // namespace

// Keeps the OpenSSL types out of the header. The allocation can yield null, which the begin
// methods test before they use it.
struct SecureStoreCipher::Context
{
    std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter> context {EVP_CIPHER_CTX_new()};
};

// The key must hold KEY_LENGTH bytes: OpenSSL gets a bare pointer without a length and reads that
// many.
SecureStoreCipher::SecureStoreCipher(const SecretBytes& key)
    : m_key(key)
{ }

// Defined here because the unique_ptr members need the complete Context to delete it.
SecureStoreCipher::~SecureStoreCipher() = default;

SecretBytes SecureStoreCipher::pbkdf2Sha256(const SecretBytes& password, const QByteArray& salt,
                                            int iterations, int length)
{
    const EVP_MD* digest = EVP_sha256();
    if (!digest)
        fail(s_noAlgorithm + QLatin1String("SHA256"));
    QByteArray zeros(length, '\0');
    // Only sizes the key's buffer; the derivation below overwrites the zeros in place.
    SecretBytes key(zeros.constData(), std::size_t(length));
    // An empty password has no data pointer; the derivation takes a valid one.
    static const char s_empty = 0;
    const char* passwordData
        = password.isEmpty() ? &s_empty : reinterpret_cast<const char*>(password.data());
    if (PKCS5_PBKDF2_HMAC(passwordData, int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, digest, length, key.data())
        != 1)
        fail(s_keyFailed);
    return key;
}

SecretBytes SecureStoreCipher::deriveKey(const SecretBytes& password, const QByteArray& salt)
{
    return pbkdf2Sha256(password, salt, ITERATIONS, KEY_LENGTH);
}

QByteArray SecureStoreCipher::randomBytes(int count)
{
    QByteArray bytes(count, '\0');
    // RAND_bytes reports failure as 0 or -1, so anything but 1 is refused; otherwise the zeros of
    // the buffer could pass for random bytes.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1)
        fail(s_noRandom);
    return bytes;
}

QByteArray SecureStoreCipher::beginEncryption()
{
    const auto cipher = fetchCipher();
    auto prepared = std::make_unique<Context>();
    const QByteArray iv = randomBytes(IV_LENGTH);
    // The order matters: the first call picks the cipher, the second sets the vector's length for
    // it, and only then can the last one take the key and the vector.
    if (!prepared->context
        || EVP_EncryptInit_ex(prepared->context.get(), cipher.get(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(prepared->context.get(), EVP_CTRL_GCM_SET_IVLEN, IV_LENGTH, nullptr)
            != 1
        || EVP_EncryptInit_ex(prepared->context.get(), nullptr, nullptr, m_key.data(),
                              reinterpret_cast<const unsigned char*>(iv.constData()))
            != 1)
        fail(s_cipherFailed);
    // Assigned last, so a failure above leaves no half-prepared context for encryptText to find.
    m_encryptor = std::move(prepared);
    return iv;
}

void SecureStoreCipher::beginDecryption(const QByteArray& iv)
{
    // The length is checked first because OpenSSL reads IV_LENGTH bytes from the pointer whatever
    // the array holds.
    if (iv.size() != IV_LENGTH)
        fail(s_badVector);
    const auto cipher = fetchCipher();
    auto prepared = std::make_unique<Context>();
    if (!prepared->context
        || EVP_DecryptInit_ex(prepared->context.get(), cipher.get(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(prepared->context.get(), EVP_CTRL_GCM_SET_IVLEN, IV_LENGTH, nullptr)
            != 1
        || EVP_DecryptInit_ex(prepared->context.get(), nullptr, nullptr, m_key.data(),
                              reinterpret_cast<const unsigned char*>(iv.constData()))
            != 1)
        fail(s_cipherFailed);
    m_decryptor = std::move(prepared);
}

// Returns the ciphertext followed by the tag. GCM does not pad, so "abc" gives 3 + 16 = 19 bytes
// and an empty text just the 16 of the tag. A second call without a new beginEncryption throws,
// which keeps a vector from serving two texts under one key.
QByteArray SecureStoreCipher::encryptText(const QString& text)
{
    if (!m_encryptor)
        throw Core::UncheckedFailure(s_notBegun);
    // A cipher encrypts once: what it did stays with the one secret it was made for.
    const auto used = std::move(m_encryptor);
    QByteArray plain = text.toUtf8();
    QByteArray data(plain.size() + TAG_LENGTH, '\0');
    auto* out = reinterpret_cast<unsigned char*>(data.data());
    int written = 0;
    int finalWritten = 0;
    // The tag exists only after the final step, so it is fetched last and written straight behind
    // the ciphertext.
    const bool encrypted
        = EVP_EncryptUpdate(used->context.get(), out, &written,
                            reinterpret_cast<const unsigned char*>(plain.constData()),
                            int(plain.size()))
            == 1
        && EVP_EncryptFinal_ex(used->context.get(), out + written, &finalWritten) == 1
        && EVP_CIPHER_CTX_ctrl(used->context.get(), EVP_CTRL_GCM_GET_TAG, TAG_LENGTH,
                               out + written + finalWritten)
            == 1;
    // Wiped before the result is looked at, so that the plain text is cleared on failure too.
    wipe(plain);
    if (!encrypted)
        fail(s_cipherFailed);
    data.truncate(written + finalWritten + TAG_LENGTH);
    return data;
}

QString SecureStoreCipher::decryptText(const QByteArray& data)
{
    if (!m_decryptor)
        throw Core::UncheckedFailure(s_notBegun);
    const auto used = std::move(m_decryptor);
    // Shorter data cannot contain a tag, and the length computed below would be negative.
    if (data.size() < TAG_LENGTH)
        fail(s_notDecrypted);
    // Splits what encryptText joined: of 19 bytes the first 3 are ciphertext and the last 16 the
    // tag.
    const int cipherLength = int(data.size()) - TAG_LENGTH;
    QByteArray tag = data.right(TAG_LENGTH);
    QByteArray plain(cipherLength + 1, '\0'); // one more, so that an empty text has a buffer
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    int written = 0;
    int finalWritten = 0;
    // The update step already writes plain text that nothing has verified. Only the final step
    // compares the tag, so the tag must be set before it and the output counts only when it
    // returns 1.
    const bool decrypted
        = EVP_DecryptUpdate(used->context.get(), out, &written,
                            reinterpret_cast<const unsigned char*>(data.constData()), cipherLength)
            == 1
        && EVP_CIPHER_CTX_ctrl(used->context.get(), EVP_CTRL_GCM_SET_TAG, TAG_LENGTH, tag.data())
            == 1
        && EVP_DecryptFinal_ex(used->context.get(), out + written, &finalWritten) == 1;
    if (!decrypted) {
        // A failed tag means the bytes are not the secret: none of them is ever shown.
        wipe(plain);
        fail(s_notDecrypted);
    }
    plain.truncate(written + finalWritten);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding into a QString finishes here, before the bytes are wiped and before hasError is
    // asked.
    QString text = decoder.decode(plain);
    wipe(plain);
    if (decoder.hasError())
        fail(s_notText);
    return text;
}

} // namespace Kelvane::Settings
