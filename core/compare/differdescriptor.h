#pragma once

#include <core/compare/compare_export.h>

#include <QString>

#include <memory>
#include <optional>

namespace Kelvane::Compare {

class Differ;

/// A registered differ type: its id, the type, the icon that its bundle contributes and
/// whether it was read from a contribution (false for the built-in default and for
/// placeholders of ids that no bundle provides). Immutable; any thread.
class KELVANE_CORE_COMPARE_EXPORT DifferDescriptor
{
public:
    /// Without a `name` the id names the type.
    DifferDescriptor(const QString& id, std::shared_ptr<Differ> differ,
                     std::optional<QString> iconPath, bool present, const QString& name = {});
    ~DifferDescriptor();

    const QString& id() const { return m_id; }
    /// What the user reads for this type in lists: the contribution's name.
    const QString& name() const { return m_name; }
    Differ& differ() const { return *m_differ; }
    const std::shared_ptr<Differ>& differPointer() const { return m_differ; }
    /// The contributing bundle's symbolic name, "/" and the icon's path; none for the
    /// built-in descriptors.
    const std::optional<QString>& iconPath() const { return m_iconPath; }
    bool isPresent() const { return m_present; }

private:
    QString m_id;
    QString m_name;
    std::shared_ptr<Differ> m_differ;
    std::optional<QString> m_iconPath;
    bool m_present;
};

} // namespace Kelvane::Compare
