/*
 * Defines the virtual destructors of the two panel interfaces.
 */
#include "changedialogpanel.h"

namespace Kelvane::Compare {

ChangeDialogPanel::~ChangeDialogPanel() = default;

ChangeReviewPanel::~ChangeReviewPanel() = default;

} // namespace Kelvane::Compare
