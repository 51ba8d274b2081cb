#include "secretbytes.h"

#include <openssl/crypto.h>

#include <QString>

#include <algorithm>
#include <utility>

namespace Kelvane::Settings {

SecretBytes::SecretBytes(const char* data, std::size_t size)
    : m_bytes(reinterpret_cast<const unsigned char*>(data),
              reinterpret_cast<const unsigned char*>(data) + size)
{ }

SecretBytes SecretBytes::fromText(const QString& text)
{
    QByteArray encoded = text.toUtf8();
    SecretBytes bytes(encoded.constData(), std::size_t(encoded.size()));
    wipe(encoded);
    return bytes;
}

SecretBytes::SecretBytes(const SecretBytes& other) = default;

SecretBytes& SecretBytes::operator=(const SecretBytes& other)
{
    if (this != &other) {
        clear();
        m_bytes = other.m_bytes;
    }
    return *this;
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : m_bytes(std::exchange(other.m_bytes, {}))
{ }

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept
{
    if (this != &other) {
        clear();
        m_bytes = std::exchange(other.m_bytes, {});
    }
    return *this;
}

SecretBytes::~SecretBytes()
{
    clear();
}

void SecretBytes::clear()
{
    if (!m_bytes.empty())
        OPENSSL_cleanse(m_bytes.data(), m_bytes.size());
    m_bytes.clear();
    m_bytes.shrink_to_fit();
}

SecretBytes SecretBytes::withTerminator() const
{
    SecretBytes copy;
    // Sized once, so that no smaller buffer with the bytes is left behind unwiped.
    copy.m_bytes.resize(m_bytes.size() + 1, 0);
    std::copy(m_bytes.begin(), m_bytes.end(), copy.m_bytes.begin());
    return copy;
}

bool SecretBytes::operator==(const SecretBytes& other) const
{
    return m_bytes.size() == other.m_bytes.size()
        && CRYPTO_memcmp(m_bytes.data(), other.m_bytes.data(), m_bytes.size()) == 0;
}

void wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), std::size_t(bytes.size()));
    bytes.clear();
}

bool wipe(QString& text)
{
    // data() of a shared text would copy it first: one more copy, and not the one wiped.
    if (text.isNull() || !text.isDetached()) {
        text = QString();
        return false;
    }
    // The whole capacity: a text edited shorter keeps its older characters past its end.
    OPENSSL_cleanse(text.data(), std::size_t(text.capacity()) * sizeof(QChar));
    text = QString();
    return true;
}

} // namespace Kelvane::Settings
