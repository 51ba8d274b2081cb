/*
 * Defines the virtual destructor out of line, which anchors the class's vtable in this library.
 */
#include "executableextension.h"

namespace Kelvane::Platform {

ExecutableExtension::~ExecutableExtension() = default;

} // namespace Kelvane::Platform
