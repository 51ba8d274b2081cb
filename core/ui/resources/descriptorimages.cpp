#include "descriptorimages.h"

#include "namedresource.h"

#include <core/services/vfs/filehandlerdescriptor.h>
#include <core/services/vfs/filesystemdescriptor.h>

namespace Kelvane::Ui {

namespace {

QPixmap imageOf(const QString& iconPath, const std::source_location& site)
{
    // A contribution without an icon attribute gives the bundle's name and "/" alone: it
    // names no image, so it gets the default without a message.
    if (iconPath.isEmpty() || iconPath.endsWith(u'/'))
        return NamedResource::coreImage(NamedResource::DEFAULT_KEY, site);
    return NamedResource::coreImage(iconPath, site);
}

} // namespace

QPixmap DescriptorImages::image(const Core::FileSystemDescriptor& descriptor,
                                std::source_location site)
{
    return imageOf(descriptor.icon(), site);
}

QPixmap DescriptorImages::image(const Core::FileHandlerDescriptor& descriptor,
                                std::source_location site)
{
    return imageOf(descriptor.icon(), site);
}

QIcon DescriptorImages::icon(const Core::FileSystemDescriptor& descriptor,
                             std::source_location site)
{
    return QIcon(image(descriptor, site));
}

QIcon DescriptorImages::icon(const Core::FileHandlerDescriptor& descriptor,
                             std::source_location site)
{
    return QIcon(image(descriptor, site));
}

} // namespace Kelvane::Ui
