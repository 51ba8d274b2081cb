#pragma once

#include <core/compare/compare_export.h>

#include <memory>

namespace Kelvane::Core {
class SettingsInterface;
}

namespace Kelvane::Compare {

class DifferDescriptor;

/// The differ type chosen for a comparison and the settings this one comparison uses.
/// Settings of its own (the match object) belong to the choice alone; none means the type's
/// stored settings apply. Move-only: copy() makes an independent choice. Belongs to one
/// thread at a time.
class KELVANE_CORE_COMPARE_EXPORT DifferChoice
{
public:
    /// Throws IllegalArgument for a null descriptor.
    DifferChoice(std::shared_ptr<const DifferDescriptor> descriptor,
                 std::unique_ptr<Core::SettingsInterface> settings);
    ~DifferChoice();
    DifferChoice(DifferChoice&&) noexcept;
    DifferChoice& operator=(DifferChoice&&) noexcept;

    /// The same descriptor, a copy of the settings when there are some, not embedded.
    DifferChoice copy() const;

    const DifferDescriptor& descriptor() const { return *m_descriptor; }
    const std::shared_ptr<const DifferDescriptor>& descriptorPointer() const
    {
        return m_descriptor;
    }
    /// The choice's own settings; null when the type's stored settings apply.
    Core::SettingsInterface* settings() const { return m_settings.get(); }
    /// Whether the comparison is shown inside another view; false in every new choice.
    bool isEmbedded() const { return m_embedded; }
    void setEmbedded(bool embedded) { m_embedded = embedded; }

private:
    std::shared_ptr<const DifferDescriptor> m_descriptor;
    std::unique_ptr<Core::SettingsInterface> m_settings;
    bool m_embedded = false;
};

} // namespace Kelvane::Compare
