/*
 * Hands the two failure cases of InstanceFactory to ProblemHook as exception pointers.
 */
#include "instancefactory.h"

#include <core/services/failures/enums.h>
#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>

#include <QString>

namespace Kelvane::Core::Internal {

void reportNoDefaultConstructor(const std::type_info& type)
{
    // Nothing was thrown in this case, so the failure is built here without a throw.
    ProblemHook::report(std::make_exception_ptr(
        CoreFailure(QStringLiteral("The type '") + QString::fromStdString(typeName(type))
                    + QStringLiteral("' has no public constructor without arguments."))));
}

void reportConstructorFailure(std::exception_ptr failure)
{
    ProblemHook::report(std::move(failure));
}

} // namespace Kelvane::Core::Internal
