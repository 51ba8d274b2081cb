/*
 * Gives the provider interface its out-of-line virtual destructor.
 */
#include "menuprovider.h"

namespace Kelvane::Link {

MenuProvider::~MenuProvider() = default;

} // namespace Kelvane::Link
