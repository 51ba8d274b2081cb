#pragma once

#include <core/services/services_export.h>

#include <functional>
#include <optional>

namespace Kelvane::Core {

class StructuredReader;
class StructuredWriter;

/// Copies a value through the tagged text format in memory, exactly as a round trip through
/// its file would copy it.
class KELVANE_CORE_SERVICES_EXPORT StructuredFileLoader
{
public:
    StructuredFileLoader() = delete;

    /// Writes the value with its `write(StructuredWriter&) const` into an in-memory text and
    /// returns what `read(StructuredReader&, const T& value)` makes of that text. A value that
    /// leaves an element open is reported through ProblemHook and gives none; failures of
    /// the reading function reach the caller.
    template<typename T, typename ReadingFunction>
    static std::optional<T> loadFile(const T& value, ReadingFunction read)
    {
        std::optional<T> result;
        const bool written = copyThroughText(
            [&value](StructuredWriter& writer) { value.write(writer); },
            [&](StructuredReader& reader) { result.emplace(read(reader, value)); });
        if (!written)
            return std::nullopt;
        return result;
    }

private:
    /// False when the writing left an element open (reported through ProblemHook).
    static bool copyThroughText(const std::function<void(StructuredWriter&)>& write,
                                const std::function<void(StructuredReader&)>& read);
};

} // namespace Kelvane::Core
