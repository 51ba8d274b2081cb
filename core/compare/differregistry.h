#pragma once

#include <core/compare/compare_export.h>

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace Kelvane::Platform {
class Contribution;
}

namespace Kelvane::Compare {

class DifferDescriptor;

/// The differ types: the built-in default first, then every contributed type in the order
/// of their ids (code unit by code unit). The contributions are read once per run, on the
/// first allDiffers, however many threads ask at once; a contribution that can't be made is
/// reported once and left out. Any thread.
///
/// A contribution to EXTENSION_POINT looks like `{"extensionPoint": "kelvane.core.differs",
/// "element": "differ", "id": "kelvane.text", "class": "TextDifferType", "attributes":
/// {"icon": "icons/text.png"}}`; its class derives from DifferType.
class KELVANE_CORE_COMPARE_EXPORT DifferRegistry
{
public:
    using List = QList<std::shared_ptr<const DifferDescriptor>>;
    using Maker = std::function<std::shared_ptr<const DifferDescriptor>(
        const Platform::Contribution& contribution)>;

    static const QString EXTENSION_POINT;
    static const QString ELEMENT;
    static const QString ICON_ATTRIBUTE;
    /// The contribution's attribute that names the type for the user.
    static const QString NAME_ATTRIBUTE;
    /// The built-in default's name.
    static const QString DEFAULT_NAME;
    /// The id of the built-in default type.
    static const QString DEFAULT_ID;
    /// The id of the type asked last, after every other declined: the text differ, which
    /// takes almost any file.
    static const QString FALLBACK_ID;

    /// The descriptor of the built-in default type, made on first use.
    static std::shared_ptr<const DifferDescriptor> builtInDefault();
    /// Every descriptor, the built-in default first. Outside the module platform (no core
    /// bundle context) only the built-in default, until loadFrom sets a list.
    static List allDiffers();
    /// allDiffers when this process has read the contributions, else empty; never reads
    /// them. For the steps that save at the end, which save only what was loaded.
    static List loadedDiffers();
    /// The descriptor of that id (case-sensitive); for an id nobody provides a new
    /// placeholder each call, not present, whose type stands in for the missing one.
    static std::shared_ptr<const DifferDescriptor> findDiffer(const QString& id);
    /// The descriptor of one contribution. Throws IllegalArgument for an element of another
    /// name, a missing bundle, or a class that can't be made as a differ type.
    static std::shared_ptr<const DifferDescriptor>
    differFromElement(const Platform::Contribution& extension);
    /// Makes and keeps the list from these contributions with `make`, leaving out (and
    /// reporting once per process) those whose `make` throws: for tools and tests.
    static List loadFrom(const QList<Platform::Contribution>& contributions, const Maker& make);
    /// Forgets the list, so that the next allDiffers reads the registry again. The core
    /// bundle calls it when it stops, before the bundles' modules unload.
    static void reset();
};

} // namespace Kelvane::Compare
