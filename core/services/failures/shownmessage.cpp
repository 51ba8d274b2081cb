/*
 * Follows the causes of nested core failures down to the first failure that wraps nothing and
 * returns its plain message. The two overloads call each other, one level per cause.
 */
#include "shownmessage.h"

#include "failures.h"

namespace Kelvane::Core {

QString shownMessage(const std::exception& failure)
{
    if (const auto* core = dynamic_cast<const CoreFailure*>(&failure); core && core->cause())
        return shownMessage(core->cause());
    return failureMessage(failure);
}

QString shownMessage(const std::exception_ptr& failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& caught) {
        return shownMessage(caught);
    } catch (...) {
        return failureMessage(failure);
    }
}

} // namespace Kelvane::Core
