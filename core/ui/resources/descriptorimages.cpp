#include "descriptorimages.h"

#include "namedresource.h"

#include <core/services/vfs/filehandlerdescriptor.h>
#include <core/services/vfs/filesystemdescriptor.h>

namespace Kelvane::Ui {

QPixmap DescriptorImages::image(const Core::FileSystemDescriptor& descriptor)
{
    return NamedResource::coreImage(descriptor.icon());
}

QPixmap DescriptorImages::image(const Core::FileHandlerDescriptor& descriptor)
{
    return NamedResource::coreImage(descriptor.icon());
}

QIcon DescriptorImages::icon(const Core::FileSystemDescriptor& descriptor)
{
    return QIcon(image(descriptor));
}

QIcon DescriptorImages::icon(const Core::FileHandlerDescriptor& descriptor)
{
    return QIcon(image(descriptor));
}

} // namespace Kelvane::Ui
