/*
 * Writes stores to memory and reads them back, to pin down what the file format keeps and what it
 * refuses. Both tests go through writtenBytes and readBack, which run StoreFileFormat over byte
 * arrays, so no file on disk is involved. The first compares a store with a password and one
 * secret after the round trip. The second swaps damaged store elements into written bytes and
 * expects a parse problem that names the damaged part.
 */
#include <core/settings/securestore/passwordverifier.h>
#include <core/settings/securestore/securestorecipher.h>
#include <core/settings/securestore/storefileformat.h>

#include <core/services/failures/failures.h>
#include <core/services/text/parseproblem.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>

#include <tests/support/qtprinters.h>

#include <QBuffer>

#include <gtest/gtest.h>

namespace Kelvane::Settings {
namespace {

const QString s_formatSource = QStringLiteral("store");

// The writer is closed and gone before the bytes are taken from the buffer, so the result is the
// finished document.
QByteArray writtenBytes(const StoreFileContents& contents)
{
    QBuffer buffer;
    {
        Core::StructuredWriter writer(buffer, s_formatSource);
        StoreFileFormat::write(writer, contents);
        writer.close();
    }
    return buffer.data();
}

StoreFileContents readBack(const QByteArray& bytes)
{
    Core::StructuredReader reader = Core::StructuredReader::fromBytes(bytes, s_formatSource);
    return StoreFileFormat::read(reader);
}

TEST(StoreFileFormatTest, AStoreWithSecretsReadsBackAsWritten)
{
    const SecretBytes password = SecretBytes::fromText(QStringLiteral("pässword"));
    StoreFileContents contents;
    contents.hasPassword = true;
    contents.salt = SecureStoreCipher::randomBytes(SecureStoreCipher::SALT_LENGTH);
    contents.verifier = PasswordVerifier::make(password);
    const SecretBytes key = SecureStoreCipher::deriveKey(password, contents.salt);
    contents.entries.insert_or_assign(QStringLiteral("b"),
                                      SecretEntry(QStringLiteral("b"), QStringLiteral("äß€"), key));
    const QByteArray bytes = writtenBytes(contents);
    // Looks for the secret in the clear, as the literal's own bytes; forms such as Base64 are not
    // searched for here.
    EXPECT_FALSE(bytes.contains("äß€"));
    const StoreFileContents read = readBack(bytes);
    EXPECT_TRUE(read.hasPassword);
    EXPECT_EQ(read.salt, contents.salt);
    EXPECT_EQ(read.verifier, contents.verifier);
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.entries.at(QStringLiteral("b")).decrypt(key), QStringLiteral("äß€"));
    EXPECT_TRUE(PasswordVerifier::matches(password, read.verifier));
    EXPECT_FALSE(
        PasswordVerifier::matches(SecretBytes::fromText(QStringLiteral("other")), read.verifier));
}

// `problem` is a piece of text that the failure message has to contain; it is empty for a readable
// case, where no message is compared.
struct FormatCase
{
    const char* name;
    const char* text;
    bool readable;
    const char* problem;
};

TEST(StoreFileFormatTest, OnlyAWellFormedStoreReads)
{
    // The last two salts are both proper Base64 but differ in length: "AAAA" decodes to 3 bytes
    // and has to fail as a salt, "AAAAAAAAAAA=" decodes to 8 bytes, which lets that case get as
    // far as the verifier.
    const FormatCase cases[] = {
        {"without a password", "<secureStore hasPassword=\"false\"/>", true, ""},
        {"salt not Base64",
         "<secureStore hasPassword=\"true\" salt=\"@@@@\">\n<verifier hash=\"x\"/>\n</secureStore>",
         false, "salt"},
        {"salt too short",
         "<secureStore hasPassword=\"true\" salt=\"AAAA\">\n<verifier hash=\"x\"/>\n</secureStore>",
         false, "salt"},
        {"verifier not bcrypt",
         "<secureStore hasPassword=\"true\" salt=\"AAAAAAAAAAA=\">\n<verifier hash=\"x\"/>\n"
         "</secureStore>",
         false, "bcrypt"},
    };
    for (const FormatCase& test : cases) {
        SCOPED_TRACE(test.name);
        if (test.readable) {
            // As the writer writes it.
            const QByteArray written = writtenBytes(StoreFileContents());
            EXPECT_TRUE(written.contains(test.text)) << written.toStdString();
            const StoreFileContents read = readBack(written);
            EXPECT_FALSE(read.hasPassword);
            EXPECT_TRUE(read.entries.empty());
        } else {
            // Whatever the writer puts before the store, then the damaged store.
            QByteArray bytes = writtenBytes(StoreFileContents());
            // Finds the empty store by its exact text, which the first case checks against the
            // writer. If the writer's form changed, nothing would be replaced, the bytes would
            // read without a problem and the case would fail with "read".
            bytes.replace("<secureStore hasPassword=\"false\"/>", test.text);
            try {
                readBack(bytes);
                ADD_FAILURE() << "read";
            } catch (const Core::ParseProblem& problem) {
                EXPECT_TRUE(Core::failureMessage(problem).contains(QLatin1String(test.problem)))
                    << Core::failureMessage(problem).toStdString();
            }
        }
    }
}

} // namespace
} // namespace Kelvane::Settings
