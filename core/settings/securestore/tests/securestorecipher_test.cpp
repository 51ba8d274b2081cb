/*
 * Checks the store's cipher by its results: derived keys against known values, then texts through
 * encryption and back, and finally damaged input and calls in the wrong order. A cipher is built
 * with a key and needs beginEncryption or beginDecryption before it handles a text. The vector and
 * the data come out separately and both have to reach the reader. Outside the key tests, keys are
 * derived with 1 or 2 iterations, which keeps these tests quick.
 */
#include <core/settings/securestore/securestorecipher.h>

#include <core/services/failures/failures.h>

#include <tests/support/qtprinters.h>

#include <gtest/gtest.h>

#include <cstring>

namespace Kelvane::Settings {
namespace {

// Leaves out the closing zero, so "" gives no bytes at all.
SecretBytes bytesOf(const char* text)
{
    return SecretBytes(text, std::strlen(text));
}

QByteArray hexOf(const SecretBytes& bytes)
{
    // Gives lower-case digits, two per byte, so the expected strings have to be in lower case too.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toHex();
}

struct Pbkdf2Vector
{
    const char* password;
    const char* salt;
    int iterations;
    int length;
    const char* hex;
};

TEST(SecureStoreCipherTest, Pbkdf2HmacSha256KnownAnswers)
{
    // The PBKDF2-HMAC-SHA256 vectors of RFC 7914, section 11.
    const Pbkdf2Vector vectors[] = {
        {"passwd", "salt", 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664"
         "b39d77ef317c71b845b1e30bd509112041d3a19783"},
        {"Password", "NaCl", 80000, 64,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1225833549adb84"
         "1b51c9b3176a272bdebba1d078478f62b397f33c8d"},
    };
    for (const Pbkdf2Vector& vector : vectors) {
        SCOPED_TRACE(vector.password);
        // 64 bytes are twice what one SHA-256 block yields, so the vectors also cover how PBKDF2
        // numbers and joins its blocks.
        const SecretBytes key = SecureStoreCipher::pbkdf2Sha256(
            bytesOf(vector.password), QByteArray(vector.salt), vector.iterations, vector.length);
        EXPECT_EQ(hexOf(key), QByteArray(vector.hex));
    }
}

TEST(SecureStoreCipherTest, DerivedKeyIs16BytesOf65536Iterations)
{
    // Python's hashlib.pbkdf2_hmac("sha256", "pässword".encode(), bytes(range(1, 9)), 65536, 16).
    const QByteArray salt = QByteArray::fromHex("0102030405060708");
    // Stored secrets depend on this exact key. Another iteration count, key length or text
    // encoding would fail here, and would leave existing stores unreadable.
    const SecretBytes key
        = SecureStoreCipher::deriveKey(SecretBytes::fromText(QStringLiteral("pässword")), salt);
    EXPECT_EQ(hexOf(key), QByteArray("813cfab59567aec21016eb2644f8616c"));
    // The key length comes from the derivation, not from the password, so an empty one gives 16
    // bytes as well.
    for (const char* password : {"", " ", "a much longer password than sixteen bytes"}) {
        SCOPED_TRACE(password);
        EXPECT_EQ(SecureStoreCipher::deriveKey(bytesOf(password), salt).size(), 16u);
    }
}

TEST(SecureStoreCipherTest, TextsSurviveEncryptionWithFreshVectors)
{
    const SecretBytes key = SecureStoreCipher::pbkdf2Sha256(bytesOf("pw"), "saltsalt", 2, 16);
    // Covers no text at all, plain ASCII, characters of two to four UTF-8 bytes and a long text.
    // The emoji takes two QChars, which a conversion by single characters would break.
    for (const QString& text : {QString(), QStringLiteral("abc"), QStringLiteral("äß€ 中文 🎉"),
                                QString(5000, QLatin1Char('x'))}) {
        SCOPED_TRACE(text.left(20).toStdString());
        SecureStoreCipher first(key);
        const QByteArray firstIv = first.beginEncryption();
        const QByteArray firstData = first.encryptText(text);
        SecureStoreCipher second(key);
        const QByteArray secondIv = second.beginEncryption();
        const QByteArray secondData = second.encryptText(text);
        EXPECT_EQ(firstIv.size(), SecureStoreCipher::IV_LENGTH);
        // The data is the UTF-8 text plus the tag, without padding: "abc" takes 3 bytes more than
        // the tag, and the empty text is the tag alone.
        EXPECT_EQ(firstData.size(), text.toUtf8().size() + SecureStoreCipher::TAG_LENGTH);
        // Same key and same text, yet vector and data must differ; otherwise equal secrets could
        // be recognised by their equal data.
        EXPECT_NE(firstIv, secondIv);
        EXPECT_NE(firstData, secondData);
        for (const auto& [iv, data] :
             {std::pair(firstIv, firstData), std::pair(secondIv, secondData)}) {
            SecureStoreCipher reader(key);
            reader.beginDecryption(iv);
            EXPECT_EQ(reader.decryptText(data), text);
        }
    }
}

TEST(SecureStoreCipherTest, AnythingButTheStoredBytesFailsWithoutText)
{
    const QString secret = QStringLiteral("top secret");
    const SecretBytes key = SecureStoreCipher::pbkdf2Sha256(bytesOf("pw"), "saltsalt", 2, 16);
    SecureStoreCipher writer(key);
    const QByteArray iv = writer.beginEncryption();
    const QByteArray data = writer.encryptText(secret);

    QByteArray otherIv = iv;
    // Each damaged copy differs from the original in a single bit, the least change that has to be
    // noticed.
    otherIv[0] = char(otherIv[0] ^ 1);
    QByteArray flippedData = data;
    flippedData[3] = char(flippedData[3] ^ 0x10);
    QByteArray flippedTag = data;
    flippedTag[flippedTag.size() - 1] = char(flippedTag[flippedTag.size() - 1] ^ 1);
    const SecretBytes otherKey = SecureStoreCipher::pbkdf2Sha256(bytesOf("pW"), "saltsalt", 2, 16);
    struct Case
    {
        const char* name;
        // Refers to the keys above, which outlive the cases.
        const SecretBytes& key;
        QByteArray iv;
        QByteArray data;
    };
    const Case cases[] = {
        {"another vector", key, otherIv, data},
        {"a flipped data byte", key, iv, flippedData},
        {"a flipped tag byte", key, iv, flippedTag},
        {"another key", otherKey, iv, data},
        {"data shorter than the tag", key, iv, data.left(5)},
        {"a short vector", key, iv.left(8), data},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        SecureStoreCipher reader(test.key);
        try {
            // Both calls are inside the try, because either step may be the one that refuses the
            // input.
            reader.beginDecryption(test.iv);
            const QString text = reader.decryptText(test.data);
            ADD_FAILURE() << "decrypted to " << text.toStdString();
        } catch (const Core::CoreFailure& failure) {
            // The failure's message may be shown or logged, so it must not carry the clear text.
            EXPECT_FALSE(failure.message().contains(secret));
        }
    }
}

TEST(SecureStoreCipherTest, UseBeforePreparingIsRefused)
{
    SecureStoreCipher cipher(SecureStoreCipher::pbkdf2Sha256(bytesOf("pw"), "saltsalt", 1, 16));
    // Calling out of order is a mistake in the program and gives an UncheckedFailure, while the
    // damaged input above is met as a CoreFailure.
    EXPECT_THROW(cipher.encryptText(QStringLiteral("x")), Core::UncheckedFailure);
    EXPECT_THROW(cipher.decryptText(QByteArray(20, 'x')), Core::UncheckedFailure);
}

} // namespace
} // namespace Kelvane::Settings
