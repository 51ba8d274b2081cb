#pragma once

#include <core/settings/settings_export.h>

#include <QMetaType>
#include <QString>

#include <vector>

namespace Kelvane::Settings {

/// One choice of a choice setting: what is shown and what is stored.
class KELVANE_CORE_SETTINGS_EXPORT ChoiceSource
{
public:
    virtual ~ChoiceSource();

    /// The text shown for the choice.
    virtual QString label() const = 0;
    /// The text kept in the settings for the choice.
    virtual QString storedText() const = 0;
    /// The tool tip where the choice is shown as a radio button.
    virtual QString toolTip() const = 0;
};

/// The choices of a setting in display order. The choices are not owned: they are
/// constants that outlive every setting and editor that lists them.
using ChoiceList = std::vector<const ChoiceSource*>;

} // namespace Kelvane::Settings

/// A choice travels in a SettingValue's QVariant as this pointer.
Q_DECLARE_METATYPE(const Kelvane::Settings::ChoiceSource*)
