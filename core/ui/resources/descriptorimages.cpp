#include "descriptorimages.h"

#include "namedresource.h"

#include <core/services/vfs/filehandlerdescriptor.h>
#include <core/services/vfs/filesystemdescriptor.h>

namespace Kelvane::Ui {

QPixmap DescriptorImages::image(const Core::FileSystemDescriptor& descriptor,
                                std::source_location site)
{
    return NamedResource::coreImage(descriptor.icon(), site);
}

QPixmap DescriptorImages::image(const Core::FileHandlerDescriptor& descriptor,
                                std::source_location site)
{
    return NamedResource::coreImage(descriptor.icon(), site);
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
