/*
 * Pairs a shared descriptor with settings owned by one choice, and refuses a null descriptor so
 * that descriptor() can dereference it unchecked.
 */
#include "differchoice.h"

#include "differdescriptor.h"

#include <core/services/failures/checks.h>
#include <core/services/plugin/settingsinterface.h>

namespace Kelvane::Compare {

DifferChoice::DifferChoice(std::shared_ptr<const DifferDescriptor> descriptor,
                           std::unique_ptr<Core::SettingsInterface> settings)
    : m_descriptor(std::move(descriptor))
    , m_settings(std::move(settings))
{
    if (!m_descriptor)
        throw Core::Checks::badNullArgument();
}

DifferChoice::~DifferChoice() = default;
DifferChoice::DifferChoice(DifferChoice&&) noexcept = default;
DifferChoice& DifferChoice::operator=(DifferChoice&&) noexcept = default;

DifferChoice DifferChoice::copy() const
{
    // Null settings stay null, keeping the stored settings in force; the embedded flag starts as
    // false again.
    return DifferChoice(m_descriptor, m_settings ? m_settings->copy() : nullptr);
}

} // namespace Kelvane::Compare
