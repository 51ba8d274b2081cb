#pragma once

#include "enums.h"
#include "failures.h"

#include <core/services/services_export.h>

#include <QString>

#include <functional>
#include <optional>
#include <typeinfo>

namespace Kelvane::Core {

/// A completion callback; Checks::doNothing() gives one that does nothing.
using Callback = std::function<void()>;

/// Factories of the illegal-argument failures for the recurring cases. The factories never
/// throw: the caller throws what they return (`throw Checks::badIndex(column);`).
/// All operations are static and may be called from any thread.
class KELVANE_CORE_SERVICES_EXPORT Checks
{
public:
    Checks() = delete;

    /// For the default branch of a switch over an enumeration declared with KELVANE_ENUM:
    /// names the constant (as declared) and its enumeration type.
    template<typename E>
    static IllegalArgument unhandledValue(E value)
    {
        return unhandledValueNamed(QString::fromLatin1(enumName(value)),
                                   QString::fromStdString(typeName(typeid(E))));
    }
    template<typename E>
    static IllegalArgument unhandledValue(const std::optional<E>& value)
    {
        return value ? unhandledValue(*value) : unhandledNullValue();
    }
    static IllegalArgument unhandledValueNamed(const QString& constantName,
                                               const QString& enumerationType);
    static IllegalArgument unhandledNullValue();

    static IllegalArgument badIndex(int index);
    static IllegalArgument badChar(QChar character);
    /// A null text is written as "null".
    static IllegalArgument badText(const QString& text);
    /// For any value, given by its text form; a null text stands for an absent value.
    static IllegalArgument badObject(const QString& textForm);

    /// For the last branch after a chain of type tests: names the value's run-time type.
    template<typename T>
    static IllegalArgument badArgument(const T* value)
    {
        if (!value)
            return badNullArgument();
        return badArgumentOfType(typeid(*value));
    }
    static IllegalArgument badArgumentOfType(const std::type_info& runtimeType);
    static IllegalArgument badNullArgument();

    /// For an operation that a type does not support.
    static IllegalArgument unsupported();

    /// True when every character is a decimal digit by the Unicode rules (true for "").
    static bool allCharsMatch(const QString& text);
    /// Suspends the calling thread; 0 only yields. A negative time is an illegal argument.
    static void sleepQuietly(qint64 milliseconds);
    /// A completion callback that does nothing.
    static Callback doNothing();
};

/// Checks that throw an UncheckedFailure at once. The caller's message is appended as it
/// is; a null message is written as "null".
class KELVANE_CORE_SERVICES_EXPORT Preconditions
{
public:
    Preconditions() = delete;

    static void checkArgument(bool condition);
    static void checkArgument(bool condition, const QString& message);

    template<typename T>
    static void checkNotNull(const T& value)
    {
        if (isAbsent(value))
            failNotNull(defaultText());
    }
    template<typename T>
    static void checkNotNull(const T& value, const QString& message)
    {
        if (isAbsent(value))
            failNotNull(message);
    }
    template<typename T>
    static void checkNull(const T& value)
    {
        if (!isAbsent(value))
            failNull(defaultText());
    }
    template<typename T>
    static void checkNull(const T& value, const QString& message)
    {
        if (!isAbsent(value))
            failNull(message);
    }

private:
    template<typename T>
    static bool isAbsent(const T& value)
    {
        if constexpr (std::is_same_v<T, QString>)
            return value.isNull();
        else if constexpr (requires { value.has_value(); })
            return !value.has_value();
        else
            return value == nullptr;
    }
    static QString defaultText();
    [[noreturn]] static void failNotNull(const QString& message);
    [[noreturn]] static void failNull(const QString& message);
};

} // namespace Kelvane::Core
