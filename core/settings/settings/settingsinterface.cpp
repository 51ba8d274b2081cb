/*
 * Gives the destructor its single out-of-line definition, compiled here.
 */
#include "settingsinterface.h"

namespace Kelvane::Settings {

SettingsInterface::~SettingsInterface() = default;

} // namespace Kelvane::Settings
