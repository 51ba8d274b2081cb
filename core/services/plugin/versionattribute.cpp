/*
 * Carries a program version in an element's start: both functions leave the element open, so the
 * caller handles its content and end.
 */
#include "versionattribute.h"

#include <core/services/text/structuredreader.h>
#include <core/services/text/structuredwriter.h>

#include <platform/version.h>

#include <QString>

namespace Kelvane::Core {

namespace {

const QLatin1String s_versionAttribute("version");

} // namespace

Platform::Version VersionAttribute::readVersion(StructuredReader& reader,
                                                const QString& elementName)
{
    reader.readStart(elementName);
    // The attribute belongs to the start just read, so readStart has to come first.
    return Platform::Version::parse(reader.attribute(s_versionAttribute));
}

void VersionAttribute::writeVersion(StructuredWriter& writer, const Platform::Version& version,
                                    const QString& elementName)
{
    writer.startElement(elementName);
    writer.setAttribute(s_versionAttribute, version.toString());
}

} // namespace Kelvane::Core
