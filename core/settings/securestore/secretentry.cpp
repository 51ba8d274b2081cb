/*
 * Moves one secret between clear text, ciphertext in memory and its element in the store file.
 * Encryption and decryption each use a new cipher made from the caller's key, and the entry itself
 * keeps only the name, the vector and the encrypted data. Reading checks the encoding and the
 * lengths but needs no key, so a wrong key shows only on decryption.
 */
#include "secretentry.h"

#include "securestorecipher.h"

#include <core/services/failures/failures.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>

#include <utility>
#include <vector>

namespace Kelvane::Settings {

namespace {

// These names are part of the file format: a store written under other names could not be read
// back.
const QString s_nameAttribute = QStringLiteral("name");
const QString s_ivAttribute = QStringLiteral("iv");
const QString s_dataAttribute = QStringLiteral("data");
const QLatin1String s_badIv("The initialisation vector of the secret is not valid Base64 of ");
const QLatin1String s_badData("The data of the secret is not valid Base64 of at least ");
const QLatin1String s_bytesNamed(" bytes: '");

// The result is meaningful only when ok is true. The length test also refuses text without its
// padding: 5 bytes encode to 8 characters ending in '=', and the same text cut to 7 is not
// accepted.
QByteArray decodeBase64(const QString& text, bool& ok)
{
    auto result
        = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    ok = bool(result) && text.size() % 4 == 0;
    return std::move(*result);
}

} // namespace

const QString SecretEntry::ELEMENT = QStringLiteral("entry");

SecretEntry::SecretEntry(Core::StructuredReader& reader)
{
    // A virtual call in a constructor runs this class's readEntry, even while a derived object is
    // being built.
    readEntry(reader);
}

SecretEntry::SecretEntry(const QString& name, const QString& value, const SecretBytes& key)
    : m_name(name)
{
    SecureStoreCipher cipher(key);
    // The vector has to be kept with the data: decrypt starts the cipher from it again.
    m_iv = cipher.beginEncryption();
    m_data = cipher.encryptText(value);
}

// Takes the parts as they are; the length checks belong to readEntry.
SecretEntry::SecretEntry(QString name, QByteArray iv, QByteArray data)
    : m_name(std::move(name))
    , m_iv(std::move(iv))
    , m_data(std::move(data))
{ }

SecretEntry::~SecretEntry() = default;

QString SecretEntry::decrypt(const SecretBytes& key) const
{
    SecureStoreCipher cipher(key);
    cipher.beginDecryption(m_iv);
    return cipher.decryptText(m_data);
}

void SecretEntry::readEntry(Core::StructuredReader& reader)
{
    reader.readStart(ELEMENT);
    QString name = reader.attribute(s_nameAttribute);
    bool ok = false;
    QByteArray iv = decodeBase64(reader.attribute(s_ivAttribute), ok);
    if (!ok || iv.size() != SecureStoreCipher::IV_LENGTH)
        throw reader.problem(s_badIv + QString::number(SecureStoreCipher::IV_LENGTH) + s_bytesNamed
                             + name + QLatin1Char('\''));
    QByteArray data = decodeBase64(reader.attribute(s_dataAttribute), ok);
    if (!ok || data.size() < SecureStoreCipher::TAG_LENGTH)
        throw reader.problem(s_badData + QString::number(SecureStoreCipher::TAG_LENGTH)
                             + s_bytesNamed + name + QLatin1Char('\''));
    reader.readEnd(ELEMENT);
    // The members change only after the end element was read, so a problem thrown earlier leaves
    // the entry as it was.
    m_name = std::move(name);
    m_iv = std::move(iv);
    m_data = std::move(data);
}

void SecretEntry::writeEntry(Core::StructuredWriter& writer) const
{
    writer.startElement(ELEMENT);
    writer.setAttribute(s_nameAttribute, m_name);
    // toBase64 pads its output to a multiple of four characters, which decodeBase64 insists on.
    writer.setAttribute(s_ivAttribute, QString::fromLatin1(m_iv.toBase64()));
    writer.setAttribute(s_dataAttribute, QString::fromLatin1(m_data.toBase64()));
    writer.endElement(ELEMENT);
}

std::map<QString, SecretEntry> SecretEntry::reencrypt(const std::map<QString, SecretEntry>& entries,
                                                      const SecretBytes& oldKey,
                                                      const SecretBytes& newKey)
{
    // Every secret first: when one does not decrypt, nothing is encrypted again.
    std::vector<std::pair<QString, QString>> secrets;
    const auto wipeAll = [&secrets] {
        for (auto& secret : secrets)
            secret.second.fill(QChar(0));
    };
    std::map<QString, SecretEntry> result;
    try {
        for (const auto& [name, entry] : entries)
            secrets.emplace_back(name, entry.decrypt(oldKey));
        // Each new entry draws its own vector and takes the map's key as its name.
        for (const auto& [name, value] : secrets)
            result.insert_or_assign(name, SecretEntry(name, value, newKey));
    } catch (...) {
        // The exception goes on unchanged, so the caller still sees the CoreFailure of the entry
        // that failed.
        wipeAll();
        throw;
    }
    wipeAll();
    return result;
}

} // namespace Kelvane::Settings
