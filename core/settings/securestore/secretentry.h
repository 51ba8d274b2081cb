#pragma once

#include "secretbytes.h"

#include <core/settings/securestore/securestore_export.h>

#include <QByteArray>
#include <QString>

#include <map>

namespace Kelvane::Core {
class StructuredReader;
class StructuredWriter;
} // namespace Kelvane::Core

namespace Kelvane::Settings {

/// One stored secret: its name, the initialisation vector it was encrypted under and the
/// ciphertext (with the tag). A value; not synchronised.
class KELVANE_SECURE_STORE_EXPORT SecretEntry
{
public:
    /// The names of the entry element and its attributes in the store file.
    static const QString ELEMENT;

    /// Reads the entry element at the reader's position. A vector or data that is not
    /// Base64 of a possible length is a ParseProblem at the element's line.
    explicit SecretEntry(Core::StructuredReader& reader);
    /// Encrypts the value under the key with a fresh initialisation vector. Throws
    /// CoreFailure when the cipher fails.
    SecretEntry(const QString& name, const QString& value, const SecretBytes& key);
    SecretEntry(QString name, QByteArray iv, QByteArray data);
    virtual ~SecretEntry();
    SecretEntry(const SecretEntry&) = default;
    SecretEntry& operator=(const SecretEntry&) = default;

    /// The secret under the key. Throws CoreFailure when it does not decrypt (a damaged
    /// entry or another key); the message never quotes the secret.
    virtual QString decrypt(const SecretBytes& key) const;
    /// Every entry decrypted under the old key and encrypted again under the new one. All
    /// or nothing: the first entry that does not decrypt throws its CoreFailure. The clear
    /// texts are wiped.
    static std::map<QString, SecretEntry> reencrypt(const std::map<QString, SecretEntry>& entries,
                                                    const SecretBytes& oldKey,
                                                    const SecretBytes& newKey);
    /// Replaces this entry by the entry element at the reader's position.
    virtual void readEntry(Core::StructuredReader& reader);
    virtual void writeEntry(Core::StructuredWriter& writer) const;

    const QString& name() const { return m_name; }
    const QByteArray& iv() const { return m_iv; }
    const QByteArray& data() const { return m_data; }

private:
    QString m_name;
    QByteArray m_iv;
    QByteArray m_data;
};

} // namespace Kelvane::Settings
