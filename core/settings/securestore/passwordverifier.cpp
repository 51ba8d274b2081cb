/*
 * Hashes a password into a bcrypt verifier and checks later passwords against it with the crypt
 * library. Making and matching share one helper around crypt_rn: making passes it a fresh salt
 * setting, matching passes it the stored verifier, whose head carries the cost and salt to use
 * again. The text rules are a separate step, taken on the QString before it becomes bytes for
 * hashing.
 */
#include "passwordverifier.h"

#include "securestorecipher.h"

#include <core/services/failures/failures.h>

#include <openssl/crypto.h>

#include <QRegularExpression>

#include <crypt.h>

#include <memory>
#include <optional>

namespace Kelvane::Settings {

namespace {

const QLatin1String s_badVerifier("The password verifier of the secure store is not a bcrypt "
                                  "hash.");
const QLatin1String s_emptyPassword("The password of the secure store must not be empty.");
const QLatin1String
    s_nulInPassword("The password of the secure store must not hold the character U+0000.");
// The text names a fixed 72, the number of bytes bcrypt reads, so the message holds only for
// callers whose maxBytes is 72.
const QLatin1String
    s_longPassword("The password of the secure store must not be longer than 72 bytes of UTF-8.");
const QLatin1String s_hashFailed("The password of the secure store could not be hashed.");

// The cost is an exponent: 10 means 2^10 = 1024 rounds, and each step up doubles the time of
// making and matching.
constexpr int s_bcryptCost = 10;
constexpr int s_bcryptSaltBytes = 16;
const char s_bcryptPrefix[] = "$2b$";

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
    // crypt_rn reads a C string, so it needs the terminator and stops at the first NUL. This is
    // why a password text with U+0000 is refused.
    const SecretBytes phrase = password.withTerminator();
    CryptArea area;
    const char* hash = crypt_rn(reinterpret_cast<const char*>(phrase.data()), setting.constData(),
                                area.data.get(), int(sizeof(crypt_data)));
    if (!hash || hash[0] == '*')
        return std::nullopt;
    // The hash points into the area, which is wiped on return, so it is copied out here.
    return QString::fromLatin1(hash);
}

} // namespace

QString PasswordVerifier::make(const SecretBytes& password)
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

bool PasswordVerifier::isVerifier(const QString& verifier)
{
    static const QRegularExpression form(
        QStringLiteral("\\A\\$2[aby]\\$(0[4-9]|[12][0-9]|3[01])\\$[./A-Za-z0-9]{53}\\z"));
    if (!form.match(verifier).hasMatch())
        return false;
    // A verifier such as "$2b$31$..." would take 2^31 rounds to try. Keeping "$2b$", putting "04$"
    // for the cost and taking the 22 salt characters from position 7 asks bcrypt the same question
    // in 2^4 = 16 rounds.
    const QByteArray cheap
        = verifier.left(4).toLatin1() + QByteArrayLiteral("04$") + verifier.mid(7, 22).toLatin1();
    return bcrypt(SecretBytes("x", 1), cheap).has_value();
}

bool PasswordVerifier::matches(const SecretBytes& password, const QString& verifier)
{
    const auto hash = bcrypt(password, verifier.toLatin1());
    if (!hash)
        throw Core::CoreFailure(s_badVerifier);
    const QByteArray expected = verifier.toLatin1();
    const QByteArray got = hash->toLatin1();
    // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
    // sides.
    return got.size() == expected.size()
        && CRYPTO_memcmp(got.constData(), expected.constData(), std::size_t(got.size())) == 0;
}

bool PasswordVerifier::isValidText(const QString& password, int maxBytes)
{
    // The limit counts encoded bytes, not characters: 30 euro signs are 90 bytes and fail a limit
    // of 72.
    return !password.isEmpty() && !password.contains(QChar(0))
        && password.toUtf8().size() <= maxBytes;
}

void PasswordVerifier::checkText(const QString& password, int maxBytes)
{
    if (password.isEmpty())
        throw Core::IllegalArgument(s_emptyPassword);
    if (password.contains(QChar(0)))
        throw Core::IllegalArgument(s_nulInPassword);
    if (password.toUtf8().size() > maxBytes)
        throw Core::IllegalArgument(s_longPassword);
}

QString PasswordVerifier::notAVerifierMessage()
{
    return s_badVerifier;
}

} // namespace Kelvane::Settings
