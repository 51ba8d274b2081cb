/*
 * Fills both handler tables by passing them through one filing function per group of blocks.
 * Sources, routing and sinks may file sub-handlers too; the last three groups get only the table
 * by type.
 */
#include "blockcatalogue.h"

#include "arithmetichandlers.h"
#include "ratiohandlers.h"
#include "routinghandlers.h"
#include "sinkhandlers.h"
#include "sourcehandlers.h"
#include "subsystemhandlers.h"

namespace Kelvane::BlockDiagram::Catalogue {

void fileHandlers(QHash<QString, BlockHandlerFactory>& byType,
                  QHash<QString, BlockHandlerFactory>& subHandlers)
{
    fileSourceHandlers(byType, subHandlers);
    fileRoutingHandlers(byType, subHandlers);
    fileSinkHandlers(byType, subHandlers);
    fileSubsystemHandlers(byType);
    fileArithmeticHandlers(byType);
    fileRatioHandlers(byType);
}

} // namespace Kelvane::BlockDiagram::Catalogue
