#pragma once

#include <core/services/services_export.h>

#include <exception>
#include <memory>
#include <type_traits>
#include <typeinfo>

namespace Kelvane::Core {

namespace Internal {
/// Shows the user (through ProblemHook) that the type has no usable public constructor
/// without arguments.
KELVANE_CORE_SERVICES_EXPORT void reportNoDefaultConstructor(const std::type_info& type);
/// Shows the user (through ProblemHook) the failure of a constructor.
KELVANE_CORE_SERVICES_EXPORT void reportConstructorFailure(std::exception_ptr failure);
} // namespace Internal

/// Makes objects of the type T through its public constructor without arguments. A failure
/// is shown to the user through ProblemHook and never passes to the caller.
template<typename T>
class InstanceFactory
{
public:
    InstanceFactory() = default;

    /// A new object of T; null when T has no usable public constructor without arguments
    /// (an abstract type, say) or the constructor fails. The caller owns the object.
    std::unique_ptr<T> createInstance() const
    {
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            try {
                return std::make_unique<T>();
            } catch (...) {
                Internal::reportConstructorFailure(std::current_exception());
                return nullptr;
            }
        } else {
            Internal::reportNoDefaultConstructor(typeid(T));
            return nullptr;
        }
    }
};

} // namespace Kelvane::Core
