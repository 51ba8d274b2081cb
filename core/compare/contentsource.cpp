/*
 * Defines the destructor out of line, anchoring the interface here.
 */
#include "contentsource.h"

namespace Kelvane::Compare {

ContentSource::~ContentSource() = default;

} // namespace Kelvane::Compare
