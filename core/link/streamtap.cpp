/*
 * Defines the destructor out of line, which gives StreamTap's vtable one home.
 */
#include "streamtap.h"

namespace Kelvane::Link {

StreamTap::~StreamTap() = default;

} // namespace Kelvane::Link
