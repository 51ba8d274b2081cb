#pragma once

#include <differs/blockdiagram/views/views_export.h>

namespace Kelvane::BlockDiagram {

/// Makes the model viewer and the comparison viewer the panels of the block-diagram differ
/// type, for one and for two inputs.
KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT void installDiagramViewers();

} // namespace Kelvane::BlockDiagram
