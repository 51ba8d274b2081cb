#include "tagscanner.h"

#include <core/services/util/checks.h>

#include <array>

namespace Kelvane::Core {

namespace {

constexpr int s_stateCount = 9;

// The only moves the scanner makes; anything else is a fault in the scanner itself.
constexpr std::array<std::array<bool, s_stateCount>, s_stateCount> s_allowed = [] {
    std::array<std::array<bool, s_stateCount>, s_stateCount> table {};
    const auto allow = [&table](ScanState from, ScanState to) {
        table[enumOrdinal(from)][enumOrdinal(to)] = true;
    };
    allow(ScanState::BEFORE_TAG, ScanState::TAG_OPENED);
    allow(ScanState::TAG_OPENED, ScanState::IN_NAME);
    allow(ScanState::IN_NAME, ScanState::BETWEEN_ATTRIBUTES);
    allow(ScanState::IN_NAME, ScanState::AFTER_SLASH);
    allow(ScanState::IN_NAME, ScanState::AFTER_TAG);
    allow(ScanState::BETWEEN_ATTRIBUTES, ScanState::IN_ATTRIBUTE_NAME);
    allow(ScanState::BETWEEN_ATTRIBUTES, ScanState::AFTER_SLASH);
    allow(ScanState::BETWEEN_ATTRIBUTES, ScanState::AFTER_TAG);
    allow(ScanState::IN_ATTRIBUTE_NAME, ScanState::AFTER_EQUALS);
    allow(ScanState::AFTER_EQUALS, ScanState::IN_VALUE);
    allow(ScanState::IN_VALUE, ScanState::BETWEEN_ATTRIBUTES);
    allow(ScanState::AFTER_SLASH, ScanState::AFTER_TAG);
    return table;
}();

bool isBlank(QChar character)
{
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

TagScanner::TagScanner() = default;

void TagScanner::start(ScanState state)
{
    m_state = state;
}

void TagScanner::transitionTo(ScanState state)
{
    if (!s_allowed[enumOrdinal(m_state)][enumOrdinal(state)])
        throw IllegalArgument(QLatin1String("Transition not allowed: ") + stateText(m_state)
                              + QLatin1String(" to ") + stateText(state));
    m_state = state;
}

TagRecord TagScanner::scanLine(const std::optional<QString>& line)
{
    if (!line)
        throw TagSyntaxError(QStringLiteral("Unexpected end of text"), -1);

    start(ScanState::BEFORE_TAG);
    m_closing = false;
    m_emptyMarked = true;
    m_buffer.clear();
    std::optional<QString> name;
    QString attributeName;
    TagAttributes attributes;

    const QString& text = *line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar character = text[i];
        const int column = static_cast<int>(i) + 1;
        switch (m_state) {
        case ScanState::BEFORE_TAG:
            if (character == u'<')
                transitionTo(ScanState::TAG_OPENED);
            else if (!isBlank(character))
                throw unexpected(character, m_state, column);
            break;
        case ScanState::TAG_OPENED:
            m_buffer.clear();
            if (character == u'/')
                m_closing = true;
            else
                m_buffer.append(character);
            transitionTo(ScanState::IN_NAME);
            break;
        case ScanState::IN_NAME:
            if (isBlank(character)) {
                name = m_buffer;
                transitionTo(ScanState::BETWEEN_ATTRIBUTES);
            } else if (character == u'/') {
                m_emptyMarked = true;
                name = m_buffer;
                transitionTo(ScanState::AFTER_SLASH);
            } else if (character == u'>') {
                m_emptyMarked = false;
                name = m_buffer;
                transitionTo(ScanState::AFTER_TAG);
            } else {
                m_buffer.append(character);
            }
            break;
        case ScanState::BETWEEN_ATTRIBUTES:
            if (isBlank(character))
                break;
            if (character == u'/') {
                m_emptyMarked = true;
                transitionTo(ScanState::AFTER_SLASH);
            } else if (character == u'>') {
                m_emptyMarked = false;
                transitionTo(ScanState::AFTER_TAG);
            } else {
                m_buffer.clear();
                m_buffer.append(character);
                transitionTo(ScanState::IN_ATTRIBUTE_NAME);
            }
            break;
        case ScanState::IN_ATTRIBUTE_NAME:
            if (character == u'=') {
                attributeName = m_buffer;
                transitionTo(ScanState::AFTER_EQUALS);
            } else {
                m_buffer.append(character);
            }
            break;
        case ScanState::AFTER_EQUALS:
            if (character != u'"')
                throw unexpected(character, m_state, column);
            m_buffer.clear();
            transitionTo(ScanState::IN_VALUE);
            break;
        case ScanState::IN_VALUE:
            if (character == u'"') {
                attributes.insert(attributeName, TagRecord::unescapeValue(m_buffer));
                transitionTo(ScanState::BETWEEN_ATTRIBUTES);
            } else {
                m_buffer.append(character);
            }
            break;
        case ScanState::AFTER_SLASH:
            if (character != u'>')
                throw unexpected(character, m_state, column);
            transitionTo(ScanState::AFTER_TAG);
            break;
        case ScanState::AFTER_TAG:
            if (!isBlank(character))
                throw unexpected(character, m_state, column);
            break;
        }
    }

    // Without a name there is nothing to report about the tag, so this comes first.
    if (!name)
        throw IllegalArgument(QStringLiteral("The line holds no complete tag name"));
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
