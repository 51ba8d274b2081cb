#pragma once

#include <QLatin1StringView>

/// Texts and images that several windows of the secure store show alike, defined once.
namespace Kelvane::Settings::SecureStoreUiConstants {

inline constexpr QLatin1StringView SAVE_TEXT("Save");
inline constexpr QLatin1StringView CANCEL_TEXT("Cancel");
inline constexpr QLatin1StringView NAME_CAPTION("Name:");
inline constexpr QLatin1StringView SECRET_CAPTION("Secret:");
inline constexpr QLatin1StringView PASSWORD_CAPTION("Password:");
/// The title of a window that shows one stored secret, followed by the secret's name.
inline constexpr QLatin1StringView SECRET_TITLE_LEAD("Secret: ");
/// The store's image, on the windows that unlock it or ask it for a secret.
inline constexpr QLatin1StringView STORE_IMAGE("secure-store.svg");
/// The image of one secret being shown or edited.
inline constexpr QLatin1StringView SECRET_EDIT_IMAGE("secret-edit.svg");

} // namespace Kelvane::Settings::SecureStoreUiConstants
