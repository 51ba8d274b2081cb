/*
 * Colours a text document line by line from a language's rules and keeps the indentation when
 * Enter is pressed in an editor. Language::applyTo is the way in: it sets the tab width, installs
 * the key filter once and attaches a highlighter to the document. The highlighter's constructor
 * flattens the rules into its own list, and highlightBlock then tries them through match and
 * findEnd. What one line hands to the next is the index of an open rule in that list, so the list
 * must not be reordered once the document is connected.
 */
#include "languagehighlighter.h"

#include <differs/text/view/rulertextedit.h>

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <array>
#include <cstddef>

namespace Kelvane::TextView {

namespace {

/// Starts a new line with the indentation of the line before it, in an editable viewer.
class KeepIndentFilter : public QObject
{
public:
    explicit KeepIndentFilter(QPlainTextEdit& viewer)
        : QObject(&viewer)
        , m_viewer(viewer)
    {
        // Language::applyTo looks for this very name to avoid installing a second filter, so both
        // strings must change together.
        setObjectName(QStringLiteral("keepIndent"));
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || m_viewer.isReadOnly())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the number pad arrives with KeypadModifier, which is masked out; with Shift,
        // Ctrl or Alt held the key is left to the editor.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        QTextCursor cursor = m_viewer.textCursor();
        const QString line = cursor.block().text();
        qsizetype indent = 0;
        while (indent < line.size() && (line[indent] == u' ' || line[indent] == u'\t'))
            ++indent;
        // The indentation is capped at the cursor's column. With four leading blanks and the
        // cursor at column 2, two blanks are inserted and the two behind the cursor move down, so
        // the new line has four again, not six.
        cursor.insertText(u'\n' + line.left(std::min<qsizetype>(indent, cursor.positionInBlock())));
        m_viewer.setTextCursor(cursor);
        // Answering true stops the event here; otherwise the editor would insert a line break of
        // its own as well.
        return true;
    }

private:
    QPlainTextEdit& m_viewer;
};

} // namespace

// The cast picks the base constructor that takes only a parent. The document is connected by
// setDocument at the end, so no line can be highlighted while the rules are still incomplete.
LanguageHighlighter::LanguageHighlighter(std::shared_ptr<const Language> language,
                                         QTextDocument& document)
    : QSyntaxHighlighter(static_cast<QObject*>(&document))
    , m_language(std::move(language))
{
    for (const HighlightRule& source : m_language->rules()) {
        Rule rule;
        rule.kind = source.definition().kind();
        rule.format.setForeground(source.style.color());
        if (source.style.flags & RuleStyle::BOLD)
            rule.format.setFontWeight(QFont::Bold);
        if (source.style.flags & RuleStyle::ITALIC)
            rule.format.setFontItalic(true);
        if (const auto* keywords = dynamic_cast<const KeywordDefinition*>(&source.definition())) {
            rule.ignoreCase = keywords->ignoreCase;
            // Words are folded once here, and match folds the word it looks up: "BEGIN" and
            // "Begin" are both stored as "begin".
            for (const QString& word : keywords->words)
                rule.words.insert(rule.ignoreCase ? word.toCaseFolded() : word);
        } else {
            // Whatever is not a KeywordDefinition is cast without a check, so a further kind of
            // definition needs a branch of its own before this one.
            const auto& delimited = static_cast<const DelimitedDefinition&>(source.definition());
            rule.start = delimited.startSequence;
            rule.end = delimited.endSequence;
            rule.escape = delimited.escapeCharacter;
        }
        if (rule.kind == RuleKind::Keywords)
            m_hasKeywords = true;
        else if (!rule.start.isEmpty() && !m_sequenceStarts.contains(rule.start.front()))
            m_sequenceStarts.append(rule.start.front());
        m_rules.push_back(std::move(rule));
    }
    setDocument(&document);
}

LanguageHighlighter::~LanguageHighlighter() = default;

LanguageHighlighter* LanguageHighlighter::of(const QTextDocument& document)
{
    return document.findChild<LanguageHighlighter*>(QString(), Qt::FindDirectChildrenOnly);
}

void LanguageHighlighter::attach(QTextDocument& document,
                                 const std::shared_ptr<const Language>& language)
{
    LanguageHighlighter* existing = of(document);
    // Compares pointers, not contents: an equal language that was parsed again gets a new
    // highlighter.
    if (existing && language && existing->language() == language)
        return;
    // The old highlighter goes first, so that the document never has two and of() has one answer.
    // The new one is owned by the document, its parent.
    delete existing;
    // Rules go by blocks: a document whose blocks hold several lines is not highlighted.
    if (language && !language->rules().empty() && !RulerTextEdit::groupedLines(document))
        new LanguageHighlighter(language, document);
}

namespace {

bool isIdentifierPartOfCategory(QChar c)
{
    switch (c.category()) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Punctuation_Connector:
    case QChar::Symbol_Currency:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Other_Format:
        return true;
    default:
        break;
    }
    const char16_t code = c.unicode();
    // Control characters reach this line through the default branch. The gaps in the ranges, 0x09
    // to 0x0D and 0x1C to 0x1F, make tabs and line breaks end a word.
    return code <= 0x08 || (code >= 0x0E && code <= 0x1B) || (code >= 0x7F && code <= 0x9F);
}

/// The answers for ASCII, where nearly all source text is: the character's category is
/// looked up once, not at every position of every line.
const std::array<bool, 128> s_asciiIdentifierParts = [] {
    std::array<bool, 128> parts {};
    for (std::size_t code = 0; code < parts.size(); ++code)
        parts[code] = isIdentifierPartOfCategory(QChar(static_cast<char16_t>(code)));
    return parts;
}();

/// Whether the text holds the sequence at the position; the first character is compared
/// before the rest, as it tells nearly every position apart.
bool startsAt(const QString& text, int pos, const QString& sequence)
{
    return !sequence.isEmpty() && pos < text.size() && text[pos] == sequence.front()
        && QStringView(text).mid(pos).startsWith(sequence);
}

} // namespace

bool LanguageHighlighter::isIdentifierPart(QChar c)
{
    const char16_t code = c.unicode();
    return code < s_asciiIdentifierParts.size() ? s_asciiIdentifierParts[code]
                                                : isIdentifierPartOfCategory(c);
}

// Looks for the end sequence from left to right, testing for the escape character first and
// skipping it with the character after it. In a\"b" with a quote as the end, the scan visits 0, 1,
// 3 and 4 and returns 5. An escape in the last place steps past the end of the text and gives -1,
// as does an empty end sequence.
int LanguageHighlighter::findEnd(const QString& text, int from, const Rule& rule)
{
    for (int i = from; i < text.size();) {
        if (!rule.escape.isNull() && text[i] == rule.escape) {
            i += 2;
            continue;
        }
        if (startsAt(text, i, rule.end))
            return i + int(rule.end.size());
        ++i;
    }
    return -1;
}

int LanguageHighlighter::match(const Rule& rule, const QString& text, int pos, Word& word,
                               bool& opens) const
{
    opens = false;
    const int length = int(text.size());
    switch (rule.kind) {
    // Only whole words count: at the start of "integer" the word looked up is "integer", so a
    // keyword "int" does not match.
    case RuleKind::Keywords: {
        // The word at the position, found once for all the keyword rules.
        if (word.at != pos) {
            word.at = pos;
            word.text.clear();
            word.folded.clear();
            // Keywords start a word: never in the middle of an identifier.
            if (pos == 0 || !isIdentifierPart(text[pos - 1])) {
                int end = pos;
                while (end < length && isIdentifierPart(text[end]))
                    ++end;
                word.text = text.mid(pos, end - pos);
            }
        }
        if (word.text.isEmpty())
            return 0;
        if (rule.ignoreCase && word.folded.isEmpty())
            word.folded = word.text.toCaseFolded();
        // The length is taken from the word as written, not from its folded form, because it is
        // used as an offset in the line.
        return rule.words.contains(rule.ignoreCase ? word.folded : word.text)
            ? int(word.text.size())
            : 0;
    }
    case RuleKind::EndOfLine:
        if (!startsAt(text, pos, rule.start))
            return 0;
        // An escaped line end carries the rule on.
        opens = !rule.escape.isNull() && text.endsWith(rule.escape);
        return length - pos;
    case RuleKind::SingleLine:
    case RuleKind::MultiLine: {
        if (!startsAt(text, pos, rule.start))
            return 0;
        const int end = findEnd(text, pos + int(rule.start.size()), rule);
        if (end >= 0)
            return end - pos;
        // Without an end both kinds take the rest of the line, but only the multi-line one stays
        // open for the next.
        opens = rule.kind == RuleKind::MultiLine;
        return length - pos;
    }
    }
    return 0;
}

void LanguageHighlighter::highlightBlock(const QString& text)
{
    const int length = int(text.size());
    int pos = 0;
    // A block keeps its state from the last time it was highlighted, so it is reset first. When
    // the state changes, Qt highlights the following block too, which is how an edit reaches the
    // lines below.
    setCurrentBlockState(-1);
    const int open = previousBlockState();
    if (open >= 0 && open < int(m_rules.size())) {
        const Rule& rule = m_rules[std::size_t(open)];
        if (rule.kind == RuleKind::EndOfLine) {
            setFormat(0, length, rule.format);
            if (!rule.escape.isNull() && text.endsWith(rule.escape))
                setCurrentBlockState(open);
            return;
        }
        const int end = findEnd(text, 0, rule);
        if (end < 0) {
            setFormat(0, length, rule.format);
            setCurrentBlockState(open);
            return;
        }
        setFormat(0, end, rule.format);
        pos = end;
    }
    Word word;
    while (pos < length) {
        // A keyword rule matches only where a word starts and a delimited one only at the
        // first character of its start sequence: other positions (most of a line) are
        // passed over without asking every rule.
        const QChar c = text[pos];
        if (!m_sequenceStarts.contains(c)
            && !(m_hasKeywords && isIdentifierPart(c)
                 && (pos == 0 || !isIdentifierPart(text[pos - 1])))) {
            ++pos;
            continue;
        }
        int taken = 0;
        for (std::size_t i = 0; i < m_rules.size() && taken == 0; ++i) {
            bool opens = false;
            taken = match(m_rules[i], text, pos, word, opens);
            if (taken > 0) {
                setFormat(pos, taken, m_rules[i].format);
                // A rule that stays open has taken the line to its end, so the loop stops and no
                // later match can overwrite this state.
                if (opens)
                    setCurrentBlockState(int(i));
            }
        }
        pos += taken > 0 ? taken : 1;
    }
}

qreal Language::tabStopDistance(const QFont& font)
{
    return 4 * QFontMetrics(font).horizontalAdvance(u' ');
}

void Language::applyTo(QPlainTextEdit& viewer) const
{
    viewer.setTabStopDistance(tabStopDistance(viewer.font()));
    if (!viewer.findChild<QObject*>(QStringLiteral("keepIndent"), Qt::FindDirectChildrenOnly))
        viewer.installEventFilter(new KeepIndentFilter(viewer));
    // A language not held by a shared_ptr, such as a local one, is copied so that the highlighter
    // can share its ownership. Each such call makes a new pointer, and attach then replaces the
    // highlighter.
    std::shared_ptr<const Language> self = weak_from_this().lock();
    if (!self)
        self = std::make_shared<const Language>(*this);
    LanguageHighlighter::attach(*viewer.document(), self);
}

} // namespace Kelvane::TextView
