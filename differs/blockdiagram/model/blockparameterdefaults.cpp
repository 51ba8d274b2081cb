/*
 * Gives the defaults of block parameters from two sources: the per-type sections of a model file,
 * and a fixed table for models that write none. While the model is bound, a factory creates one
 * BlockTypeDefaults for each block section and stores it in the owning element. The owner's
 * afterBind() then indexes the sections by block type, and defaultsFor() reads that index, so it
 * finds nothing before binding is done. builtInDefault() is static and looks at no model; which
 * source goes first is the caller's choice.
 */
#include "blockparameterdefaults.h"

#include "modelelement.h"
#include "modelformat.h"

#include <QHash>

namespace Kelvane::BlockDiagram {

namespace {

using Defaults = QHash<QString, QString>;

// The values that the block-type defaults of models saved by many releases agree on, for the
// parameters that the catalogue reads.
const QHash<QString, Defaults>& builtInDefaults()
{
    // Built once, on the first call, and read-only from then on. C++ makes the initialisation of a
    // local static thread-safe, so callers need no lock. The outer key is the block type, the
    // inner key the parameter, both in the exact spelling that builtInDefault() is asked for.
    static const QHash<QString, Defaults> table = [] {
        // From and Goto share this set, so a change here reaches both types; one that concerns a
        // single type needs a set of its own.
        const Defaults tag = {{QStringLiteral("GotoTag"), QStringLiteral("A")},
                              {QStringLiteral("IconDisplay"), QStringLiteral("Tag")},
                              {QStringLiteral("TagVisibility"), QStringLiteral("local")}};
        const Defaults store = {{QStringLiteral("DataStoreName"), QStringLiteral("A")}};
        const Defaults resettable
            = {{QStringLiteral("ExternalReset"), QStringLiteral("none")},
               {QStringLiteral("InitialConditionSource"), QStringLiteral("internal")},
               {QStringLiteral("LimitOutput"), QStringLiteral("off")},
               {QStringLiteral("ShowSaturationPort"), QStringLiteral("off")},
               {QStringLiteral("ShowStatePort"), QStringLiteral("off")}};
        const QString simulationTime = QStringLiteral("Use simulation time");
        // A type listed twice would keep only its later row, because the hash holds one value for
        // a key. A further parameter of a known type therefore belongs in the row that is already
        // there.
        return QHash<QString, Defaults> {
            // Older files write no kind when the port is joined to nothing, recent ones none
            // at all but the label the port shows.
            {QStringLiteral("ActionPort"),
             {{QStringLiteral("ActionType"), QStringLiteral("unset")},
              {QStringLiteral("ActionPortLabel"), QStringLiteral("")}}},
            {QStringLiteral("Assignment"),
             {{QStringLiteral("NumberOfDimensions"), QStringLiteral("1")}}},
            {QStringLiteral("BusCreator"),
             {{QStringLiteral("DisplayOption"), QStringLiteral("none")},
              {QStringLiteral("Inputs"), QStringLiteral("4")}}},
            {QStringLiteral("Clock"), {{QStringLiteral("DisplayTime"), QStringLiteral("off")}}},
            {QStringLiteral("Concatenate"),
             {{QStringLiteral("ConcatenateDimension"), QStringLiteral("1")},
              {QStringLiteral("Mode"), QStringLiteral("Vector")},
              {QStringLiteral("NumInputs"), QStringLiteral("2")}}},
            {QStringLiteral("Constant"), {{QStringLiteral("Value"), QStringLiteral("1")}}},
            {QStringLiteral("DataStoreMemory"), store},
            {QStringLiteral("DataStoreRead"), store},
            {QStringLiteral("DataStoreWrite"), store},
            {QStringLiteral("Demux"), {{QStringLiteral("DisplayOption"), QStringLiteral("none")}}},
            {QStringLiteral("DiscretePulseGenerator"),
             {{QStringLiteral("PulseType"), QStringLiteral("Sample based")},
              {QStringLiteral("TimeSource"), simulationTime}}},
            {QStringLiteral("EnablePort"),
             {{QStringLiteral("ShowOutputPort"), QStringLiteral("off")}}},
            {QStringLiteral("Fcn"), {{QStringLiteral("Expr"), QStringLiteral("sin(u[1])")}}},
            {QStringLiteral("From"), tag},
            {QStringLiteral("FromWorkspace"),
             {{QStringLiteral("VariableName"), QStringLiteral("simulink_input")}}},
            {QStringLiteral("Gain"),
             {{QStringLiteral("Gain"), QStringLiteral("1")},
              {QStringLiteral("Multiplication"), QStringLiteral("Element-wise(K.*u)")}}},
            {QStringLiteral("Goto"), tag},
            {QStringLiteral("Integrator"), resettable},
            {QStringLiteral("Merge"), {{QStringLiteral("Inputs"), QStringLiteral("2")}}},
            // Older files write neither the data-port order (see their zero-index switch)
            // nor the default port.
            {QStringLiteral("MultiPortSwitch"),
             {{QStringLiteral("DataPortOrder"), QStringLiteral("One-based contiguous")},
              {QStringLiteral("DataPortForDefault"), QStringLiteral("Last data port")},
              {QStringLiteral("DataPortIndices"), QStringLiteral("{1,2,3}")}}},
            {QStringLiteral("Mux"),
             {{QStringLiteral("DisplayOption"), QStringLiteral("none")},
              {QStringLiteral("Inputs"), QStringLiteral("4")}}},
            {QStringLiteral("Product"),
             {{QStringLiteral("Inputs"), QStringLiteral("2")},
              {QStringLiteral("Multiplication"), QStringLiteral("Element-wise(.*)")}}},
            {QStringLiteral("S-Function"),
             {{QStringLiteral("FunctionName"), QStringLiteral("system")}}},
            {QStringLiteral("Scope"), {{QStringLiteral("NumInputPorts"), QStringLiteral("1")}}},
            {QStringLiteral("Selector"),
             {{QStringLiteral("IndexOptions"), QStringLiteral("Index vector (dialog)")},
              {QStringLiteral("NumberOfDimensions"), QStringLiteral("1")}}},
            {QStringLiteral("Sin"), {{QStringLiteral("TimeSource"), simulationTime}}},
            {QStringLiteral("Sum"),
             {{QStringLiteral("IconShape"), QStringLiteral("rectangular")},
              {QStringLiteral("Inputs"), QStringLiteral("++")}}},
            {QStringLiteral("Switch"),
             {{QStringLiteral("Criteria"), QStringLiteral("u2 >= Threshold")},
              {QStringLiteral("Threshold"), QStringLiteral("0")}}},
            {QStringLiteral("ToWorkspace"),
             {{QStringLiteral("NumInputs"), QStringLiteral("1")},
              {QStringLiteral("VariableName"), QStringLiteral("simulink_output")}}},
            {QStringLiteral("TransferFcn"),
             {{QStringLiteral("Numerator"), QStringLiteral("[1]")},
              {QStringLiteral("Denominator"), QStringLiteral("[1 2 1]")}}},
            {QStringLiteral("TriggerPort"),
             {{QStringLiteral("ShowOutputPort"), QStringLiteral("off")},
              {QStringLiteral("TriggerType"), QStringLiteral("rising")}}},
        };
    }();
    // The reference stays valid until the program ends, and repeated calls give the same object;
    // builtInDefault() relies on that when it compares iterators from separate calls.
    return table;
}

} // namespace

BlockTypeDefaults::BlockTypeDefaults(BlockParameterDefaultsElement& owner)
    : m_owner(owner)
{ }

BlockTypeDefaults::~BlockTypeDefaults() = default;

QString BlockTypeDefaults::name() const
{
    // Built from the type on each call rather than stored, so it follows whatever the type
    // parameter holds.
    return blockType() + ModelFormat::TYPE_DEFAULTS_NAME_SUFFIX;
}

DiagramElement* BlockTypeDefaults::parent() const
{
    // The owner holds this object through a unique_ptr, so the reference outlives it.
    return &m_owner;
}

void BlockTypeDefaults::declareBindings(ElementBindings& bindings)
{
    // The type is the one entry with a fixed key. The keys of the others depend on the block type,
    // so they get no member here and are left to be looked up by key.
    bindings.parameters.insert(ModelFormat::BLOCK_TYPE_KEY, &m_typeParameter);
}

void BlockTypeDefaults::afterBind()
{
    // A section that fails this check still stays in the owner's list; hasType() is what keeps it
    // out of the index.
    m_typeParameter.requireBound(ModelFormat::BLOCK_TYPE_KEY);
}

BlockParameterDefaultsElement::BlockParameterDefaultsElement(ModelElement& model)
    : m_model(model)
{ }

BlockParameterDefaultsElement::~BlockParameterDefaultsElement() = default;

QString BlockParameterDefaultsElement::name() const
{
    return ModelFormat::BLOCK_DEFAULTS_SECTION;
}

// A parameter outside the table gives a null string, whether the type or just the key is unknown.
// For the type "Gain", the key "Multiplication" gives "Element-wise(K.*u)" and a key that is not
// in the row gives null.
QString BlockParameterDefaultsElement::builtInDefault(const QString& blockType, const QString& key)
{
    const auto type = builtInDefaults().constFind(blockType);
    return type == builtInDefaults().constEnd() ? QString() : type->value(key);
}

DiagramElement* BlockParameterDefaultsElement::parent() const
{
    return &m_model;
}

void BlockParameterDefaultsElement::declareBindings(ElementBindings& bindings)
{
    // The factory hands out a plain pointer while the vector owns the object. Growing the vector
    // moves the unique_ptrs but not the objects, so pointers given out earlier stay valid. The
    // lambda captures this element, so it must not be called after the element is gone.
    bindings.factories.insert(
        ModelFormat::BLOCK_SECTION, ElementFactory([this] {
            return m_typeDefaults.emplace_back(std::make_unique<BlockTypeDefaults>(*this)).get();
        }));
}

void BlockParameterDefaultsElement::afterBind()
{
    // This reads the type of every section, so the sections must be bound before their owner gets
    // here. Inserting an existing key replaces its value: of two sections for "Gain" the second is
    // indexed, while the first stays alive in the vector.
    for (const auto& defaults : m_typeDefaults) {
        // A section without a type has its own problem and serves no type.
        if (defaults->hasType())
            m_byType.insert(defaults->blockType(), defaults.get());
    }
}

} // namespace Kelvane::BlockDiagram
