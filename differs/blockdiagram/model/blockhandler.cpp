/*
 * Turns a block's type name and parameters into port labels and an appearance. The registry finds
 * a factory by type name, makes a handler and binds it to the block; only then may the handler's
 * answers be read. Binding fills typed values from the block's own entries first and from defaults
 * second. For a linked block, applying the defaults also picks the sub-handler, which is bound to
 * the same block and gives the labels and the appearance. The registry's factory table is shared
 * between threads under a lock, while each handler belongs to the caller that asked for it.
 */
#include "blockhandler.h"

#include "blockcatalogue.h"
#include "blockelement.h"
#include "blockpainters.h"
#include "blockparameterdefaults.h"
#include "defaultselement.h"
#include "modelelement.h"
#include "modelformat.h"
#include "parametervalue.h"
#include "systemelement.h"

#include <core/services/collections/keyvalueleaf.h>
#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace Kelvane::BlockDiagram {

namespace {

const QLatin1String s_noDefault("Block type '%1' has no default for the parameter %2");
const QLatin1String s_sectionDefault("A block-type default is a section, not a value: %1");
const QLatin1String s_noGui("Captions cannot be measured without a graphical application");

} // namespace

// --- BlockHandler ---------------------------------------------------------------------------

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

// --- HandlerParameters -----------------------------------------------------------------------

void HandlerParameters::declare(QLatin1StringView name, ParameterValue& value)
{
    // Only the address is kept, so the value must live as long as the table. The handlers here
    // declare values they own as members.
    m_entries.emplace_back(QString(name), &value);
}

ParameterValue* HandlerParameters::find(const QString& name) const
{
    // A linear search in the order of declaration: of two values declared under one name, only the
    // first would be found.
    for (const auto& [key, value] : m_entries) {
        if (key == name)
            return value;
    }
    return nullptr;
}

// --- PortedBlockHandler ----------------------------------------------------------------------

PortedBlockHandler::PortedBlockHandler() = default;
PortedBlockHandler::~PortedBlockHandler() = default;

void PortedBlockHandler::bind(BlockElement& block, const Platform::Version& modelVersion)
{
    m_block = &block;
    m_modelVersion = modelVersion;
    // Declaring appends to the table, so it is done on the first bind only; a later bind reuses
    // the same values.
    if (!m_parameters) {
        m_parameters = std::make_unique<HandlerParameters>();
        declareParameters(*m_parameters);
    }
    // Done before the block's entries are bound, so that a handler bound again does not carry over
    // values from the block before.
    for (const auto& entry : m_parameters->entries())
        entry.second->reset();
    // Must come before applyDefaults(), because defaultText() reads it. It may be null, in which
    // case only the built-in defaults are asked.
    m_typeDefaults = block.system().model().blockParameterDefaults().defaultsFor(block.blockType());
    for (Core::TreeNode* entry : block.parameters().entries()) {
        auto* leaf = dynamic_cast<Core::KeyValueLeaf*>(entry);
        // Sections are passed over, so a declared parameter that the block gives as a section
        // still counts as unset. Entries the handler did not declare are ignored below.
        if (!leaf)
            continue;
        if (ParameterValue* value = m_parameters->find(leaf->name()))
            value->bindEntry(leaf);
    }
    // A virtual call, and last on purpose: the dispatching handler's override reads its selector
    // here, which needs the block's entries to be bound already.
    applyDefaults();
}

void PortedBlockHandler::applyDefaults()
{
    for (const auto& [name, value] : m_parameters->entries()) {
        // The default is looked up only for an unset value, so a type without a default for a
        // parameter fails only when the block omits that parameter.
        if (value->isUnbound())
            value->setDefault(defaultText(name));
    }
}

QString PortedBlockHandler::defaultText(const QString& name) const
{
    // The model's own defaults for the type win over the built-in ones. The first entry of the
    // name decides: a section there throws instead of falling through to the built-in default.
    if (m_typeDefaults) {
        for (Core::TreeNode* entry : m_typeDefaults->parameters().entries()) {
            if (entry->name() != name)
                continue;
            if (auto* leaf = dynamic_cast<Core::KeyValueLeaf*>(entry))
                return leaf->value();
            throw Core::CoreFailure(QString(s_sectionDefault).arg(name));
        }
    }
    // Null means that there is no built-in default. The test is not isEmpty(), because an empty
    // text is a valid default.
    if (const QString builtIn
        = BlockParameterDefaultsElement::builtInDefault(m_block->blockType(), name);
        !builtIn.isNull())
        return builtIn;
    throw Core::IllegalArgument(QString(s_noDefault).arg(m_block->blockType(), name));
}

// --- DispatchingBlockHandler -------------------------------------------------------------------

DispatchingBlockHandler::DispatchingBlockHandler(
    std::shared_ptr<const QHash<QString, BlockHandlerFactory>> subHandlers)
    : m_subHandlers(std::move(subHandlers))
    , m_selector(std::make_unique<TextValue>())
{
    // Tests the member, since the argument has already been moved from.
    if (!m_subHandlers)
        throw Core::Checks::badNullArgument();
}

DispatchingBlockHandler::~DispatchingBlockHandler() = default;

void DispatchingBlockHandler::declareParameters(HandlerParameters& parameters)
{
    parameters.declare(ModelFormat::LIBRARY_BLOCK_KEY, *m_selector);
}

void DispatchingBlockHandler::applyDefaults()
{
    // The base class goes first: it gives the selector its default when the block does not set it,
    // and the selector is read below.
    PortedBlockHandler::applyDefaults();
    // Dropped before the lookup, so that a selector without a sub-handler leaves no delegate from
    // an earlier bind.
    m_delegate.reset();
    // QHash::value gives an empty function for a name that is not filed, which the next test
    // catches.
    const BlockHandlerFactory factory = m_subHandlers->value(m_selector->value());
    if (!factory)
        return;
    m_delegate = factory();
    // The delegate reads its own parameters from the same block; whatever its binding throws
    // passes out through this handler's bind.
    if (m_delegate)
        m_delegate->bind(block(), modelVersion());
}

std::optional<QStringList> DispatchingBlockHandler::inputPortLabels()
{
    // Without a delegate there is no answer to give, so this and the two methods below throw.
    // Check hasNoDelegate() after binding, as the registry's lookup does.
    if (!m_delegate)
        throw Core::Checks::unhandledNullValue();
    return m_delegate->inputPortLabels();
}

std::optional<QStringList> DispatchingBlockHandler::outputPortLabels()
{
    if (!m_delegate)
        throw Core::Checks::unhandledNullValue();
    return m_delegate->outputPortLabels();
}

BlockAppearance DispatchingBlockHandler::appearance()
{
    if (!m_delegate)
        throw Core::Checks::unhandledNullValue();
    return m_delegate->appearance();
}

// --- Text blocks -------------------------------------------------------------------------------

TextBlockHandler::TextBlockHandler()
    : m_text(std::make_unique<TextValue>())
{ }

TextBlockHandler::~TextBlockHandler() = default;

void TextBlockHandler::declareParameters(HandlerParameters& parameters)
{
    parameters.declare(ModelFormat::VALUE_KEY, *m_text);
}

BlockAppearance TextBlockHandler::appearance()
{
    return BlockAppearance(m_text->value(), std::make_shared<CapsulePainter>(), PortLayout::SIDES,
                           false);
}

std::optional<QStringList> TextInputBlockHandler::inputPortLabels()
{
    // A list holding one empty text, not an empty list, which would mean no ports at all.
    return QStringList {QString()};
}

std::optional<QStringList> TextOutputBlockHandler::outputPortLabels()
{
    return QStringList {QString()};
}

// --- CaptionFitting ------------------------------------------------------------------------------

QFont CaptionFitting::fontOf(const BlockElement& block)
{
    return block.system().model().primaryDefaults().font();
}

QSize CaptionFitting::measure(const QFont& font, const QString& text)
{
    // Also true when there is no application object at all, as the cast of null gives null. Font
    // metrics need the graphical application.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw Core::CoreFailure(s_noGui);
    const QFontMetricsF metrics(font);
    // Rounded up so that the text never exceeds its extent: an advance of 41.2 gives a width of
    // 42.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text))), int(std::ceil(metrics.height())));
}

QString CaptionFitting::fitCaption(const BlockElement& block, const QString& text,
                                   const QString& placeholder, QSize* extent)
{
    const QSize measured = measure(fontOf(block), text);
    // Filled in whichever text is returned, so a caller that gets the placeholder still learns how
    // much room the full text needs.
    if (extent)
        *extent = measured;
    // With a measured width of 42, a block 42 wide shows the text and one 41 wide shows the
    // placeholder. The height is not compared.
    return block.position().width() < measured.width() ? placeholder : text;
}

// --- BlockHandlerRegistry
// ---------------------------------------------------------------------------

BlockHandlerRegistry::BlockHandlerRegistry()
{
    auto subHandlers = std::make_shared<QHash<QString, BlockHandlerFactory>>();
    Catalogue::fileHandlers(m_factories, *subHandlers);
    // From here on the table is reachable only as const, which is why it is read without the lock.
    m_subHandlers = subHandlers;
    const auto table = m_subHandlers;
    // Inserted after the catalogue's entries, so it replaces a handler the catalogue may have
    // filed for this type. The lambda shares ownership of the table instead of capturing the
    // registry.
    m_factories.insert(ModelFormat::REFERENCE_BLOCK_TYPE,
                       [table] { return std::make_unique<DispatchingBlockHandler>(table); });
}

BlockHandlerRegistry& BlockHandlerRegistry::instance()
{
    // The language runs this initialisation once, even when several threads arrive together.
    static BlockHandlerRegistry registry;
    return registry;
}

std::unique_ptr<BlockHandler> BlockHandlerRegistry::lookup(BlockElement& block,
                                                           const Platform::Version& modelVersion)
{
    // The factory is copied out under the shared lock and called after its release, so binding
    // does not hold up other threads and a factory may itself use the registry.
    BlockHandlerFactory factory;
    {
        const std::shared_lock lock(m_mutex);
        factory = m_factories.value(block.blockType());
    }
    if (!factory)
        return nullptr;
    std::unique_ptr<BlockHandler> handler = factory();
    if (!handler)
        return nullptr;
    handler->bind(block, modelVersion);
    // Can be asked only after bind(), which chooses the delegate. A dispatcher without one would
    // throw when read, so the caller gets null, as for an unknown type.
    if (auto* dispatcher = dynamic_cast<DispatchingBlockHandler*>(handler.get());
        dispatcher && dispatcher->hasNoDelegate())
        return nullptr;
    return handler;
}

void BlockHandlerRegistry::registerHandler(const QString& blockType, BlockHandlerFactory factory)
{
    // Exclusive, because inserting may rearrange the table under a reader. Handlers already given
    // out are not affected.
    const std::unique_lock lock(m_mutex);
    m_factories.insert(blockType, factory);
}

void BlockHandlerRegistry::removeHandler(const QString& blockType)
{
    const std::unique_lock lock(m_mutex);
    m_factories.remove(blockType);
}

QStringList BlockHandlerRegistry::blockTypes() const
{
    const std::shared_lock lock(m_mutex);
    QStringList types = m_factories.keys();
    // QHash keeps its keys in no fixed order; sorting makes the result repeatable.
    std::sort(types.begin(), types.end());
    return types;
}

QStringList BlockHandlerRegistry::librarySelectors() const
{
    QStringList selectors = m_subHandlers->keys();
    std::sort(selectors.begin(), selectors.end());
    return selectors;
}

} // namespace Kelvane::BlockDiagram
