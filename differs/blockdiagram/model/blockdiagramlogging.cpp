/*
 * Defines the model's logging category, with warnings as its default threshold.
 */
#include "blockdiagramlogging.h"

namespace Kelvane::BlockDiagram {

Q_LOGGING_CATEGORY(lcBlockDiagram, "kelvane.blockdiagram", QtWarningMsg)

} // namespace Kelvane::BlockDiagram
