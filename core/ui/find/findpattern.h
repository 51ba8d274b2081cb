#pragma once

#include <core/ui/ui_export.h>

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace Kelvane::Ui {

/// The matching rules of find and replace. Lines: `^` and `$` match at every line, `.`
/// stops at a line end. Case-insensitive matching folds Unicode case. Whole word puts `\b`
/// around the escaped text, word characters being Unicode letters, digits and `_`.
class KELVANE_CORE_UI_EXPORT FindPattern
{
public:
    FindPattern() = delete;

    /// The compiled pattern; literal text matches itself only. Throws FindPatternError with
    /// the pattern's own description when it is malformed.
    static QRegularExpression compile(const QString& text, bool caseSensitive, bool wholeWord,
                                      bool regularExpression);
    /// Whether the text is a word: not empty, and every character a word character.
    static bool isWord(const QString& text);
    /// The text as a pattern that matches it literally.
    static QString escape(const QString& text);
};

/// A parsed replacement: literal text with group references `$0` to `$9` (`\$` and `\\`
/// are a dollar sign and a backslash) in regular-expression mode, the text itself otherwise.
class KELVANE_CORE_UI_EXPORT Replacement
{
public:
    /// Throws FindPatternError for a `$` without a digit, a group the pattern lacks, or a
    /// backslash before anything but `$` or `\`.
    Replacement(const QString& text, bool regularExpression, const QRegularExpression& pattern);

    /// The replacement text for the match.
    QString expand(const QRegularExpressionMatch& match) const;
    /// Appends it to `out`.
    void appendTo(QString& out, const QRegularExpressionMatch& match) const;

private:
    struct Piece
    {
        QString text; // literal text, or empty with a group
        int group = -1;
    };
    QList<Piece> m_pieces;
};

} // namespace Kelvane::Ui
