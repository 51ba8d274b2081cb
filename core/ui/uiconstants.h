#pragma once

#include <QLatin1StringView>

/// Texts that windows of more than one part of the UI toolkit show alike, defined once.
namespace Kelvane::Ui::UiConstants {

/// The button that closes a dialog.
inline constexpr QLatin1StringView CLOSE_TEXT("Close");
/// The status while a problem report is on its way.
inline constexpr QLatin1StringView SENDING_REPORT_TEXT("Sending the report...");
/// Why a find or replace can't change the text it searched.
inline constexpr QLatin1StringView NOT_EDITABLE_TEXT("The text can't be changed.");

} // namespace Kelvane::Ui::UiConstants
