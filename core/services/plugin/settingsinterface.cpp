/*
 * Gives the interface's virtual destructor its one definition in the library.
 */
#include "settingsinterface.h"

namespace Kelvane::Core {

SettingsInterface::~SettingsInterface() = default;

} // namespace Kelvane::Core
