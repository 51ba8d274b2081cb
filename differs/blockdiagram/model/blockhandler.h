#pragma once

#include "blockappearance.h"

#include <differs/blockdiagram/model/model_export.h>

#include <platform/version.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace Kelvane::BlockDiagram {

class BlockElement;

/// Tells a block of one type how it looks and which ports it has. One handler serves every
/// block of its type: it is bound to a block, then its answers for that block are read.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT BlockHandler
{
public:
    virtual ~BlockHandler();

    /// Labels of the numbered input ports (an empty one: an unlabelled port); none leaves
    /// the block's own ports as they are.
    virtual std::optional<QStringList> inputPortLabels();
    /// Names of the named ports on the input side; none: as they are.
    virtual std::optional<QStringList> inputSideConnectionNames();
    virtual std::optional<QStringList> outputSideConnectionNames();
    virtual std::optional<QStringList> outputPortLabels();
    virtual BlockAppearance appearance() = 0;
    /// Prepares the answers for one block.
    virtual void bind(BlockElement& block, const Platform::Version& modelVersion);
};

/// The block-type names and the handler of each; the block catalogue fills it. One per
/// process. Handlers keep per-block state between bind and the reading of their answers, so
/// blocks are resolved one at a time, under the registry's lock, also when two documents are
/// built at once.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT BlockHandlerRegistry
{
public:
    static BlockHandlerRegistry& instance();

    /// Files the handler under the block-type name, replacing any before it.
    void registerHandler(const QString& blockType, std::shared_ptr<BlockHandler> handler);
    /// Removes the handler of the block-type name, if any.
    void removeHandler(const QString& blockType);
    /// Calls `use` with the handler of the block's type bound to the block (null when no
    /// handler serves the type), holding the lock. Throws what binding and `use` throw.
    void withHandler(BlockElement& block, const Platform::Version& modelVersion,
                     const std::function<void(BlockHandler*)>& use);

private:
    BlockHandlerRegistry() = default;

    std::mutex m_mutex;
    QHash<QString, std::shared_ptr<BlockHandler>> m_handlers; // guarded by m_mutex
};

} // namespace Kelvane::BlockDiagram
