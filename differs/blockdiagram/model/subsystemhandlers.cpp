#include "subsystemhandlers.h"

#include "blockelement.h"
#include "blockglyphs.h"
#include "blockpainters.h"
#include "blocktexts.h"
#include "chartobjects.h"
#include "handlersupport.h"
#include "modelformat.h"
#include "parametervalue.h"
#include "systemelement.h"

#include <core/services/collections/keyvalueleaf.h>
#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>

#include <map>

namespace Kelvane::BlockDiagram {

QString edgeKindText(EdgeKind kind)
{
    switch (kind) {
    case EdgeKind::RISING:
        return ModelFormat::RISING_EDGE_TEXT;
    case EdgeKind::FALLING:
        return ModelFormat::FALLING_EDGE_TEXT;
    case EdgeKind::EITHER:
        return ModelFormat::EITHER_EDGE_TEXT;
    case EdgeKind::CAPTIONED:
        return ModelFormat::FUNCTION_CALL_TEXT;
    }
    throw Core::Checks::unhandledValue(kind);
}

QString portCaptionKindText(PortCaptionKind kind)
{
    switch (kind) {
    case PortCaptionKind::IF_:
        return ModelFormat::IF_ACTION_TEXT;
    case PortCaptionKind::ELSEIF_:
        return ModelFormat::ELSEIF_ACTION_TEXT;
    case PortCaptionKind::ELSE_:
        return ModelFormat::ELSE_ACTION_TEXT;
    case PortCaptionKind::CASE_:
        return ModelFormat::CASE_ACTION_TEXT;
    case PortCaptionKind::DEFAULT_:
        return ModelFormat::DEFAULT_ACTION_TEXT;
    case PortCaptionKind::WHILE_:
        return ModelFormat::WHILE_ACTION_TEXT;
    }
    throw Core::Checks::unhandledValue(kind);
}

QString edgeKindDisplayText(EdgeKind kind)
{
    switch (kind) {
    case EdgeKind::RISING:
        return BlockTexts::RISING_TEXT;
    case EdgeKind::FALLING:
        return BlockTexts::FALLING_TEXT;
    case EdgeKind::EITHER:
        return BlockTexts::EITHER_TEXT;
    case EdgeKind::CAPTIONED:
        return BlockTexts::CAPTIONED_TEXT;
    }
    throw Core::Checks::unhandledValue(kind);
}

QString portCaptionKindDisplayText(PortCaptionKind kind)
{
    switch (kind) {
    case PortCaptionKind::IF_:
        return QStringLiteral("if { }");
    case PortCaptionKind::ELSEIF_:
        return QStringLiteral("elseif { }");
    case PortCaptionKind::ELSE_:
        return QStringLiteral("else { }");
    case PortCaptionKind::CASE_:
        return QStringLiteral("case: { }");
    case PortCaptionKind::DEFAULT_:
        return QStringLiteral("default: { }");
    case PortCaptionKind::WHILE_:
        return QStringLiteral("while { }");
    }
    throw Core::Checks::unhandledValue(kind);
}

namespace {

using Internal::factory;
using Internal::formatNames;
using Internal::unlabelled;

const QLatin1String s_portOutside(
    "The inner port block \"%1\" stands for port %2, but the port blocks inside give ports "
    "1 to %3 only");
const QLatin1String s_portTwice(
    "The inner port blocks \"%1\" and \"%2\" both stand for port %3");
const QLatin1String s_unknownActionKind("The action port's kind \"%1\" names no kind of action");

/// Default outputs, or exactly one unlabelled output when the block shows one.
class OutputShownHandler : public PortedBlockHandler
{
public:
    std::optional<QStringList> outputPortLabels() override
    {
        return m_outputShown.value() ? std::optional(unlabelled(1)) : std::nullopt;
    }

protected:
    void declareParameters(HandlerParameters& parameters) override
    {
        parameters.declare(ModelFormat::SHOW_OUTPUT_PORT_KEY, m_outputShown);
    }

private:
    BooleanValue m_outputShown;
};

class EdgePortBlockHandler : public OutputShownHandler
{
public:
    EdgePortBlockHandler()
        : m_kind(formatNames(edgeKindText))
    { }
    EdgeKind kind() const { return m_kind.value(); }
    BlockAppearance appearance() override
    {
        switch (m_kind.value()) {
        case EdgeKind::CAPTIONED:
            return BlockAppearance(BlockTexts::EDGE_CAPTION, false);
        case EdgeKind::RISING:
            return glyphAppearance(BlockGlyphs::rising());
        case EdgeKind::FALLING:
            return glyphAppearance(BlockGlyphs::falling());
        case EdgeKind::EITHER:
            return glyphAppearance(BlockGlyphs::either());
        }
        throw Core::Checks::unhandledValue(m_kind.value());
    }

protected:
    void declareParameters(HandlerParameters& parameters) override
    {
        OutputShownHandler::declareParameters(parameters);
        parameters.declare(ModelFormat::TRIGGER_TYPE_KEY, m_kind);
    }

private:
    static BlockAppearance glyphAppearance(const Glyph& glyph)
    {
        return BlockAppearance(QString(), std::make_shared<OutlinedGlyphPainter>(glyph),
                               PortLayout::SIDES, false);
    }

    EnumValue<EdgeKind> m_kind;
};

/// The kind named by a word of the format ("if", "case"); none for another word.
std::optional<PortCaptionKind> portCaptionKindNamed(const QString& word)
{
    for (const PortCaptionKind kind : Core::enumValues<PortCaptionKind>()) {
        if (portCaptionKindText(kind) == word)
            return kind;
    }
    return std::nullopt;
}

class KindPortBlockHandler : public PortedBlockHandler
{
public:
    /// The kind the block's files mean: the kind they name, "then" the older name of "if";
    /// for "unset" (recent files write no kind at all) the kind whose word begins the label
    /// the port shows. None for a port joined to nothing. Throws IllegalArgument for a kind
    /// text that names no kind.
    std::optional<PortCaptionKind> kind() const
    {
        const QString named = Internal::lettersOf(m_kind.value());
        if (named == ModelFormat::THEN_ACTION_TEXT)
            return PortCaptionKind::IF_;
        if (!named.isEmpty() && named != ModelFormat::UNSET_ACTION_TEXT) {
            if (const auto kind = portCaptionKindNamed(named))
                return kind;
            throw Core::IllegalArgument(QString(s_unknownActionKind).arg(m_kind.value()));
        }
        const QString label = m_label.value().trimmed();
        qsizetype end = 0;
        while (end < label.size() && label[end].isLetter())
            ++end;
        return portCaptionKindNamed(label.left(end));
    }
    BlockAppearance appearance() override
    {
        const auto shown = kind();
        return BlockAppearance(shown ? portCaptionKindDisplayText(*shown)
                                     : BlockTexts::ACTION_CAPTION,
                               false);
    }

protected:
    void declareParameters(HandlerParameters& parameters) override
    {
        parameters.declare(ModelFormat::ACTION_TYPE_KEY, m_kind);
        parameters.declare(ModelFormat::ACTION_PORT_LABEL_KEY, m_label);
    }

private:
    TextValue m_kind;
    TextValue m_label;
};

class PulsePortBlockHandler : public OutputShownHandler
{
public:
    BlockAppearance appearance() override
    {
        return BlockAppearance(QString(),
                               std::make_shared<OutlinedGlyphPainter>(BlockGlyphs::pulse()),
                               PortLayout::SIDES, false);
    }
};

/// Labels the subsystem's ports with the names of the port blocks inside it, and gives it
/// named ports for the inner enable, trigger and action blocks.
class SubsystemBlockHandler : public BlockHandler
{
public:
    std::optional<QStringList> inputPortLabels() override { return m_inputLabels; }
    std::optional<QStringList> outputPortLabels() override { return m_outputLabels; }
    std::optional<QStringList> inputSideConnectionNames() override { return m_sideNames; }

    void bind(BlockElement& block, const Platform::Version& modelVersion) override
    {
        std::optional<EdgeKind> edgeKind;
        std::optional<PortCaptionKind> portKind;
        bool hasAction = false;
        bool hasEnable = false;
        std::vector<BlockElement*> inputs;
        std::vector<BlockElement*> outputs;
        for (const auto& inner : block.nestedSystem().blocks()) {
            const QString type = inner->blockType();
            if (type == ModelFormat::INPUT_PORT_TYPE) {
                inputs.push_back(inner.get());
            } else if (type == ModelFormat::OUTPUT_PORT_TYPE) {
                outputs.push_back(inner.get());
            } else if (type == ModelFormat::ENABLE_TYPE) {
                hasEnable = true;
            } else if (type == ModelFormat::TRIGGER_TYPE) {
                m_edgeReader.bind(*inner, modelVersion);
                edgeKind = m_edgeReader.kind();
            } else if (type == ModelFormat::ACTION_TYPE) {
                m_kindReader.bind(*inner, modelVersion);
                portKind = m_kindReader.kind();
                hasAction = true;
            }
        }
        // A subsystem whose inside is kept in another file still counts its enable and
        // trigger ports.
        const QList<int> counts = portCounts(block);
        hasEnable = hasEnable || (counts.size() > 2 && counts[2] > 0);
        const bool plainTrigger = !edgeKind && counts.size() > 3 && counts[3] > 0;
        if (block.nestedSystem().isUnbound()) {
            // The inside is kept in another file: the block has the ports it counts, without
            // the names that only the inner port blocks give.
            m_inputLabels = unlabelled(counts, 0);
            m_outputLabels = unlabelled(counts, 1);
        } else {
            m_inputLabels = portLabels(inputs);
            m_outputLabels = portLabels(outputs);
        }
        m_sideNames.clear();
        if (hasEnable)
            m_sideNames.append(BlockTexts::ENABLE_PORT_NAME);
        if (edgeKind)
            m_sideNames.append(BlockTexts::TRIGGER_CONNECTION_NAME
                               + ModelFormat::PORT_NAME_SEPARATOR + BlockTexts::TRIGGER_PORT_PREFIX
                               + edgeKindDisplayText(*edgeKind));
        else if (plainTrigger)
            m_sideNames.append(BlockTexts::TRIGGER_CONNECTION_NAME);
        if (portKind)
            m_sideNames.append(BlockTexts::ACTION_CONNECTION_NAME + ModelFormat::PORT_NAME_SEPARATOR
                               + BlockTexts::ACTION_PORT_PREFIX
                               + portCaptionKindDisplayText(*portKind));
        else if (hasAction)
            m_sideNames.append(BlockTexts::ACTION_CONNECTION_NAME);
        m_hasChartLink = block.chartLink() != nullptr;
        const ChartLookup* chartText = ChartLookup::chartTextOf(&block);
        m_chartCaption = chartText ? std::optional(chartText->name()) : std::nullopt;
    }

    BlockAppearance appearance() override
    {
        if (m_chartCaption)
            return BlockAppearance(*m_chartCaption, true);
        if (m_hasChartLink)
            return BlockAppearance(QString(), std::make_shared<ChartIconPainter>(),
                                   PortLayout::SIDES, true);
        return BlockAppearance(QString(), true);
    }

private:
    /// The block's port counts by kind, as far as it gives them; none when it gives none.
    static QList<int> portCounts(const BlockElement& block)
    {
        QList<int> counts;
        const Core::KeyValueLeaf* entry = block.parameters().find(ModelFormat::PORTS_KEY);
        if (!entry)
            return counts;
        QString text = entry->value();
        text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
            counts << piece.trimmed().toInt();
        return counts;
    }

    /// As many unlabelled ports as the count at the index gives; none when the block gives
    /// no count, so that its lines make the ports they need.
    static std::optional<QStringList> unlabelled(const QList<int>& counts, qsizetype index)
    {
        if (counts.size() <= index)
            return std::nullopt;
        const int n = Internal::checkedCount(qint64(counts[index]));
        return QStringList(n, QString(ModelFormat::DEFAULT_PORT_NAME));
    }

    /// What one inner port block stands for: the number of its port, the label the port
    /// shows, and whether the block is one of several elements of a bus port.
    struct InnerPort
    {
        int number = 1;
        QString label;
        bool busElement = false;
    };

    /// The list that names the bus port a bus-element port block belongs to; null for a
    /// plain port block.
    static const Core::TreeNode* interfaceList(const BlockElement& inner)
    {
        for (const Core::TreeNode* entry : inner.parameters().entries()) {
            if (entry->name() != ModelFormat::LIST_SECTION)
                continue;
            const auto* type
                = dynamic_cast<const Core::KeyValueLeaf*>(entry->child(ModelFormat::LIST_TYPE_KEY));
            if (type && TextValue::decoded(type->value()) == ModelFormat::INTERFACE_LIST_TYPE)
                return entry;
        }
        return nullptr;
    }

    static QString listEntry(const Core::TreeNode& list, QLatin1StringView key)
    {
        const auto* entry = dynamic_cast<const Core::KeyValueLeaf*>(list.child(key));
        return entry ? TextValue::decoded(entry->value()) : QString();
    }

    /// The port number comes from the block's own entry, else from its bus list, else it is
    /// the first port. A bus element's port shows the bus port's name, not the element's.
    static InnerPort innerPort(BlockElement& inner)
    {
        InnerPort port;
        port.label = inner.name();
        const Core::TreeNode* list = interfaceList(inner);
        if (Core::KeyValueLeaf* entry = inner.parameters().find(ModelFormat::PORT_NUMBER_KEY)) {
            TextValue number;
            number.bindEntry(entry);
            port.number = Internal::parseCount(number.value());
        } else if (list) {
            port.number
                = Internal::parseCount(listEntry(*list, ModelFormat::INTERFACE_PORT_NUMBER_KEY));
        }
        if (list) {
            port.busElement = true;
            const QString busName = listEntry(*list, ModelFormat::INTERFACE_PORT_NAME_KEY);
            if (!busName.isEmpty())
                port.label = busName;
        }
        return port;
    }

    /// The labels of the ports in the order of their numbers. Every number from 1 to the
    /// count of distinct numbers stands for one port; bus-element blocks of one port share
    /// its number, plain blocks never do.
    static QStringList portLabels(const std::vector<BlockElement*>& blocks)
    {
        Internal::checkedCount(qint64(blocks.size()));
        std::map<int, std::pair<InnerPort, const BlockElement*>> byNumber;
        for (BlockElement* inner : blocks) {
            const InnerPort port = innerPort(*inner);
            const auto [at, added] = byNumber.try_emplace(port.number, port, inner);
            if (!added && !(port.busElement && at->second.first.busElement))
                throw Core::CoreFailure(QString(s_portTwice)
                                            .arg(at->second.second->name(), inner->name())
                                            .arg(port.number));
        }
        const int n = int(byNumber.size());
        QStringList result;
        result.reserve(n);
        for (const auto& [number, port] : byNumber) {
            if (number < 1 || number > n)
                throw Core::CoreFailure(
                    QString(s_portOutside).arg(port.second->name()).arg(number).arg(n));
            result.append(port.first.label);
        }
        return result;
    }

    EdgePortBlockHandler m_edgeReader;
    KindPortBlockHandler m_kindReader;
    std::optional<QStringList> m_inputLabels;
    std::optional<QStringList> m_outputLabels;
    QStringList m_sideNames;
    bool m_hasChartLink = false;
    std::optional<QString> m_chartCaption;
};

} // namespace

namespace Catalogue {

void fileSubsystemHandlers(QHash<QString, BlockHandlerFactory>& byType)
{
    byType.insert(ModelFormat::SUBSYSTEM_TYPE, factory<SubsystemBlockHandler>());
    byType.insert(ModelFormat::TRIGGER_TYPE, factory<EdgePortBlockHandler>());
    byType.insert(ModelFormat::ACTION_TYPE, factory<KindPortBlockHandler>());
    byType.insert(ModelFormat::ENABLE_TYPE, factory<PulsePortBlockHandler>());
}

} // namespace Catalogue

} // namespace Kelvane::BlockDiagram
