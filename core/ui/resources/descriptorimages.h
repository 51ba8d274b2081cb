#pragma once

#include <core/ui/ui_export.h>

#include <QIcon>
#include <QPixmap>

#include <source_location>

namespace Kelvane::Core {
class FileHandlerDescriptor;
class FileSystemDescriptor;
} // namespace Kelvane::Core

namespace Kelvane::Ui {

/// The images of the file-system and container-handler descriptors, which the core services
/// describe without widgets: each descriptor's icon path is a key of the shared image
/// registry (NamedResource::coreImages), where the contributing bundle ships the file under
/// its symbolic name. An icon that can't be loaded gives the default image and is reported
/// once; a descriptor whose contribution names no icon gets the default image quietly. UI
/// thread.
class KELVANE_CORE_UI_EXPORT DescriptorImages
{
public:
    DescriptorImages() = delete;

    static QPixmap image(const Core::FileSystemDescriptor& descriptor,
                         std::source_location site = std::source_location::current());
    static QPixmap image(const Core::FileHandlerDescriptor& descriptor,
                         std::source_location site = std::source_location::current());
    /// The same images as icons for buttons and menu entries.
    static QIcon icon(const Core::FileSystemDescriptor& descriptor,
                      std::source_location site = std::source_location::current());
    static QIcon icon(const Core::FileHandlerDescriptor& descriptor,
                      std::source_location site = std::source_location::current());
};

} // namespace Kelvane::Ui
