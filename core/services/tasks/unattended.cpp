/*
 * Counts open scopes per thread, so an inner scope's end leaves the outer one active.
 */
#include "unattended.h"

namespace Kelvane::Core {

namespace {
thread_local int t_depth = 0;
} // namespace

UnattendedWork::UnattendedWork()
{
    ++t_depth;
}

UnattendedWork::~UnattendedWork()
{
    --t_depth;
}

bool UnattendedWork::isActive()
{
    return t_depth > 0;
}

} // namespace Kelvane::Core
