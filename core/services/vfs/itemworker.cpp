/*
 * Anchors the interface's virtual destructor, and with it the vtable, here.
 */
#include "itemworker.h"

namespace Kelvane::Core {

ItemWorker::~ItemWorker() = default;

} // namespace Kelvane::Core
