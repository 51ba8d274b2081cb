/*
 * Gives PreferenceNode its virtual destructor, so deleting through the base runs the derived one.
 */
#include "preferencenode.h"

namespace Kelvane::Workbench {

PreferenceNode::~PreferenceNode() = default;

} // namespace Kelvane::Workbench
