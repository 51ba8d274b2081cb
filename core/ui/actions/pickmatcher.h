#pragma once

#include <core/services/failures/enums.h>
#include <core/ui/ui_export.h>

#include <QRegularExpression>
#include <QString>

namespace Kelvane::Ui {

/// How a pick list matches its candidates against the filter text.
KELVANE_ENUM(MatchMode, CONTAINS, EXACT, STARTS_WITH, REGULAR_EXPRESSION)

/// The text-matcher number of the mode: CONTAINS 0, STARTS_WITH 1, REGULAR_EXPRESSION 2,
/// EXACT 3.
KELVANE_CORE_UI_EXPORT int textMatcherMode(MatchMode mode);

/// Whether a candidate's text matches a filter text under a mode. Matching ignores case
/// (Unicode case folding); an empty filter matches everything; a regular expression must
/// match the whole text, and one that is not valid matches nothing (it never throws). The
/// filter is prepared once, so one matcher serves a whole list. Any thread.
class KELVANE_CORE_UI_EXPORT PickMatcher
{
public:
    PickMatcher(MatchMode mode, const QString& filter);

    bool matches(const QString& text) const;
    MatchMode mode() const { return m_mode; }
    QString filter() const { return m_filter; }

private:
    MatchMode m_mode;
    QString m_filter;
    QString m_foldedFilter;
    QRegularExpression m_expression;
};

} // namespace Kelvane::Ui
