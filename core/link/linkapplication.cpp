/*
 * Defines the interface's virtual destructor out of line, which anchors its vtable here.
 */
#include "linkapplication.h"

namespace Kelvane::Link {

LinkApplication::~LinkApplication() = default;

} // namespace Kelvane::Link
