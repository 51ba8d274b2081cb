#pragma once

#include "objects.h"
#include <core/services/failures/checks.h>

#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <span>

namespace Kelvane::Core {

template<typename T>
class ArrayListViewIterator;

/// A fixed-size list over an existing array, without a copy: reading and replacing go
/// straight to the array, and the to-array operations hand out the array itself. Every
/// operation that would change the size fails with Checks::unsupported(). The array must
/// stay where it is while the view is used (as for any span). Equality is identity: the
/// type has no ==.
template<typename T>
class ArrayListView
{
public:
    /// A view over the array; nothing is copied.
    explicit ArrayListView(std::span<T> array)
        : m_array(array)
    { }

    /// The array the view reads and writes.
    std::span<T> backingArray() const { return m_array; }

    qsizetype size() const { return static_cast<qsizetype>(m_array.size()); }
    bool isEmpty() const { return m_array.empty(); }

    /// Element i; a position outside the array is a bad index.
    T& get(qsizetype i) const { return m_array[checked(i)]; }
    /// Replaces element i in the array and returns the element it held.
    T set(qsizetype i, T value) const
    {
        T& slot = m_array[checked(i)];
        T old = std::move(slot);
        slot = std::move(value);
        return old;
    }

    /// Absent o: whether an element is absent; otherwise whether an element is o itself or
    /// equal to it.
    bool contains(const T& o) const
    {
        for (const T& element : m_array) {
            if (Objects::isAbsent(o) ? Objects::isAbsent(element)
                                     : Objects::same(element, o) || Objects::equal(o, element))
                return true;
        }
        return false;
    }
    /// Whether contains() holds for every element of `c` (true for an empty `c`).
    bool containsAll(std::span<const T> c) const
    {
        for (const T& o : c) {
            if (!contains(o))
                return false;
        }
        return true;
    }

    /// The first position whose element is o itself, by identity (unlike contains); -1
    /// when there is none.
    qsizetype indexOf(const T& o) const
    {
        for (std::size_t i = 0; i < m_array.size(); ++i) {
            if (Objects::same(m_array[i], o))
                return static_cast<qsizetype>(i);
        }
        return -1;
    }
    /// The last position whose element is o itself, by identity; -1 when there is none.
    qsizetype lastIndexOf(const T& o) const
    {
        for (std::size_t i = m_array.size(); i-- > 0;) {
            if (Objects::same(m_array[i], o))
                return static_cast<qsizetype>(i);
        }
        return -1;
    }

    ArrayListViewIterator<T> iterator() const { return ArrayListViewIterator<T>(*this); }
    ArrayListViewIterator<T> listIterator() const { return ArrayListViewIterator<T>(*this); }
    /// An iterator whose next element is element i (0 .. size).
    ArrayListViewIterator<T> listIterator(qsizetype i) const
    {
        return ArrayListViewIterator<T>(*this, i);
    }

    /// The backing array itself.
    std::span<T> toArray() const { return m_array; }
    /// The backing array itself; the argument is not used.
    std::span<T> toArray(std::span<const T> /*ignored*/) const { return m_array; }
    /// None: the view offers no sub-list views.
    std::optional<ArrayListView> subList(qsizetype /*from*/, qsizetype /*to*/) const
    {
        return std::nullopt;
    }

    /// The size never changes: these fail with Checks::unsupported().
    [[noreturn]] void add(const T& /*element*/) const { throw Checks::unsupported(); }
    [[noreturn]] void add(qsizetype /*i*/, const T& /*element*/) const
    {
        throw Checks::unsupported();
    }
    [[noreturn]] void addAll(std::span<const T> /*c*/) const { throw Checks::unsupported(); }
    [[noreturn]] void addAll(qsizetype /*i*/, std::span<const T> /*c*/) const
    {
        throw Checks::unsupported();
    }
    [[noreturn]] void clear() const { throw Checks::unsupported(); }
    [[noreturn]] void removeAt(qsizetype /*i*/) const { throw Checks::unsupported(); }
    [[noreturn]] void remove(const T& /*element*/) const { throw Checks::unsupported(); }
    [[noreturn]] void removeAll(std::span<const T> /*c*/) const { throw Checks::unsupported(); }
    [[noreturn]] void retainAll(std::span<const T> /*c*/) const { throw Checks::unsupported(); }

    /// Range-for over the backing array.
    auto begin() const { return m_array.begin(); }
    auto end() const { return m_array.end(); }

private:
    std::size_t checked(qsizetype i) const
    {
        if (i < 0 || i >= size())
            throw Checks::badIndex(static_cast<int>(i));
        return static_cast<std::size_t>(i);
    }

    std::span<T> m_array;
};

/// The bidirectional iterator of an ArrayListView: the cursor is the position of the next
/// element (0 .. size). add and remove fail with Checks::unsupported().
template<typename T>
class ArrayListViewIterator
{
public:
    explicit ArrayListViewIterator(ArrayListView<T> list)
        : m_list(list)
    { }
    /// An iterator whose next element is element `cursor`; outside 0 .. size a bad index.
    ArrayListViewIterator(ArrayListView<T> list, qsizetype cursor)
        : m_list(list)
        , m_cursor(cursor)
    {
        if (cursor < 0 || cursor > list.size())
            throw Checks::badIndex(static_cast<int>(cursor));
    }

    [[noreturn]] void add(const T& /*element*/) const { throw Checks::unsupported(); }
    bool hasNext() const { return m_cursor < m_list.size(); }
    bool hasPrevious() const { return m_cursor > 0; }
    /// The element at the cursor, then the cursor moves on; at the end a bad index.
    T& next()
    {
        T& element = m_list.get(m_cursor);
        m_lastReturned = m_cursor++;
        return element;
    }
    qsizetype nextIndex() const { return m_cursor; }
    /// The cursor moves back, then the element at the cursor; at the start a bad index.
    T& previous()
    {
        T& element = m_list.get(m_cursor - 1);
        m_lastReturned = --m_cursor;
        return element;
    }
    qsizetype previousIndex() const { return m_cursor - 1; }
    [[noreturn]] void remove() const { throw Checks::unsupported(); }
    /// Replaces the element last returned by next() or previous(); before either an
    /// UncheckedFailure.
    void set(T value)
    {
        Preconditions::checkArgument(m_lastReturned >= 0);
        m_list.set(m_lastReturned, std::move(value));
    }

private:
    ArrayListView<T> m_list;
    qsizetype m_cursor = 0;
    qsizetype m_lastReturned = -1;
};

} // namespace Kelvane::Core
