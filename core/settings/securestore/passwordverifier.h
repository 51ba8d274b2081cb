#pragma once

#include "secretbytes.h"

#include <core/settings/securestore/securestore_export.h>

#include <QString>

namespace Kelvane::Settings {

/// The bcrypt hash of the store's password that its file keeps instead of the password.
/// Free of state; any thread. Failures are CoreFailures with fixed messages.
class KELVANE_SECURE_STORE_EXPORT PasswordVerifier
{
public:
    /// A new verifier of the password under a fresh random salt (cost 10, "$2b$").
    static QString make(const SecretBytes& password);
    /// Whether bcrypt reads the verifier: its form, and its salt under the cheapest cost.
    static bool isVerifier(const QString& verifier);
    /// Whether the password's hash under the verifier is the verifier (compared in constant
    /// time). A verifier that bcrypt refuses is a CoreFailure.
    static bool matches(const SecretBytes& password, const QString& verifier);
    /// Whether the text can be a password: not empty, no U+0000, at most `maxBytes` bytes of
    /// UTF-8.
    static bool isValidText(const QString& password, int maxBytes);
    /// IllegalArgument, with the fixed message of the first rule broken, when the text
    /// cannot be a password (isValidText).
    static void checkText(const QString& password, int maxBytes);
    /// The fixed message of a verifier that is not a bcrypt hash.
    static QString notAVerifierMessage();
};

} // namespace Kelvane::Settings
