/*
 * Wraps the failure that kept a contribution from being made in a CoreFailure naming its kind, id
 * and bundle, and reports it. Each call reports; ContributionList filters out repeats before
 * calling.
 */
#include "contributionlist.h"

#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>

namespace Kelvane::Core {

using namespace Qt::StringLiterals;

void reportLeftOutContribution(const QString& kind, const Platform::Contribution& contribution,
                               std::exception_ptr failure)
{
    ProblemHook::report(std::make_exception_ptr(CoreFailure(
        u"The "_s + kind + u" '"_s + contribution.id() + u"' of the bundle '"_s
        + contribution.contributorName() + u"' is left out: "_s + failureText(failure))));
}

} // namespace Kelvane::Core
