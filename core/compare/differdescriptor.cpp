/*
 * Builds the immutable record of a differ type; an empty name falls back to the id, and a null
 * type is refused because differ() dereferences it without a test.
 */
#include "differdescriptor.h"

#include "differ.h"

#include <core/services/failures/checks.h>

namespace Kelvane::Compare {

DifferDescriptor::DifferDescriptor(const QString& id, std::shared_ptr<Differ> differ,
                                   std::optional<QString> iconPath, bool present,
                                   const QString& name)
    : m_id(id)
    , m_name(name.isEmpty() ? id : name)
    , m_differ(std::move(differ))
    , m_iconPath(std::move(iconPath))
    , m_present(present)
{
    if (!m_differ)
        throw Core::Checks::badNullArgument();
}

DifferDescriptor::~DifferDescriptor() = default;

} // namespace Kelvane::Compare
