#pragma once

#include <core/services/services_export.h>

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace Kelvane::Platform {
class Contribution;
}

namespace Kelvane::Core {

class FileSystemType;

/// A file system that a bundle contributes: its display name, its id, its icon and the
/// FileSystemType instance. The list is read from the extension registry on first use and
/// kept; the core bundle empties it when it stops, before the bundles' modules unload.
/// Descriptors are immutable; the list may be read from any thread, and it is made once
/// however many threads ask first. A contribution that can't be made (its bundle or class
/// is missing, its type throws or declares another id) is reported once through
/// ProblemHook and left out: the other file systems, the local disk among them, work on.
///
/// A contribution to the extension point EXTENSION_POINT looks like
/// `{"extensionPoint": "kelvane.core.fileSystems", "element": "fileSystem", "id": "local",
///   "class": "LocalFileSystemType", "attributes": {"name": "Local disk",
///   "icon": "icons/disk.png"}}`.
class KELVANE_CORE_SERVICES_EXPORT FileSystemDescriptor
{
public:
    /// The extension point of file systems.
    static const QString EXTENSION_POINT;
    /// The element name of a file-system contribution.
    static const QString ELEMENT;
    /// The attribute that holds the display name.
    static const QString NAME_ATTRIBUTE;
    /// The attribute that holds the icon's path inside the contributing bundle.
    static const QString ICON_ATTRIBUTE;

    /// A descriptor over a made type; `icon` is the contributing bundle's symbolic name,
    /// "/" and the icon's path.
    FileSystemDescriptor(const QString& name, const QString& id, const QString& icon,
                         std::shared_ptr<FileSystemType> fileSystem);
    virtual ~FileSystemDescriptor();

    /// The descriptors in the registry's order, loaded on first use. Outside the module
    /// platform (no core bundle context) the list is empty until replaceAll sets one.
    static QList<std::shared_ptr<const FileSystemDescriptor>> all();
    /// Reads the registry again and replaces the kept list; a contribution that fails is
    /// left out (reported once per process). Outside the module platform the kept list is
    /// returned unchanged.
    static QList<std::shared_ptr<const FileSystemDescriptor>> load();
    /// Makes a descriptor of one contribution.
    using Maker
        = std::function<std::shared_ptr<const FileSystemDescriptor>(const Platform::Contribution&)>;
    /// What load does with the registry's contributions and fromElement: makes one
    /// descriptor per contribution, in order, leaving out (and reporting once) those whose
    /// `make` throws, and keeps the list.
    static QList<std::shared_ptr<const FileSystemDescriptor>>
    loadFrom(const QList<Platform::Contribution>& contributions, const Maker& make);
    /// The descriptor of one contribution, creating its type through its bundle. Throws
    /// IllegalArgument for an element of another name or a class that can't be made, and
    /// UncheckedFailure when the type's name or id differ from the declared ones.
    static std::shared_ptr<const FileSystemDescriptor>
    fromElement(const Platform::Contribution& extension);
    /// The descriptor whose id equals `id` (case-sensitive). Throws CoreFailure quoting it
    /// when there is none.
    static std::shared_ptr<const FileSystemDescriptor> find(const QString& id);
    /// Whether a file system of that id is registered.
    static bool isRegistered(const QString& id);
    /// Sets the list, for programs and tests that run without the module platform; an
    /// empty list with `loadAgain` lets the next use read the registry.
    static void replaceAll(const QList<std::shared_ptr<const FileSystemDescriptor>>& descriptors,
                           bool loadAgain = false);

    virtual std::shared_ptr<FileSystemType> fileSystem() const;
    virtual QString icon() const;
    virtual QString name() const;
    virtual QString id() const;

private:
    QString m_name;
    QString m_id;
    QString m_icon;
    std::shared_ptr<FileSystemType> m_fileSystem;
};

} // namespace Kelvane::Core
