#include "itemcallback.h"

namespace Kelvane::Core {

ItemCallback::~ItemCallback() = default;

} // namespace Kelvane::Core
