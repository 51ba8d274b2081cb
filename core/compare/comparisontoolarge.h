#pragma once

#include <core/compare/compare_export.h>
#include <core/services/failures/failures.h>

#include <QString>

namespace Kelvane::Compare {

/// The failure of a comparison that would need more work or memory than one comparison may
/// use. Its message is meant for the user; the comparison shows it instead of a result.
class KELVANE_CORE_COMPARE_EXPORT ComparisonTooLarge : public Core::CoreFailure
{
public:
    /// `unit` names the compared items in the plural ("lines", "items").
    ComparisonTooLarge(int countA, int countB, const QString& unit);
    ~ComparisonTooLarge() override;

    int countA() const { return m_countA; }
    int countB() const { return m_countB; }
    QString category() const override;

private:
    int m_countA;
    int m_countB;
};

} // namespace Kelvane::Compare
