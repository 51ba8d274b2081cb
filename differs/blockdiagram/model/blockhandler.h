#pragma once

#include "blockappearance.h"

#include <differs/blockdiagram/model/model_export.h>

#include <platform/version.h>

#include <QFont>
#include <QHash>
#include <QLatin1StringView>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <utility>
#include <vector>

namespace Kelvane::BlockDiagram {

class BlockElement;
class BlockTypeDefaults;
class ParameterValue;
class TextValue;

/// Tells a block of one type how it looks and which ports it has: bound to one block, then
/// its answers for that block are read. The catalogue makes a new handler for every block,
/// so handlers may keep what they work out for their block and two documents may be built
/// at once.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT BlockHandler
{
public:
    virtual ~BlockHandler();

    /// Labels of the numbered input ports (an empty one: an unlabelled port; the port-name
    /// separator: an empty position); none leaves the block's own ports as they are, an
    /// empty list means no ports.
    virtual std::optional<QStringList> inputPortLabels();
    /// Names of the named ports on the input side; none: as they are.
    virtual std::optional<QStringList> inputSideConnectionNames();
    virtual std::optional<QStringList> outputSideConnectionNames();
    virtual std::optional<QStringList> outputPortLabels();
    virtual BlockAppearance appearance() = 0;
    /// Prepares the answers for one block.
    virtual void bind(BlockElement& block, const Platform::Version& modelVersion);
};

/// The parameters a handler reads, by their names in the model file.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT HandlerParameters
{
public:
    void declare(QLatin1StringView name, ParameterValue& value);
    /// The value declared under the name; null when there is none.
    ParameterValue* find(const QString& name) const;
    const std::vector<std::pair<QString, ParameterValue*>>& entries() const { return m_entries; }

private:
    std::vector<std::pair<QString, ParameterValue*>> m_entries;
};

/// A handler that reads typed parameters of its block: bound to the block's entries, and to
/// the defaults of its block type for those the block does not set.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT PortedBlockHandler : public BlockHandler
{
public:
    ~PortedBlockHandler() override;

    /// Binds the declared parameters to the block's entries, then gives the others the
    /// type's defaults. Throws UncheckedFailure for a parameter the block gives twice, and
    /// what applyDefaults throws.
    void bind(BlockElement& block, const Platform::Version& modelVersion) override;

protected:
    PortedBlockHandler();

    /// Puts one typed value per parameter read into the table. Called once per handler.
    virtual void declareParameters(HandlerParameters& parameters) = 0;
    /// Gives every declared parameter the block leaves unset the default of its type.
    virtual void applyDefaults();
    /// The value of the type's default entry of that name. Throws IllegalArgument naming the
    /// type and the parameter when the type has none (or no defaults at all), CoreFailure
    /// when the entry is a section.
    QString defaultText(const QString& name) const;

    /// The block of the last bind; set from the first.
    BlockElement& block() const { return *m_block; }
    const Platform::Version& modelVersion() const { return m_modelVersion; }
    const BlockTypeDefaults* typeDefaults() const { return m_typeDefaults; }

private:
    BlockElement* m_block = nullptr;
    Platform::Version m_modelVersion;
    std::unique_ptr<HandlerParameters> m_parameters;
    const BlockTypeDefaults* m_typeDefaults = nullptr;
};

/// Makes a new handler.
using BlockHandlerFactory = std::function<std::unique_ptr<BlockHandler>()>;

/// The handler of blocks linked to library blocks: a selector parameter names the library
/// block, and the sub-handler filed under that name answers for the block.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT DispatchingBlockHandler : public PortedBlockHandler
{
public:
    /// Answers through the sub-handlers of the table.
    explicit DispatchingBlockHandler(
        std::shared_ptr<const QHash<QString, BlockHandlerFactory>> subHandlers);
    ~DispatchingBlockHandler() override;

    bool hasNoDelegate() const { return m_delegate == nullptr; }
    std::optional<QStringList> inputPortLabels() override;
    std::optional<QStringList> outputPortLabels() override;
    BlockAppearance appearance() override;

protected:
    void declareParameters(HandlerParameters& parameters) override;
    void applyDefaults() override;

private:
    std::shared_ptr<const QHash<QString, BlockHandlerFactory>> m_subHandlers;
    std::unique_ptr<TextValue> m_selector;
    std::unique_ptr<BlockHandler> m_delegate;
};

/// A block that shows one text parameter, drawn as a capsule.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT TextBlockHandler : public PortedBlockHandler
{
public:
    TextBlockHandler();
    ~TextBlockHandler() override;

    BlockAppearance appearance() override;

protected:
    void declareParameters(HandlerParameters& parameters) override;

private:
    std::unique_ptr<TextValue> m_text;
};

/// A text block with exactly one unlabelled input.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT TextInputBlockHandler : public TextBlockHandler
{
public:
    std::optional<QStringList> inputPortLabels() override;
};

/// A text block with exactly one unlabelled output.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT TextOutputBlockHandler : public TextBlockHandler
{
public:
    std::optional<QStringList> outputPortLabels() override;
};

/// Block captions that show only when they fit. Measured on the calling thread with the
/// font of the block's model (the primary font defaults), so binding never waits for the
/// user-interface thread; needs a QGuiApplication.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT CaptionFitting
{
public:
    CaptionFitting() = delete;

    /// The font captions of the block are measured in.
    static QFont fontOf(const BlockElement& block);
    /// The text's extent in whole pixels: width and height rounded up. Throws CoreFailure
    /// when there is no QGuiApplication.
    static QSize measure(const QFont& font, const QString& text);
    /// The text when the block's width is at least its measured width, else the
    /// placeholder. `extent`, when given, receives the measured extent.
    static QString fitCaption(const BlockElement& block, const QString& text,
                              const QString& placeholder, QSize* extent = nullptr);
};

/// The block-type names and the handler factory of each, filled by the block catalogue on
/// first use. One per process; any thread.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT BlockHandlerRegistry
{
public:
    static BlockHandlerRegistry& instance();

    /// A new handler for the block's type, bound to the block; null when no handler serves
    /// the type, or when the library block of a linked block has none. Throws what binding
    /// throws.
    std::unique_ptr<BlockHandler> lookup(BlockElement& block,
                                         const Platform::Version& modelVersion);
    /// Files the factory under the block-type name, replacing any before it.
    void registerHandler(const QString& blockType, BlockHandlerFactory factory);
    /// Removes the handler of the block-type name, if any.
    void removeHandler(const QString& blockType);
    /// Every filed block-type name, sorted.
    QStringList blockTypes() const;
    /// The library-block names the dispatcher's sub-handlers are filed under, sorted.
    QStringList librarySelectors() const;

private:
    BlockHandlerRegistry();

    mutable std::shared_mutex m_mutex;
    QHash<QString, BlockHandlerFactory> m_factories; // guarded by m_mutex
    std::shared_ptr<const QHash<QString, BlockHandlerFactory>> m_subHandlers;
};

} // namespace Kelvane::BlockDiagram
