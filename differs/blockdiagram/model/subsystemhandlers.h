#pragma once

#include "blockhandler.h"

#include <differs/blockdiagram/model/model_export.h>

#include <core/services/failures/enums.h>

#include <QHash>
#include <QString>

namespace Kelvane::BlockDiagram {

/// The edge that triggers a subsystem, or a call that shows a caption.
KELVANE_ENUM(EdgeKind, RISING, FALLING, EITHER, CAPTIONED)
/// The kind of an action port; the names end in an underscore, as the port's kind texts
/// are looked up.
KELVANE_ENUM(PortCaptionKind, IF_, ELSEIF_, ELSE_, CASE_, DEFAULT_, WHILE_)

/// The texts of the constants in the model file.
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString edgeKindText(EdgeKind kind);
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString portCaptionKindText(PortCaptionKind kind);
/// The texts shown for the constants (port names, labels and captions).
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString edgeKindDisplayText(EdgeKind kind);
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString portCaptionKindDisplayText(PortCaptionKind kind);

namespace Catalogue {
/// Files the handlers of subsystems and of their port blocks.
void fileSubsystemHandlers(QHash<QString, BlockHandlerFactory>& byType);
} // namespace Catalogue

} // namespace Kelvane::BlockDiagram
