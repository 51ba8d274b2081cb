#pragma once

#include <core/services/failures/enums.h>

#include <QHashFunctions>
#include <QString>
#include <QVariant>

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace Kelvane::Core {

namespace Internal {

/// A raw or smart pointer: its value stands for the object it points at.
template<typename T>
concept PointerLike = std::is_pointer_v<T> || requires(const T& value)
{
    {
        value.get()
        } -> std::convertible_to<const volatile void*>;
    *value;
};

template<typename T>
concept Hashable = requires(const T& value)
{
    qHash(value, std::size_t());
}
|| requires(const T& value)
{
    std::hash<T>()(value);
};

template<typename T>
std::size_t hashOf(const T& value)
{
    if constexpr (requires { qHash(value, std::size_t()); })
        return static_cast<std::size_t>(qHash(value, std::size_t()));
    else
        return std::hash<T>()(value);
}

template<typename T>
const volatile void* addressOf(const T& pointer)
{
    if constexpr (std::is_pointer_v<T>)
        return pointer;
    else
        return pointer.get();
}

} // namespace Internal

/// What the core means by absence, identity, equality, hashing and the text form of a
/// value. A pointer (raw or smart) stands for the object it points at: its identity is the
/// address, its equality that of the object when the object's type has `==` (and its
/// address otherwise), and null is absent. Other values have no identity apart from their
/// value, so for them identity is equality. All static; safe on any thread.
class Objects
{
public:
    Objects() = delete;

    /// Whether the value is none: a null pointer, a null QString, an invalid QVariant or an
    /// empty optional. Other values are always present.
    template<typename T>
    static bool isAbsent(const T& value)
    {
        if constexpr (Internal::PointerLike<T>)
            return Internal::addressOf(value) == nullptr;
        else if constexpr (std::is_same_v<T, QString>)
            return value.isNull();
        else if constexpr (std::is_same_v<T, QVariant>)
            return !value.isValid();
        else if constexpr (requires { value.has_value(); })
            return !value.has_value();
        else
            return false;
    }

    /// Identity: pointers by address, other values by equality.
    template<typename T>
    static bool same(const T& a, const T& b)
    {
        if constexpr (Internal::PointerLike<T>)
            return Internal::addressOf(a) == Internal::addressOf(b);
        else
            return a == b;
    }

    /// The value's own equality; two absent values are equal, absent and present are not.
    template<typename T>
    static bool equal(const T& a, const T& b)
    {
        if constexpr (Internal::PointerLike<T>) {
            if (same(a, b))
                return true;
            if (isAbsent(a) || isAbsent(b))
                return false;
            if constexpr (std::equality_comparable<std::remove_cvref_t<decltype(*a)>>)
                return *a == *b;
            else
                return false;
        } else {
            return a == b;
        }
    }

    /// A hash consistent with same().
    template<typename T>
    static std::size_t identityHash(const T& value)
    {
        if constexpr (Internal::PointerLike<T>)
            return std::hash<const volatile void*>()(Internal::addressOf(value));
        else
            return Internal::hashOf(value);
    }

    /// A hash consistent with equal(). The object a pointer points at must be hashable when
    /// its type has `==`: a hashed container needs both.
    template<typename T>
    static std::size_t equalityHash(const T& value)
    {
        if constexpr (Internal::PointerLike<T>) {
            using Pointee = std::remove_cvref_t<decltype(*value)>;
            if constexpr (std::equality_comparable<Pointee>) {
                static_assert(Internal::Hashable<Pointee>,
                              "a type with == needs a hash to be compared by equality");
                return isAbsent(value) ? 0 : Internal::hashOf(*value);
            } else {
                return identityHash(value);
            }
        } else {
            return Internal::hashOf(value);
        }
    }

    /// The text form of a value: texts as they are, numbers in decimal, booleans as "true"
    /// or "false", KELVANE_ENUM constants by name, objects through their toString(), a
    /// pointer through what it points at, a QVariant through its conversion to text (its
    /// type name when it has none). An absent value gives "null".
    template<typename T>
    static QString text(const T& value)
    {
        if (isAbsent(value))
            return nullText();
        if constexpr (Internal::PointerLike<T> || requires { value.has_value(); })
            return text(*value);
        else if constexpr (std::is_same_v<T, QString>)
            return value;
        else if constexpr (std::is_same_v<T, bool>)
            return value ? QStringLiteral("true") : QStringLiteral("false");
        else if constexpr (std::is_arithmetic_v<T>)
            return QString::number(value);
        else if constexpr (std::is_enum_v<T> && requires { kelvaneEnumNames(value); })
            return QString::fromLatin1(enumName(value));
        else if constexpr (std::is_same_v<T, QVariant>)
            return value.canConvert(QMetaType::fromType<QString>())
                ? orNull(value.toString())
                : QString::fromLatin1(value.typeName());
        else
            return orNull(QString(value.toString()));
    }

private:
    static QString nullText() { return QStringLiteral("null"); }
    static QString orNull(const QString& text) { return text.isNull() ? nullText() : text; }
};

} // namespace Kelvane::Core
