#pragma once

#include <differs/blockdiagram/model/model_export.h>

#include <core/services/failures/enums.h>

#include <QHash>
#include <QString>

#include "blockhandler.h"

namespace Kelvane::BlockDiagram {

/// Whether a source takes its time through an input of its own.
KELVANE_ENUM(InputMode, WITH_INPUT, NO_INPUT)
/// The same choice for sine sources, with the same texts.
KELVANE_ENUM(SineInputMode, WITH_INPUT, NO_INPUT)
/// How a pulse counts; read (it must be valid) but not shown.
KELVANE_ENUM(SourceOption, TIME_BASED, SAMPLE_BASED)

/// The texts of the constants in the model file.
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString inputModeText(InputMode mode);
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString sineInputModeText(SineInputMode mode);
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString sourceOptionText(SourceOption option);

namespace Catalogue {
/// Files the handlers of blocks that produce a signal.
void fileSourceHandlers(QHash<QString, BlockHandlerFactory>& byType,
                        QHash<QString, BlockHandlerFactory>& subHandlers);
} // namespace Catalogue

} // namespace Kelvane::BlockDiagram
