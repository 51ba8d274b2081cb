#pragma once

#include <differs/text/view/textview_export.h>

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

namespace Kelvane::TextView {

/// The words of an editing field as a language keeps them: the text split at blanks, every
/// piece trimmed, empty pieces dropped.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT FieldWords
{
public:
    FieldWords() = delete;

    /// The pattern that separates words in a field (any run of white space).
    static const QString SEPARATOR_PATTERN;

    static QStringList words(const QString& text);
    /// The words joined by single blanks.
    static QString normalised(const QString& text);
    /// Normalises the text of a line edit or plain text edit each time it loses the focus.
    static void normaliseOnFocusOut(QWidget* field);
};

} // namespace Kelvane::TextView
