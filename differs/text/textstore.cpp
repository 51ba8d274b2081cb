/*
 * Gives the abstract text store its destructor, defined out of line.
 */
#include "textstore.h"

namespace Kelvane::Text {

TextStore::~TextStore() = default;

} // namespace Kelvane::Text
