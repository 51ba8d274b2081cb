/*
 * Prepares the filter once in the constructor, folded and, for regular expressions, compiled, so
 * that matches only folds or scans the candidate.
 */
#include "pickmatcher.h"

#include <core/services/failures/checks.h>

namespace Kelvane::Ui {

int textMatcherMode(MatchMode mode)
{
    switch (mode) {
    case MatchMode::CONTAINS:
        return 0;
    case MatchMode::EXACT:
        return 3;
    case MatchMode::STARTS_WITH:
        return 1;
    case MatchMode::REGULAR_EXPRESSION:
        return 2;
    }
    throw Core::Checks::unhandledValue(mode);
}

PickMatcher::PickMatcher(MatchMode mode, const QString& filter)
    : m_mode(mode)
    , m_filter(filter)
    , m_foldedFilter(filter.toCaseFolded())
{
    // Anchoring groups the whole pattern, so "a|b" accepts "a" or "b" but not "ab"; hasMatch alone
    // would accept a partial match. An empty filter needs no expression, because matches returns
    // before using it.
    if (mode == MatchMode::REGULAR_EXPRESSION && !filter.isEmpty()) {
        m_expression = QRegularExpression(QRegularExpression::anchoredPattern(filter),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::UseUnicodePropertiesOption);
    }
}

bool PickMatcher::matches(const QString& text) const
{
    if (m_filter.isEmpty())
        return true;
    switch (m_mode) {
    case MatchMode::CONTAINS:
        // Both sides must be folded: the filter "Ab", held as "ab", is found in "CAB" as "cab".
        return text.toCaseFolded().contains(m_foldedFilter);
    case MatchMode::EXACT:
        return text.toCaseFolded() == m_foldedFilter;
    case MatchMode::STARTS_WITH:
        return text.toCaseFolded().startsWith(m_foldedFilter);
    case MatchMode::REGULAR_EXPRESSION:
        return m_expression.isValid() && m_expression.match(text).hasMatch();
    }
    throw Core::Checks::unhandledValue(m_mode);
}

} // namespace Kelvane::Ui
