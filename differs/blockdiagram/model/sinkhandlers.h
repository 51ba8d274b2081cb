#pragma once

#include "blockhandler.h"

#include <QHash>
#include <QString>

namespace Kelvane::BlockDiagram::Catalogue {

/// Files the handlers of blocks that consume signals.
void fileSinkHandlers(QHash<QString, BlockHandlerFactory>& byType,
                      QHash<QString, BlockHandlerFactory>& subHandlers);

} // namespace Kelvane::BlockDiagram::Catalogue
