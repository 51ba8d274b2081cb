#pragma once

#include <core/services/services_export.h>

#include <QLatin1StringView>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace Kelvane::Core {

/// The pattern at which list-valued settings are split: a comma or a semicolon.
inline constexpr QLatin1StringView LIST_SEPARATOR_PATTERN("[,;]");

/// Splits a text at every match of a separator pattern, the way list-valued settings and the
/// model files' number lists are cut: the pieces between matches in order, with every empty
/// piece at the end dropped. A text in which the pattern does not match at all gives itself
/// as the only piece (so the empty text gives one empty piece), while a text made only of
/// separators gives no piece. A match of zero length at the very start never makes an empty
/// first piece. Any thread (the pattern is only read).
KELVANE_CORE_SERVICES_EXPORT QStringList
splitDroppingTrailingEmpty(const QString& text, const QRegularExpression& separator);

} // namespace Kelvane::Core
