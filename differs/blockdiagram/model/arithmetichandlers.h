#pragma once

#include "blockhandler.h"

#include <differs/blockdiagram/model/model_export.h>

#include <core/services/failures/enums.h>

#include <QHash>
#include <QString>

namespace Kelvane::BlockDiagram {

/// How a product marks its inputs: by sign labels, or by a capital pi for one input.
KELVANE_ENUM(MultiplyMode, SIGN_LABELS, PI_SYMBOLS)
KELVANE_ENUM(SumShape, ROUND, RECTANGULAR)

/// The texts of the constants in the model file.
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString multiplyModeText(MultiplyMode mode);
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT QString sumShapeText(SumShape shape);

namespace Catalogue {
/// Files the handlers of gain, product, sum and text blocks.
void fileArithmeticHandlers(QHash<QString, BlockHandlerFactory>& byType);
} // namespace Catalogue

} // namespace Kelvane::BlockDiagram
