/*
 * Gives the abstract choice interface its virtual destructor, defined out of line.
 */
#include "choicesource.h"

namespace Kelvane::Settings {

ChoiceSource::~ChoiceSource() = default;

} // namespace Kelvane::Settings
