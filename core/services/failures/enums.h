#pragma once

#include <core/services/services_export.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace Kelvane::Core {

namespace Internal {
/// Splits the stringified enumerator list of KELVANE_ENUM ("A, B, C") into its names.
KELVANE_CORE_SERVICES_EXPORT std::vector<std::string_view> splitEnumNames(const char* list);
} // namespace Internal

/// The readable full name of a type ("Kelvane::Core::TagKind"), demangled.
KELVANE_CORE_SERVICES_EXPORT std::string typeName(const std::type_info& type);

/// The names of an enumeration declared with KELVANE_ENUM, in ordinal order.
template<typename E>
std::span<const std::string_view> enumNames()
{
    return kelvaneEnumNames(E {});
}

/// The ordinal of an enumeration constant: its position in the declaration.
template<typename E>
constexpr int enumOrdinal(E value)
{
    return static_cast<int>(value);
}

/// The name of an enumeration constant exactly as declared ("OPEN").
template<typename E>
std::string_view enumName(E value)
{
    const auto names = enumNames<E>();
    const auto ordinal = static_cast<std::size_t>(enumOrdinal(value));
    return ordinal < names.size() ? names[ordinal] : std::string_view();
}

/// Every constant of the enumeration, in ordinal order.
template<typename E>
std::vector<E> enumValues()
{
    std::vector<E> values;
    const auto count = enumNames<E>().size();
    values.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(static_cast<E>(i));
    return values;
}

/// The constant with the given name, none when no constant has it.
template<typename E>
std::optional<E> enumFromName(std::string_view name)
{
    const auto names = enumNames<E>();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return static_cast<E>(i);
    }
    return std::nullopt;
}

} // namespace Kelvane::Core

/// Declares `enum class Type` with the listed constants (ordinals 0, 1, …, no explicit
/// values) and makes their names available to enumName, enumValues and enumFromName.
/// For use at namespace scope.
#define KELVANE_ENUM(Type, ...)                                                                    \
    enum class Type { __VA_ARGS__ };                                                               \
    [[maybe_unused]] inline const std::vector<std::string_view>& kelvaneEnumNames(Type)            \
    {                                                                                              \
        static const auto names = ::Kelvane::Core::Internal::splitEnumNames(#__VA_ARGS__);         \
        return names;                                                                              \
    }

/// KELVANE_ENUM for an enumeration declared inside a class.
#define KELVANE_NESTED_ENUM(Type, ...)                                                             \
    enum class Type { __VA_ARGS__ };                                                               \
    friend const std::vector<std::string_view>& kelvaneEnumNames(Type)                             \
    {                                                                                              \
        static const auto names = ::Kelvane::Core::Internal::splitEnumNames(#__VA_ARGS__);         \
        return names;                                                                              \
    }
