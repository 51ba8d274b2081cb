/*
 * Holds the data of highlighting languages and moves it to and from a structured element format. A
 * language element contains an extensions element and then its rules; a rule holds its name, a
 * style element and one definition element whose name tells the kind. Reading and writing walk
 * this nesting in the same order, each type handling its own element, so a change on one side
 * needs its match on the other. Neither the built-in flag nor the language's name is written: the
 * flag comes from the constructor's caller.
 */
#include "language.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>
#include <core/services/text/parseproblem.h>
#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>

#include <QRegularExpression>

namespace Kelvane::TextView {

namespace {

const QString s_languageElement = QStringLiteral("language");
const QString s_extensionsElement = QStringLiteral("extensions");
const QString s_ruleElement = QStringLiteral("rule");
const QString s_styleElement = QStringLiteral("style");
// Shared by the extensions element and the keyword definition, so changing it alters both.
const QString s_words = QStringLiteral("words");
const QString s_name = QStringLiteral("name");
const QString s_ignoreCase = QStringLiteral("ignoreCase");
const QString s_start = QStringLiteral("start");
const QString s_end = QStringLiteral("end");
const QString s_escape = QStringLiteral("escape");
const QString s_trueText = QStringLiteral("true");
const QString s_falseText = QStringLiteral("false");
// Both split at blanks, since writing joins with one blank.
const QString s_extensionSeparator = QStringLiteral(" ");
const QString s_keywordSeparator = QStringLiteral("\\s+");

// Element names come straight from the enumerator names, and HighlightRule::read turns them back
// into kinds. Renaming an enumerator therefore changes the file format, and files with the old
// name no longer load.
QString kindElement(RuleKind kind)
{
    const std::string_view name = Core::enumName(kind);
    // The length is passed because a string_view need not end in a null character.
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// Anything but "true", in whatever case, counts as false: "TRUE" is true, "yes" and "1" are false.
// No text makes the read fail.
bool readBoolean(const QString& text)
{
    return text.compare(s_trueText, Qt::CaseInsensitive) == 0;
}

QString booleanText(bool value)
{
    return value ? s_trueText : s_falseText;
}

int readComponent(Core::StructuredReader& reader, const QString& attribute)
{
    const QString text = reader.attribute(attribute);
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // This also catches numbers too large for an int: "99999999999" fails the read, while "300"
    // gets as far as the clamp below.
    if (!ok)
        throw reader.problem(
            QStringLiteral("The colour component %1 is not a number: '%2'").arg(attribute, text));
    if (value < 0 || value > 255) {
        // Reported as an exception object but not thrown, so the read goes on with the nearest
        // limit: 300 becomes 255 and -5 becomes 0.
        Core::ProblemHook::report(std::make_exception_ptr(reader.problem(
            QStringLiteral("The colour component %1 is outside 0 to 255 and was taken as %2: %3")
                .arg(attribute)
                .arg(std::clamp(value, 0, 255))
                .arg(value))));
        return std::clamp(value, 0, 255);
    }
    return value;
}

} // namespace

QString kindLabel(RuleKind kind)
{
    switch (kind) {
    case RuleKind::Keywords:
        return QStringLiteral("Keywords");
    case RuleKind::EndOfLine:
        return QStringLiteral("To the end of the line");
    case RuleKind::SingleLine:
        return QStringLiteral("Delimited on one line");
    case RuleKind::MultiLine:
        return QStringLiteral("Delimited over lines");
    }
    throw Core::Checks::unhandledValue(kind);
}

QStringList splitWords(const QString& text, const QString& separatorPattern)
{
    // Handled apart because the test for separators-only text further down would otherwise turn an
    // empty text into an empty list.
    if (text.isEmpty())
        return {QString()};
    QStringList pieces = text.split(QRegularExpression(separatorPattern));
    // Only empty pieces at the end go; those at the start or in the middle stay. Split at "\s+",
    // "a b " gives "a", "b", "" and ends as "a", "b", while " a" keeps its leading empty piece.
    // For " " the pieces are two empty ones, of which this loop leaves one.
    while (pieces.size() > 1 && pieces.last().isEmpty())
        pieces.removeLast();
    // A text made of separators only leaves nothing, as such a split does.
    if (pieces.size() == 1 && pieces.first().isEmpty())
        return {};
    return pieces;
}

RuleStyle RuleStyle::read(Core::StructuredReader& reader)
{
    reader.readStart(s_styleElement);
    RuleStyle style;
    style.red = readComponent(reader, QStringLiteral("red"));
    style.green = readComponent(reader, QStringLiteral("green"));
    style.blue = readComponent(reader, QStringLiteral("blue"));
    style.flags = (readBoolean(reader.attribute(QStringLiteral("bold"))) ? BOLD : 0)
        | (readBoolean(reader.attribute(QStringLiteral("italic"))) ? ITALIC : 0);
    reader.readEnd(s_styleElement);
    return style;
}

void RuleStyle::write(Core::StructuredWriter& writer) const
{
    writer.startElement(s_styleElement);
    writer.setAttribute(QStringLiteral("red"), QString::number(red));
    writer.setAttribute(QStringLiteral("green"), QString::number(green));
    writer.setAttribute(QStringLiteral("blue"), QString::number(blue));
    // The masked value is 0 or the bit itself, and the conversion to bool makes any nonzero value
    // "true"; for italic that is 2, not 1.
    writer.setAttribute(QStringLiteral("bold"), booleanText(flags & BOLD));
    writer.setAttribute(QStringLiteral("italic"), booleanText(flags & ITALIC));
    writer.endElement(s_styleElement);
}

RuleDefinition::~RuleDefinition() = default;

void KeywordDefinition::read(Core::StructuredReader& reader)
{
    const QString element = kindElement(RuleKind::Keywords);
    reader.readStart(element);
    ignoreCase = readBoolean(reader.attribute(s_ignoreCase));
    // Runs of blanks, tabs or line breaks count as one separator, so a word list may be wrapped
    // freely. An empty attribute gives one empty word, not an empty list.
    words = splitWords(reader.attribute(s_words), s_keywordSeparator);
    reader.readEnd(element);
}

void KeywordDefinition::write(Core::StructuredWriter& writer) const
{
    const QString element = kindElement(RuleKind::Keywords);
    writer.startElement(element);
    writer.setAttribute(s_ignoreCase, booleanText(ignoreCase));
    // Words must not contain white space themselves: "unsigned int" stored as one word would come
    // back as two.
    writer.setAttribute(s_words, words.join(u' '));
    writer.endElement(element);
}

std::unique_ptr<RuleDefinition> KeywordDefinition::clone() const
{
    return std::make_unique<KeywordDefinition>(*this);
}

const QString DelimitedDefinition::DEFAULT_START = QStringLiteral("/*");
const QString DelimitedDefinition::DEFAULT_END = QStringLiteral("*/");

DelimitedDefinition::DelimitedDefinition(RuleKind kind)
    : m_kind(kind)
{
    // Keywords has its own class, and m_kind names the element that read and write use, so this
    // kind would produce a keyword element with delimiter attributes.
    if (kind == RuleKind::Keywords)
        throw Core::Checks::unhandledValue(kind);
}

void DelimitedDefinition::read(Core::StructuredReader& reader)
{
    const QString element = kindElement(m_kind);
    reader.readStart(element);
    startSequence = reader.attribute(s_start);
    // An EndOfLine element carries no end attribute, so endSequence keeps the value it had, which
    // is the default for a new definition.
    if (m_kind != RuleKind::EndOfLine)
        endSequence = reader.attribute(s_end);
    // An empty escape attribute means no escape character, like a missing one.
    const std::optional<QString> escape = reader.optionalAttribute(s_escape);
    // Only the first character counts; further ones in the attribute are ignored.
    escapeCharacter = escape && !escape->isEmpty() ? escape->at(0) : QChar();
    reader.readEnd(element);
}

void DelimitedDefinition::write(Core::StructuredWriter& writer) const
{
    const QString element = kindElement(m_kind);
    writer.startElement(element);
    writer.setAttribute(s_start, startSequence);
    if (m_kind != RuleKind::EndOfLine)
        writer.setAttribute(s_end, endSequence);
    // Left out when there is no escape character, which read turns back into a null character.
    if (!escapeCharacter.isNull())
        writer.setAttribute(s_escape, QString(escapeCharacter));
    writer.endElement(element);
}

std::unique_ptr<RuleDefinition> DelimitedDefinition::clone() const
{
    return std::make_unique<DelimitedDefinition>(*this);
}

// The one place that maps a kind to its class, used when reading files and when the editor changes
// a rule's kind. A new kind needs a case here and in kindLabel.
std::unique_ptr<RuleDefinition> createDefinition(RuleKind kind)
{
    switch (kind) {
    case RuleKind::Keywords:
        return std::make_unique<KeywordDefinition>();
    case RuleKind::EndOfLine:
    case RuleKind::SingleLine:
    case RuleKind::MultiLine:
        return std::make_unique<DelimitedDefinition>(kind);
    }
    throw Core::Checks::unhandledValue(kind);
}

const QString HighlightRule::DEFAULT_NAME = QStringLiteral("new rule");

HighlightRule::HighlightRule()
    : name(DEFAULT_NAME)
    , m_definition(std::make_unique<KeywordDefinition>())
{ }

HighlightRule::HighlightRule(const QString& ruleName, const RuleStyle& ruleStyle,
                             std::unique_ptr<RuleDefinition> definition)
    : name(ruleName)
    , style(ruleStyle)
    , m_definition(std::move(definition))
{
    // Checks the member, since the parameter is already empty after the move. The class relies on
    // a definition being present: definition(), write and copying dereference it without a test.
    // Only a moved-from rule lacks one, and it may just be assigned to or destroyed.
    Core::Preconditions::checkNotNull(m_definition);
}

// Cloning gives the copy its own definition of the same concrete class, so editing one rule leaves
// the other untouched.
HighlightRule::HighlightRule(const HighlightRule& other)
    : name(other.name)
    , style(other.style)
    , m_definition(other.m_definition->clone())
{ }

HighlightRule& HighlightRule::operator=(const HighlightRule& other)
{
    if (this != &other) {
        name = other.name;
        style = other.style;
        // The old definition is destroyed here, so references obtained earlier from definition()
        // no longer hold.
        m_definition = other.m_definition->clone();
    }
    return *this;
}

HighlightRule::~HighlightRule() = default;

void HighlightRule::setDefinition(std::unique_ptr<RuleDefinition> definition)
{
    Core::Preconditions::checkNotNull(definition);
    // Destroys the previous definition; whoever still refers to it has to let go before this call.
    m_definition = std::move(definition);
}

HighlightRule HighlightRule::read(Core::StructuredReader& reader)
{
    reader.readStart(s_ruleElement);
    const QString name = reader.attribute(s_name);
    const RuleStyle style = RuleStyle::read(reader);
    // The kind must be known before an object can be made, so the name is only peeked at;
    // definition->read then consumes the same start element. For example, "SingleLine" leads to a
    // DelimitedDefinition, which in turn expects an element called "SingleLine".
    const QString kindName = reader.peekStartName();
    const std::optional<RuleKind> kind = Core::enumFromName<RuleKind>(kindName.toStdString());
    if (!kind)
        throw Core::IllegalArgument(
            QStringLiteral("No constant of RuleKind is named '%1'").arg(kindName));
    std::unique_ptr<RuleDefinition> definition = createDefinition(*kind);
    definition->read(reader);
    reader.readEnd(s_ruleElement);
    return HighlightRule(name, style, std::move(definition));
}

void HighlightRule::write(Core::StructuredWriter& writer) const
{
    writer.startElement(s_ruleElement);
    writer.setAttribute(s_name, name);
    style.write(writer);
    m_definition->write(writer);
    writer.endElement(s_ruleElement);
}

Language::Language(bool builtIn, std::vector<HighlightRule> rules, QStringList extensions)
    : m_builtIn(builtIn)
    , m_rules(std::move(rules))
    , m_extensions(std::move(extensions))
{ }

Language::Language(bool builtIn, Core::StructuredReader& reader)
    : m_builtIn(builtIn)
{
    read(reader);
}

QStringList Language::ruleNames() const
{
    QStringList names;
    for (const HighlightRule& rule : m_rules)
        names.append(rule.name);
    return names;
}

// Replaces the extensions and rules in place and keeps the built-in flag. There is no rollback: if
// a rule fails to read, the new extensions and the rules read before it remain.
void Language::read(Core::StructuredReader& reader)
{
    reader.readStart(s_languageElement);
    reader.readStart(s_extensionsElement);
    m_extensions.clear();
    // The separator is a single blank, so two in a row leave an empty extension between them: "h
    // cpp" gives "h", "", "cpp". Trimming removes other white space, such as tabs, around a piece.
    for (const QString& extension : splitWords(reader.attribute(s_words), s_extensionSeparator))
        m_extensions.append(extension.trimmed());
    reader.readEnd(s_extensionsElement);
    m_rules.clear();
    // Each start element up to the end of the language is taken as a rule, and file order becomes
    // the order in which rules are tried.
    while (reader.nextIsStart())
        m_rules.push_back(HighlightRule::read(reader));
    reader.readEnd(s_languageElement);
}

void Language::write(Core::StructuredWriter& writer) const
{
    writer.startElement(s_languageElement);
    writer.startElement(s_extensionsElement);
    // Joined with the same single blank that read splits at, so an extension containing a blank
    // would come back as two.
    writer.setAttribute(s_words, m_extensions.join(u' '));
    writer.endElement(s_extensionsElement);
    for (const HighlightRule& rule : m_rules)
        rule.write(writer);
    writer.endElement(s_languageElement);
}

} // namespace Kelvane::TextView
