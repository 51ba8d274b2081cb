/*
 * Gives the interface its virtual destructor, so monitors can be deleted through it.
 */
#include "progressmonitor.h"

namespace Kelvane::Core {

ProgressMonitor::~ProgressMonitor() = default;

} // namespace Kelvane::Core
