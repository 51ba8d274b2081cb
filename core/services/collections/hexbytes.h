#pragma once

#include "arraylistview.h"
#include "labelprovider.h"
#include "objects.h"
#include <core/services/failures/checks.h>

#include <core/services/services_export.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <type_traits>

namespace Kelvane::Core {

/// Small helpers over arrays (QList) that every bundle uses. Arrays are values: the helpers
/// that "change" one return a new array. All static; safe on any thread.
class KELVANE_CORE_SERVICES_EXPORT HexBytes
{
public:
    HexBytes() = delete;

    /// The shared empty array of an element type; callers must not change it.
    template<typename T>
    static const QList<T>& emptyArray()
    {
        static const QList<T> empty;
        return empty;
    }
    /// The shared empty list of an element type; callers must not change it.
    template<typename T>
    static const QList<T>& emptyList()
    {
        static const QList<T> empty;
        return empty;
    }

    /// A new array: the element, then the array's elements in order.
    template<typename T>
    static QList<T> prepend(const std::type_identity_t<T>& element, const QList<T>& array)
    {
        QList<T> result;
        result.reserve(array.size() + 1);
        result.append(element);
        result.append(array);
        return result;
    }
    /// A new array: the array's elements in order, then the element.
    template<typename T>
    static QList<T> append(const QList<T>& array, const std::type_identity_t<T>& element)
    {
        QList<T> result;
        result.reserve(array.size() + 1);
        result.append(array);
        result.append(element);
        return result;
    }
    /// A new array without the last element; an empty array is an UncheckedFailure.
    template<typename T>
    static QList<T> dropLast(const QList<T>& array)
    {
        if (array.isEmpty())
            failDropLastOfEmpty();
        return array.first(array.size() - 1);
    }
    /// A new array holding only the object.
    template<typename T>
    static QList<T> arrayOf(const T& object)
    {
        return QList<T> {object};
    }
    /// A new list with room for 10, holding only the object.
    template<typename T>
    static QList<T> listOf(const T& object)
    {
        QList<T> list;
        list.reserve(s_listCapacity);
        list.append(object);
        return list;
    }
    /// A fixed-size list view over the array itself (no copy). The array must outlive the
    /// view and keep its storage: it is detached here, and must not be resized meanwhile.
    template<typename T>
    static ArrayListView<T> asList(QList<T>& array)
    {
        return ArrayListView<T>(std::span<T>(array.data(), static_cast<std::size_t>(array.size())));
    }
    /// The first position whose element is the object itself or equals it; -1 when none.
    template<typename T>
    static qsizetype indexOf(const QList<T>& array, const std::type_identity_t<T>& object)
    {
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (Objects::same(array[i], object) || Objects::equal(array[i], object))
                return i;
        }
        return -1;
    }
    /// Whether one of the tests, asked in order, accepts the object; false when there are
    /// none.
    template<typename T>
    static bool anyAccepts(const QList<std::function<bool(const std::type_identity_t<T>&)>>& tests,
                           const T& object)
    {
        for (const auto& test : tests) {
            if (test(object))
                return true;
        }
        return false;
    }

    /// The text that joining no elements gives.
    static QString emptyJoinText();
    /// The elements' text forms separated by single blanks; emptyJoinText() for an empty
    /// array. Every element must be present (UncheckedFailure otherwise).
    template<typename T>
    static QString joinTexts(const QList<T>& array)
    {
        QStringList texts;
        texts.reserve(array.size());
        for (const T& element : array) {
            if (Objects::isAbsent(element))
                failAbsentElement();
            texts.append(Objects::text(element));
        }
        return join(texts);
    }
    /// As joinTexts, with the provider's text of each element; a null text is "null".
    template<typename T>
    static QString joinLabels(const QList<T>& array, const LabelProvider& provider)
    {
        QStringList texts;
        texts.reserve(array.size());
        for (const T& element : array)
            texts.append(Objects::text(provider.text(QVariant::fromValue(element))));
        return join(texts);
    }

private:
    static constexpr qsizetype s_listCapacity = 10;

    static QString join(const QStringList& texts);
    [[noreturn]] static void failDropLastOfEmpty();
    [[noreturn]] static void failAbsentElement();
};

} // namespace Kelvane::Core
