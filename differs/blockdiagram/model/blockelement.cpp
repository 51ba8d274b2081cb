#include "blockelement.h"

#include "blockhandler.h"
#include "modelelement.h"
#include "modelformat.h"
#include "systemelement.h"

#include <core/services/collections/keyvalueleaf.h>
#include <core/services/failures/checks.h>

#include <initializer_list>

namespace Kelvane::BlockDiagram {

namespace {

void refreshCache(std::vector<Port*>& cache, const PortGroup& numbered, const PortLabeler& named)
{
    if (cache.size() == std::size_t(numbered.count()) + named.ports().size())
        return;
    cache = numbered.ports();
    cache.insert(cache.end(), named.ports().begin(), named.ports().end());
}

} // namespace

QString labelPlacementText(LabelPlacement placement)
{
    switch (placement) {
    case LabelPlacement::NORMAL:
        return ModelFormat::PLACEMENT_NORMAL_TEXT;
    case LabelPlacement::OPPOSITE:
        return ModelFormat::PLACEMENT_OPPOSITE_TEXT;
    }
    throw Core::Checks::unhandledValue(placement);
}

QString nameSideText(NameSide side)
{
    return ModelFormat::NAME_SIDE_TEXTS[static_cast<int>(side)];
}

BlockElement::BlockElement(SystemElement& system)
    : m_system(system)
    , m_placementParameter(labelPlacementText)
    , m_nameSideParameter(nameSideText)
    , m_nestedSystem(std::make_unique<SystemElement>(system.model(), this))
    , m_inputs(*this, true)
    , m_outputs(*this, false)
    , m_inputSide(*this, true)
    , m_outputSide(*this, false)
{ }

BlockElement::~BlockElement() = default;

DiagramElement* BlockElement::parent() const
{
    return &m_system;
}

void BlockElement::resolveAppearance()
{
    try {
        // A block without a position has its problem already and is drawn nowhere: the
        // catalogue, which measures captions against the width, is not asked.
        if (m_positionParameter.isUnbound()) {
            usePlainAppearance();
            return;
        }
        const Platform::Version version = m_system.model().version();
        const std::unique_ptr<BlockHandler> handler
            = BlockHandlerRegistry::instance().lookup(*this, version);
        if (!handler) {
            usePlainAppearance();
            return;
        }
        // Every answer is read before any is applied, so that a failing one leaves no port
        // made for the others.
        BlockAppearance appearance = handler->appearance();
        const std::optional<QStringList> inputs = handler->inputPortLabels();
        const std::optional<QStringList> outputs = handler->outputPortLabels();
        const std::optional<QStringList> inputSide = handler->inputSideConnectionNames();
        const std::optional<QStringList> outputSide = handler->outputSideConnectionNames();
        m_appearance.emplace(std::move(appearance));
        m_inputs.setPortLabels(inputs);
        m_outputs.setPortLabels(outputs);
        m_inputSide.setNames(inputSide);
        m_outputSide.setNames(outputSide);
    } catch (...) {
        reportProblem(std::current_exception());
        try {
            usePlainAppearance();
        } catch (...) {
            // A block without a type has its problem already; it keeps no appearance.
            m_appearance.reset();
        }
    }
}

void BlockElement::usePlainAppearance()
{
    m_appearance.emplace(*this);
    m_inputs.setPortLabels(std::nullopt);
    m_outputs.setPortLabels(std::nullopt);
    m_inputSide.setNames(std::nullopt);
    m_outputSide.setNames(std::nullopt);
}

bool BlockElement::isPlacementOpposite() const
{
    return m_placementParameter.value() == LabelPlacement::OPPOSITE;
}

int BlockElement::nameAngle() const
{
    if (!m_nameSideParameter.isUnbound())
        return 90 * static_cast<int>(m_nameSideParameter.value());
    return (angle() + (isPlacementOpposite() ? 180 : 0)) % 360;
}

const std::vector<Port*>& BlockElement::inputPorts()
{
    refreshCache(m_inputPortCache, m_inputs, m_inputSide);
    return m_inputPortCache;
}

const std::vector<Port*>& BlockElement::outputPorts()
{
    refreshCache(m_outputPortCache, m_outputs, m_outputSide);
    return m_outputPortCache;
}

QString BlockElement::extraText() const
{
    return m_extraTextParameter.isUnbound() ? QString() : m_extraTextParameter.value();
}

void BlockElement::declareBindings(ElementBindings& bindings)
{
    bindings.parameters.insert(ModelFormat::NAME_KEY, &m_nameParameter);
    bindings.parameters.insert(ModelFormat::BLOCK_TYPE_KEY, &m_typeParameter);
    bindings.parameters.insert(ModelFormat::POSITION_KEY, &m_positionParameter);
    bindings.parameters.insert(ModelFormat::ANGLE_KEY, &m_angleParameter);
    bindings.parameters.insert(ModelFormat::NAME_SHOWN_KEY, &m_nameShownParameter);
    bindings.parameters.insert(ModelFormat::AUTOMATIC_NAME_HIDDEN_KEY,
                               &m_automaticNameHiddenParameter);
    bindings.parameters.insert(ModelFormat::PLACEMENT_KEY, &m_placementParameter);
    bindings.parameters.insert(ModelFormat::PLACEMENT_LOCATION_KEY, &m_nameSideParameter);
    bindings.parameters.insert(ModelFormat::OPTION_KEY, &m_optionParameter);
    bindings.parameters.insert(ModelFormat::EXTRA_TEXT_KEY, &m_extraTextParameter);
    bindings.parameters.insert(ModelFormat::BLOCK_KEY_KEY, &m_keyParameter);
    bindings.elements.insert(ModelFormat::SYSTEM_SECTION, m_nestedSystem.get());
}

void BlockElement::prepareArchiveForm()
{
    // Recent releases write the port counts as attributes of an element of their own; they
    // read as the counts parameter that older files write, trailing zeros left out as there.
    Core::TreeNode* counts = node()->child(ModelFormat::PORT_COUNTS_SECTION);
    if (!counts || dynamic_cast<Core::KeyValueLeaf*>(counts)
        || node()->child(ModelFormat::PORTS_KEY))
        return;
    QStringList numbers;
    for (QLatin1StringView kind : ModelFormat::PORT_COUNT_KINDS) {
        auto* leaf = dynamic_cast<Core::KeyValueLeaf*>(counts->child(kind));
        numbers << (leaf ? leaf->value().trimmed() : QStringLiteral("0"));
    }
    while (!numbers.isEmpty() && numbers.last() == QLatin1String("0"))
        numbers.removeLast();
    // The counts are the file's own: compared, and read by the catalogue, as a parameter.
    node()->takeChild(counts);
    node()->insertFirst(std::make_unique<Core::KeyValueLeaf>(
        nullptr, ModelFormat::PORTS_KEY,
        QLatin1Char('[') + numbers.join(QStringLiteral(", ")) + QLatin1Char(']')));
}

bool BlockElement::nameDrawn() const
{
    if (!nameShown())
        return false;
    if (!m_automaticNameHiddenParameter.value() || !system().model().hidesAutomaticNames())
        return true;
    // The editor names a block after its type, words run together or apart, and numbers
    // further ones of the same type.
    QString stem = name().trimmed();
    while (!stem.isEmpty() && stem.back().isDigit())
        stem.chop(1);
    stem.remove(QLatin1Char(' '));
    QString type = blockType();
    type.remove(QLatin1Char(' '));
    return stem.isEmpty() || stem.compare(type, Qt::CaseInsensitive) != 0;
}

void BlockElement::afterBind()
{
    // Values with a default are settled first, so that a block that lacks a required value
    // still reads them; one that does not parse is a problem and takes the default.
    for (ParameterValue* value : std::initializer_list<ParameterValue*> {
             &m_nameShownParameter, &m_angleParameter, &m_optionParameter, &m_placementParameter,
             &m_nameSideParameter, &m_automaticNameHiddenParameter})
        parseOrDrop(*value);
    m_nameShownParameter.setDefault(ModelFormat::NAME_SHOWN_DEFAULT);
    m_automaticNameHiddenParameter.setDefault(ModelFormat::AUTOMATIC_NAME_HIDDEN_DEFAULT);
    m_angleParameter.setDefault(ModelFormat::ANGLE_DEFAULT);
    m_optionParameter.setDefault(ModelFormat::OPTION_DEFAULT);
    m_placementParameter.setDefault(ModelFormat::PLACEMENT_DEFAULT);
    m_nameParameter.requireBound(ModelFormat::NAME_KEY);
    m_typeParameter.requireBound(ModelFormat::BLOCK_TYPE_KEY);
    m_positionParameter.requireBound(ModelFormat::POSITION_KEY);
    if (!m_keyParameter.isUnbound())
        m_system.registerBlock(m_keyParameter.value(), this);
}

} // namespace Kelvane::BlockDiagram
