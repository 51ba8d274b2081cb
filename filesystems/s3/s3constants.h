#pragma once

#include <QLatin1StringView>

/// Texts that more than one part of the S3 file system shows alike, defined once.
namespace Kelvane::S3::S3Constants {

/// The failure of a look-up of the secret access key while the program has no secure store.
inline constexpr QLatin1StringView
    NO_SECURE_STORE_TEXT("The S3 secret access key can't be looked up: there is no secure store.");

} // namespace Kelvane::S3::S3Constants
