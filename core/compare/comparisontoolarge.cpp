/*
 * Builds the user's message for a comparison given up as too costly and keeps both counts.
 */
#include "comparisontoolarge.h"

namespace Kelvane::Compare {

namespace {

QString messageFor(int countA, int countB, const QString& unit)
{
    // One arg call fills both places of %3: 2000000, 3 and "lines" give "matching 2000000 lines
    // against 3 lines". The unit goes in last, so a percent sign in it is not taken for a
    // placeholder.
    return QStringLiteral("These two inputs are too large and too different to compare: "
                          "matching %1 %3 against %2 %3 exactly would take more work than one "
                          "comparison may use.")
        .arg(countA)
        .arg(countB)
        .arg(unit);
}

} // namespace

ComparisonTooLarge::ComparisonTooLarge(int countA, int countB, const QString& unit)
    : Core::CoreFailure(messageFor(countA, countB, unit))
    , m_countA(countA)
    , m_countB(countB)
{ }

ComparisonTooLarge::~ComparisonTooLarge() = default;

QString ComparisonTooLarge::category() const
{
    return QStringLiteral("The comparison was stopped.");
}

} // namespace Kelvane::Compare
