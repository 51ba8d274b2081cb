#include "blockparameterdefaults.h"

#include "modelelement.h"
#include "modelformat.h"

namespace Kelvane::BlockDiagram {

BlockTypeDefaults::BlockTypeDefaults(BlockParameterDefaultsElement& owner)
    : m_owner(owner)
{ }

BlockTypeDefaults::~BlockTypeDefaults() = default;

QString BlockTypeDefaults::name() const
{
    return blockType() + ModelFormat::TYPE_DEFAULTS_NAME_SUFFIX;
}

DiagramElement* BlockTypeDefaults::parent() const
{
    return &m_owner;
}

void BlockTypeDefaults::declareBindings(ElementBindings& bindings)
{
    bindings.parameters.insert(ModelFormat::BLOCK_TYPE_KEY, &m_typeParameter);
}

void BlockTypeDefaults::afterBind()
{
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

DiagramElement* BlockParameterDefaultsElement::parent() const
{
    return &m_model;
}

void BlockParameterDefaultsElement::declareBindings(ElementBindings& bindings)
{
    bindings.factories.insert(
        ModelFormat::BLOCK_SECTION, ElementFactory([this] {
            return m_typeDefaults.emplace_back(std::make_unique<BlockTypeDefaults>(*this)).get();
        }));
}

void BlockParameterDefaultsElement::afterBind()
{
    for (const auto& defaults : m_typeDefaults) {
        // A section without a type has its own problem and serves no type.
        if (defaults->hasType())
            m_byType.insert(defaults->blockType(), defaults.get());
    }
}

} // namespace Kelvane::BlockDiagram
