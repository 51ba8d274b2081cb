#pragma once

#include <differs/blockdiagram/model/model_export.h>

#include <QLoggingCategory>

namespace Kelvane::BlockDiagram {

/// "kelvane.blockdiagram": what a model file holds that can't be read or drawn as it stands
/// (a section that fails to bind, a line with too few points). Warnings show by default;
/// debug and info lines only when asked for (QT_LOGGING_RULES="kelvane.blockdiagram.debug=true").
/// Exported for the views, which draw the model.
KELVANE_BLOCKDIAGRAM_MODEL_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcBlockDiagram)

} // namespace Kelvane::BlockDiagram
