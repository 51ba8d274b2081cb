#pragma once

#include "secretentry.h"

#include <core/settings/securestore/securestore_export.h>

#include <QByteArray>
#include <QString>

#include <map>

namespace Kelvane::Core {
class StructuredReader;
class StructuredWriter;
} // namespace Kelvane::Core

namespace Kelvane::Settings {

/// What the store's file holds: without a password nothing else; with one the salt, the
/// verifier and the encrypted secrets by name.
struct KELVANE_SECURE_STORE_EXPORT StoreFileContents
{
    bool hasPassword = false;
    QByteArray salt;
    QString verifier;
    std::map<QString, SecretEntry> entries;
};

/// The store's file format: a "secureStore" element with the password flag and the salt,
/// a "verifier" element with the bcrypt hash, then one element per secret. Free of state.
class KELVANE_SECURE_STORE_EXPORT StoreFileFormat
{
public:
    /// Reads the whole store strictly: a salt that is not Base64 of 8 bytes or a verifier
    /// that bcrypt does not read is the reader's ParseProblem.
    static StoreFileContents read(Core::StructuredReader& reader);
    static void write(Core::StructuredWriter& writer, const StoreFileContents& contents);

    /// What became of a damaged file: whether it was kept aside, and the message that says
    /// so to the user.
    struct KeptAside
    {
        bool kept;
        QString message;
    };
    /// Keeps the damaged file at the path aside as "<file>.damaged-<time>" and words the
    /// report of its problem.
    static KeptAside keepDamaged(const QString& path, const QString& problem);
};

} // namespace Kelvane::Settings
