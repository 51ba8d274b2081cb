/*
 * Translates between the store's file and StoreFileContents, and words the report about a file
 * that does not read. Reading and writing follow the same order: the password flag and salt on the
 * root, then the verifier, then the entries. Without a password there is nothing but the flag.
 * Invalid content is thrown as a problem of the reader, so the caller never receives partly read
 * contents.
 */
#include "storefileformat.h"

#include "passwordverifier.h"
#include "securestorecipher.h"

#include <core/services/failures/failures.h>
#include <core/services/text/datafile.h>
#include <core/services/text/parseproblem.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>

namespace Kelvane::Settings {

namespace {

const QString s_rootElement = QStringLiteral("secureStore");
const QString s_passwordFlag = QStringLiteral("hasPassword");
const QString s_saltAttribute = QStringLiteral("salt");
const QString s_verifierElement = QStringLiteral("verifier");
const QString s_verifierAttribute = QStringLiteral("hash");
const QString s_true = QStringLiteral("true");
const QString s_false = QStringLiteral("false");

const QLatin1String s_damagedLeadIn("The secure store '");
const QLatin1String s_damagedMiddle("' cannot be read: ");
const QLatin1String s_keptLeadIn(" It was kept as '");
const QLatin1String s_keptEnd("'.");
const QLatin1String s_notKeptLeadIn(" It could not be kept aside: ");
const QLatin1String
    s_damagedEnd(" The store stays empty and is not written until a new password is set.");
const QLatin1String s_badSalt("The salt of the secure store is not Base64 of 8 bytes.");

// Eight bytes make 12 Base64 characters, the last of them "=". The test for a multiple of 4
// refuses the same text without its padding, 11 characters long, even if it decodes to 8 bytes.
QByteArray decodeSalt(const QString& text, const Core::StructuredReader& reader)
{
    auto decoded
        = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || text.size() % 4 != 0 || (*decoded).size() != SecureStoreCipher::SALT_LENGTH)
        throw reader.problem(s_badSalt);
    return std::move(*decoded);
}

} // namespace

StoreFileContents StoreFileFormat::read(Core::StructuredReader& reader)
{
    StoreFileContents contents;
    reader.readStart(s_rootElement);
    // Any value other than "true", in whatever case, means no password; the root must then end
    // without a verifier or entries.
    contents.hasPassword
        = reader.attribute(s_passwordFlag).compare(s_true, Qt::CaseInsensitive) == 0;
    if (contents.hasPassword) {
        contents.salt = decodeSalt(reader.attribute(s_saltAttribute), reader);
        reader.readStart(s_verifierElement);
        contents.verifier = reader.attribute(s_verifierAttribute);
        // Checked while reading, so that a malformed hash counts as a file that does not read
        // instead of surfacing at a later password check.
        if (!PasswordVerifier::isVerifier(contents.verifier))
            throw reader.problem(PasswordVerifier::notAVerifierMessage());
        reader.readEnd(s_verifierElement);
        while (reader.nextIsStart() && reader.peekStartName() == SecretEntry::ELEMENT) {
            SecretEntry entry(reader);
            // Copied before the entry is moved from. When a name occurs twice, the later entry
            // replaces the earlier one.
            const QString name = entry.name();
            contents.entries.insert_or_assign(name, std::move(entry));
        }
    }
    reader.readEnd(s_rootElement);
    return contents;
}

// Entries are written only with a password, in the name order of the map; any held without one are
// left out.
void StoreFileFormat::write(Core::StructuredWriter& writer, const StoreFileContents& contents)
{
    writer.startElement(s_rootElement);
    writer.setAttribute(s_passwordFlag, contents.hasPassword ? s_true : s_false);
    if (contents.hasPassword) {
        writer.setAttribute(s_saltAttribute, QString::fromLatin1(contents.salt.toBase64()));
        writer.startElement(s_verifierElement);
        writer.setAttribute(s_verifierAttribute, contents.verifier);
        writer.endElement(s_verifierElement);
        for (const auto& [name, entry] : contents.entries)
            entry.writeEntry(writer);
    }
    writer.endElement(s_rootElement);
}

// A CoreFailure while keeping the file does not leave this method: it becomes part of the message,
// and kept stays false. For path p, problem "x." and copy q the text runs "The secure store 'p'
// cannot be read: x. It was kept as 'q'." and then the closing sentence, which is added in both
// cases.
StoreFileFormat::KeptAside StoreFileFormat::keepDamaged(const QString& path, const QString& problem)
{
    KeptAside result {false, s_damagedLeadIn + path + s_damagedMiddle + problem};
    try {
        const QString kept = Core::DataFile::keepDamaged(path);
        result.message += s_keptLeadIn + kept + s_keptEnd;
        result.kept = true;
    } catch (const Core::CoreFailure& failure) {
        result.message += s_notKeptLeadIn + failure.message();
    }
    result.message += s_damagedEnd;
    return result;
}

} // namespace Kelvane::Settings
