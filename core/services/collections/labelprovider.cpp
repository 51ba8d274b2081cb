/*
 * Lets an implementation be destroyed correctly through a LabelProvider pointer.
 */
#include "labelprovider.h"

namespace Kelvane::Core {

LabelProvider::~LabelProvider() = default;

} // namespace Kelvane::Core
