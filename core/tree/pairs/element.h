#pragma once

#include <QHashFunctions>

#include <cstddef>
#include <functional>
#include <typeinfo>

namespace Kelvane::Tree {

/// An opaque handle of one input element of a tree comparison (a file item, a diagram
/// element, a pair node): the element's address and its type. The comparison never owns
/// what a handle points at; the caller keeps its elements alive as long as the pair tree
/// and its views. Handles are compared by identity (the address); the default handle is
/// none. A plain value, safe to copy between threads.
class Element
{
public:
    Element() = default;
    template<typename T>
    explicit Element(const T* object)
        : m_address(object)
        , m_type(object ? &typeid(T) : nullptr)
    { }

    /// The handle of an object (none for null).
    template<typename T>
    static Element of(const T* object)
    {
        return Element(object);
    }

    bool isNull() const { return m_address == nullptr; }
    explicit operator bool() const { return m_address != nullptr; }
    const void* address() const { return m_address; }

    /// Whether the handle points at a T (the type it was made with).
    template<typename T>
    bool is() const
    {
        return m_type && *m_type == typeid(T);
    }
    /// The object as a T; null when the handle is none or was made with another type.
    template<typename T>
    const T* as() const
    {
        return is<T>() ? static_cast<const T*>(m_address) : nullptr;
    }

    friend bool operator==(const Element& a, const Element& b)
    {
        return a.m_address == b.m_address;
    }

private:
    const void* m_address = nullptr;
    const std::type_info* m_type = nullptr;
};

inline std::size_t qHash(const Element& element, std::size_t seed = 0) noexcept
{
    return ::qHash(element.address(), seed);
}

} // namespace Kelvane::Tree

template<>
struct std::hash<Kelvane::Tree::Element>
{
    std::size_t operator()(const Kelvane::Tree::Element& element) const noexcept
    {
        return std::hash<const void*>()(element.address());
    }
};
