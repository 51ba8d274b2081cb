#include "blockhandler.h"

#include "blockelement.h"

namespace Kelvane::BlockDiagram {

BlockHandler::~BlockHandler() = default;

std::optional<QStringList> BlockHandler::inputPortLabels()
{
    return std::nullopt;
}

std::optional<QStringList> BlockHandler::inputSideConnectionNames()
{
    return std::nullopt;
}

std::optional<QStringList> BlockHandler::outputSideConnectionNames()
{
    return std::nullopt;
}

std::optional<QStringList> BlockHandler::outputPortLabels()
{
    return std::nullopt;
}

void BlockHandler::bind(BlockElement&, const Platform::Version&) { }

BlockHandlerRegistry& BlockHandlerRegistry::instance()
{
    static BlockHandlerRegistry registry;
    return registry;
}

void BlockHandlerRegistry::registerHandler(const QString& blockType,
                                           std::shared_ptr<BlockHandler> handler)
{
    const std::lock_guard lock(m_mutex);
    m_handlers.insert(blockType, handler);
}

void BlockHandlerRegistry::removeHandler(const QString& blockType)
{
    const std::lock_guard lock(m_mutex);
    m_handlers.remove(blockType);
}

void BlockHandlerRegistry::withHandler(BlockElement& block, const Platform::Version& modelVersion,
                                       const std::function<void(BlockHandler*)>& use)
{
    const std::lock_guard lock(m_mutex);
    BlockHandler* handler = m_handlers.value(block.blockType()).get();
    if (handler)
        handler->bind(block, modelVersion);
    use(handler);
}

} // namespace Kelvane::BlockDiagram
