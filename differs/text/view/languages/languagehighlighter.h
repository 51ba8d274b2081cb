#pragma once

#include "language.h"

#include <differs/text/view/textview_export.h>

#include <QSet>
#include <QString>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace Kelvane::TextView {

/// Paints a document's text in the colours of a language's rules. At each position the
/// rules are tried in the language's order and the first that matches takes the text; text
/// that no rule takes keeps the default colour. A multi-line rule left open at the end of a
/// line carries on in the next (the line's block state is the open rule's index).
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT LanguageHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    /// Highlights `document` (its child from now on). Made before the text goes in, it
    /// highlights as the text is filled, on the thread that fills it.
    LanguageHighlighter(std::shared_ptr<const Language> language, QTextDocument& document);
    ~LanguageHighlighter() override;

    const std::shared_ptr<const Language>& language() const { return m_language; }
    /// The highlighter of a document, or null.
    static LanguageHighlighter* of(const QTextDocument& document);
    /// Makes the document highlighted by the language: keeps a highlighter of that same
    /// language, replaces any other; null removes highlighting.
    static void attach(QTextDocument& document, const std::shared_ptr<const Language>& language);

    /// Whether a character may continue an identifier (letters, digits, connector
    /// punctuation, currency signs, marks and ignorable controls).
    static bool isIdentifierPart(QChar c);

protected:
    void highlightBlock(const QString& text) override;

private:
    struct Rule
    {
        RuleKind kind;
        QString start;
        QString end;
        QChar escape;
        bool ignoreCase = false;
        QSet<QString> words;
        QTextCharFormat format;
    };

    /// The word that starts at a position (empty inside an identifier or at a non-word
    /// character), shared by the keyword rules tried there.
    struct Word
    {
        int at = -1;
        QString text;
        QString folded; // made on first need
    };

    /// The offset just after the end sequence found from `from`, or -1.
    static int findEnd(const QString& text, int from, const Rule& rule);
    /// The length of the match of the rule at `pos`, or 0; `opens` tells whether the rule
    /// carries on into the next line.
    int match(const Rule& rule, const QString& text, int pos, Word& word, bool& opens) const;

    std::shared_ptr<const Language> m_language;
    std::vector<Rule> m_rules;
    /// The first characters of the rules' start sequences, and whether a rule lists
    /// keywords: a position that starts neither a word nor a sequence starts no rule.
    QString m_sequenceStarts;
    bool m_hasKeywords = false;
};

} // namespace Kelvane::TextView
