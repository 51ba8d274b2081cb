#pragma once

#include <core/settings/securestore/securestore_export.h>

#include <QByteArray>

#include <cstddef>
#include <vector>

class QString;

namespace Kelvane::Settings {

/// Bytes that must not outlive their use: a password as UTF-8, a derived key. They are
/// wiped (OPENSSL_cleanse) when dropped, replaced or moved from, and never shared
/// implicitly: a copy is a deliberate, separate copy. Not synchronised.
class KELVANE_SECURE_STORE_EXPORT SecretBytes
{
public:
    SecretBytes() = default;
    SecretBytes(const char* data, std::size_t size);
    /// The text as UTF-8; the temporary encoding is wiped.
    static SecretBytes fromText(const QString& text);
    SecretBytes(const SecretBytes& other);
    SecretBytes& operator=(const SecretBytes& other);
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    ~SecretBytes();

    /// Wipes and empties.
    void clear();
    const unsigned char* data() const { return m_bytes.data(); }
    unsigned char* data() { return m_bytes.data(); }
    std::size_t size() const { return m_bytes.size(); }
    bool isEmpty() const { return m_bytes.empty(); }
    /// A C string of the bytes (a NUL appended), for interfaces that take one; wiped with
    /// the returned object.
    SecretBytes withTerminator() const;
    bool operator==(const SecretBytes& other) const;

private:
    std::vector<unsigned char> m_bytes;
};

/// Wipes the bytes of the array in place (the array must not share its data).
KELVANE_SECURE_STORE_EXPORT void wipe(QByteArray& bytes);
/// Wipes the whole buffer of the text in place, what lies past its end included, and
/// empties it; true when it did. A text that shares its buffer is only emptied (false): it
/// cannot be written without a copy, and the buffer goes with its last holder.
KELVANE_SECURE_STORE_EXPORT bool wipe(QString& text);

} // namespace Kelvane::Settings
