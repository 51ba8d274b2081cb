#pragma once

#include "blockhandler.h"

#include <QHash>
#include <QString>

namespace Kelvane::BlockDiagram::Catalogue {

/// Files every handler of the catalogue: by block type, and the dispatcher's sub-handlers by
/// library block. The dispatcher itself is filed by the registry.
void fileHandlers(QHash<QString, BlockHandlerFactory>& byType,
                  QHash<QString, BlockHandlerFactory>& subHandlers);

} // namespace Kelvane::BlockDiagram::Catalogue
