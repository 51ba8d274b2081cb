#pragma once

#include <core/services/services_export.h>

class QString;

namespace Kelvane::Platform {
class Version;
}

namespace Kelvane::Core {

class StructuredReader;
class StructuredWriter;

/// Reads and writes a program version as the attribute of an element of the tagged text
/// format, in the version's dotted text form.
class KELVANE_CORE_SERVICES_EXPORT VersionAttribute
{
public:
    VersionAttribute() = delete;

    /// Reads the start of the element and parses its version attribute; the caller reads
    /// the rest of the element and its end. Throws ParseProblem for another element or a
    /// missing attribute, Platform::InvalidArgument for a text that is not a version.
    static Platform::Version readVersion(StructuredReader& reader, const QString& elementName);
    /// Starts the element and sets its version attribute; the caller writes the rest and
    /// ends the element.
    static void writeVersion(StructuredWriter& writer, const Platform::Version& version,
                             const QString& elementName);
};

} // namespace Kelvane::Core
