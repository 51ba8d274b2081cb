/*
 * Defines the interface's virtual destructor out of line, in one place.
 */
#include "pairlookup.h"

namespace Kelvane::BlockDiagram {

PairLookup::~PairLookup() = default;

} // namespace Kelvane::BlockDiagram
