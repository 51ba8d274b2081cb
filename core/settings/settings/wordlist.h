#pragma once

#include <core/settings/settings_export.h>

#include <QStringList>

class QRegularExpression;
class QString;

namespace Kelvane::Settings {

/// Word lists typed by the user (file name patterns, names to skip): the one pattern that
/// separates their words, split with the core's shared split (splitDroppingTrailingEmpty).
class KELVANE_CORE_SETTINGS_EXPORT WordList
{
public:
    WordList() = delete;

    /// Blanks, commas and semicolons, in any run: what separates the words of a list.
    static const QRegularExpression& separators();
    /// The words of the text: split at separators(), each piece trimmed, empty ones left out.
    static QStringList words(const QString& text);
    /// The words of the text joined by one blank.
    static QString normalise(const QString& text);
};

} // namespace Kelvane::Settings
