/*
 * Turns the text of an enumerator list into names, and a std::type_info into a readable type name.
 * The names are views into the list's characters, so the list must outlive them, as the string
 * literal passed by the KELVANE_ENUM macros does.
 */
#include "enums.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Kelvane::Core {

namespace Internal {

std::vector<std::string_view> splitEnumNames(const char* list)
{
    std::vector<std::string_view> names;
    const std::string_view all(list);
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t end = all.find(',', start);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view name = all.substr(start, end - start);
        while (!name.empty() && (name.front() == ' ' || name.front() == '\n'))
            name.remove_prefix(1);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\n'))
            name.remove_suffix(1);
        if (!name.empty())
            names.push_back(name);
        // After the last name this passes the list's size and ends the loop: "A, B" has size 4 and
        // gives starts 0, 2 and 5.
        start = end + 1;
    }
    return names;
}

} // namespace Internal

std::string typeName(const std::type_info& type)
{
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
    const std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

} // namespace Kelvane::Core
