/*
 * Turns one line into one tag record by walking its characters through a state machine. Each state
 * decides whether a character is collected in m_buffer, skipped, refused, or moves the machine on;
 * the same buffer serves the tag name, the attribute names and the values in turn. Two flags, for
 * a leading and a trailing slash, settle the kind of the record once the line is used up. The
 * scanner is reused from line to line, so scanLine() sets all of this state afresh before it looks
 * at the text.
 */
#include "tagscanner.h"

#include <core/services/failures/checks.h>

namespace Kelvane::Core {

namespace {

bool isBlank(QChar character)
{
    // Line ends need no case here, because TagReader cuts them off before a line is scanned.
    return character == u' ' || character == u'\t';
}

QString stateText(ScanState state)
{
    return QString::fromLatin1(enumName(state));
}

TagSyntaxError unexpected(QChar character, ScanState state, int column)
{
    return TagSyntaxError(QLatin1String("Unexpected character '") + character
                              + QLatin1String("' in state ") + stateText(state),
                          column);
}

} // namespace

TagSyntaxError::TagSyntaxError(const QString& message, int column)
    : std::runtime_error(message.toStdString())
    , m_column(column)
{ }

TagSyntaxError::~TagSyntaxError() = default;

QString TagSyntaxError::message() const
{
    return QString::fromUtf8(what());
}

TagScanner::TagScanner()
{
    // The only moves the scanner makes; any other would be a fault in the scanner itself.
    m_machine.allow(ScanState::BEFORE_TAG, ScanState::TAG_OPENED);
    m_machine.allow(ScanState::TAG_OPENED, ScanState::IN_NAME);
    m_machine.allow(ScanState::IN_NAME, ScanState::BETWEEN_ATTRIBUTES);
    m_machine.allow(ScanState::IN_NAME, ScanState::AFTER_SLASH);
    m_machine.allow(ScanState::IN_NAME, ScanState::AFTER_TAG);
    m_machine.allow(ScanState::BETWEEN_ATTRIBUTES, ScanState::IN_ATTRIBUTE_NAME);
    m_machine.allow(ScanState::BETWEEN_ATTRIBUTES, ScanState::AFTER_SLASH);
    m_machine.allow(ScanState::BETWEEN_ATTRIBUTES, ScanState::AFTER_TAG);
    m_machine.allow(ScanState::IN_ATTRIBUTE_NAME, ScanState::AFTER_EQUALS);
    m_machine.allow(ScanState::AFTER_EQUALS, ScanState::IN_VALUE);
    m_machine.allow(ScanState::IN_VALUE, ScanState::BETWEEN_ATTRIBUTES);
    m_machine.allow(ScanState::AFTER_SLASH, ScanState::AFTER_TAG);
}

TagScanner::~TagScanner() = default;

// For <item id="5"/> the blank at column 6 completes the name, the quote at column 12 stores id
// with the value 5, and the slash at column 13 makes the record EMPTY.
TagRecord TagScanner::scanLine(const std::optional<QString>& line)
{
    // A column of -1 stands for an error that belongs to no single character.
    if (!line)
        throw TagSyntaxError(QStringLiteral("Unexpected end of text"), -1);

    m_machine.start(ScanState::BEFORE_TAG);
    m_closing = false;
    m_emptyMarked = true;
    m_buffer.clear();
    // Set only when a blank, a slash or a closing bracket ends the name, so a line that stops
    // within the name leaves it empty and is rejected after the loop.
    std::optional<QString> name;
    QString attributeName;
    TagAttributes attributes;

    const QString& text = *line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar character = text[i];
        // Columns start at 1 and count UTF-16 units, so a character outside the basic plane takes
        // up two.
        const int column = static_cast<int>(i) + 1;
        const ScanState state = *m_machine.currentState();
        switch (state) {
        case ScanState::BEFORE_TAG:
            if (character == u'<')
                m_machine.transitionTo(ScanState::TAG_OPENED);
            else if (!isBlank(character))
                throw unexpected(character, state, column);
            break;
        case ScanState::TAG_OPENED:
            m_buffer.clear();
            // Only a slash directly after the opening bracket marks an end tag; a later one marks
            // an empty element or, inside a quoted value, is plain text.
            if (character == u'/')
                m_closing = true;
            else
                m_buffer.append(character);
            m_machine.transitionTo(ScanState::IN_NAME);
            break;
        case ScanState::IN_NAME:
            if (isBlank(character)) {
                name = m_buffer;
                m_machine.transitionTo(ScanState::BETWEEN_ATTRIBUTES);
            } else if (character == u'/') {
                m_emptyMarked = true;
                name = m_buffer;
                m_machine.transitionTo(ScanState::AFTER_SLASH);
            } else if (character == u'>') {
                m_emptyMarked = false;
                name = m_buffer;
                m_machine.transitionTo(ScanState::AFTER_TAG);
            } else {
                m_buffer.append(character);
            }
            break;
        case ScanState::BETWEEN_ATTRIBUTES:
            if (isBlank(character))
                break;
            if (character == u'/') {
                m_emptyMarked = true;
                m_machine.transitionTo(ScanState::AFTER_SLASH);
            } else if (character == u'>') {
                m_emptyMarked = false;
                m_machine.transitionTo(ScanState::AFTER_TAG);
            } else {
                // Checked at the first character of a name, before the name is known, so a full
                // tag refuses even an attribute that would only replace an earlier one.
                if (attributes.size() >= maxAttributes)
                    throw TagSyntaxError(QLatin1String("More than ")
                                             + QString::number(maxAttributes)
                                             + QLatin1String(" attributes in one tag"),
                                         column);
                m_buffer.clear();
                m_buffer.append(character);
                m_machine.transitionTo(ScanState::IN_ATTRIBUTE_NAME);
            }
            break;
        case ScanState::IN_ATTRIBUTE_NAME:
            if (character == u'=') {
                // Saved now because the buffer is cleared for the value at the opening quote.
                attributeName = m_buffer;
                m_machine.transitionTo(ScanState::AFTER_EQUALS);
            } else {
                m_buffer.append(character);
            }
            break;
        case ScanState::AFTER_EQUALS:
            // The quote must follow the equals sign at once; a blank between them is refused.
            if (character != u'"')
                throw unexpected(character, state, column);
            m_buffer.clear();
            m_machine.transitionTo(ScanState::IN_VALUE);
            break;
        case ScanState::IN_VALUE:
            if (character == u'"') {
                // The first raw quote ends the value, since a quote within it is stored as &quot;
                // and is decoded only here. A repeated name overwrites: x="1" y="2" x="3" leaves x
                // as 3, still ahead of y.
                attributes.insert(attributeName, TagRecord::unescapeValue(m_buffer));
                m_machine.transitionTo(ScanState::BETWEEN_ATTRIBUTES);
            } else {
                m_buffer.append(character);
            }
            break;
        case ScanState::AFTER_SLASH:
            // Nothing may stand between the slash and the bracket, so <a/ > fails at column 4.
            if (character != u'>')
                throw unexpected(character, state, column);
            m_machine.transitionTo(ScanState::AFTER_TAG);
            break;
        case ScanState::AFTER_TAG:
            // Trailing blanks pass, but a line holds one tag only: <a></a> fails at column 4.
            if (!isBlank(character))
                throw unexpected(character, state, column);
            break;
        }
    }

    // Without a name there is nothing to report about the tag, so this comes first.
    if (!name)
        throw IllegalArgument(QStringLiteral("The line holds no complete tag name"));
    // Catches </a/>, which claims to be both an end tag and an empty element.
    if (m_closing && m_emptyMarked)
        throw TagSyntaxError(QLatin1String("End tag '") + *name
                                 + QLatin1String("' is marked as an empty-element tag"),
                             -1);
    const TagKind kind = m_closing ? TagKind::CLOSE
        : m_emptyMarked            ? TagKind::EMPTY
                                   : TagKind::OPEN;
    return TagRecord(*name, kind, std::move(attributes));
}

} // namespace Kelvane::Core
