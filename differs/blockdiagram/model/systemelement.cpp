#include "systemelement.h"

#include "annotationelement.h"
#include "blockelement.h"
#include "connectionelement.h"
#include "modelelement.h"
#include "modelformat.h"

namespace Kelvane::BlockDiagram {

SystemElement::SystemElement(ModelElement& model, BlockElement* owningBlock)
    : m_model(model)
    , m_owningBlock(owningBlock)
{ }

SystemElement::~SystemElement() = default;

void SystemElement::registerBlock(const QString& key, BlockElement* block)
{
    m_blocksByKey.insert(key, block);
}

BlockElement* SystemElement::findBlockByName(const QString& name) const
{
    if (name.isNull())
        return nullptr;
    // Blocks are only ever appended, and a block's name is fixed once it is bound: only the
    // blocks new since the last search, and those whose name was not bound then, are
    // indexed, so that lines between blocks do not make the search quadratic.
    const auto index = [this](std::size_t i) {
        const BlockElement& block = *m_blocks[i];
        if (!block.nameIsBound())
            return false;
        try {
            const QString blockName = block.name();
            const auto found = m_blocksByName.constFind(blockName);
            if (found == m_blocksByName.constEnd() || *found > i)
                m_blocksByName.insert(blockName, i);
        } catch (...) {
            // A name that cannot be read matches nothing.
        }
        return true;
    };
    if (!m_unnamedBlocks.empty()) {
        std::vector<std::size_t> still;
        for (const std::size_t i : m_unnamedBlocks) {
            if (!index(i))
                still.push_back(i);
        }
        m_unnamedBlocks = std::move(still);
    }
    for (; m_namedBlockCount < m_blocks.size(); ++m_namedBlockCount) {
        if (!index(m_namedBlockCount))
            m_unnamedBlocks.push_back(m_namedBlockCount);
    }
    const auto found = m_blocksByName.constFind(name);
    return found == m_blocksByName.constEnd() ? nullptr : m_blocks[*found].get();
}

QString SystemElement::path() const
{
    return m_owningBlock ? m_owningBlock->path() : name();
}

DiagramElement* SystemElement::parent() const
{
    if (m_owningBlock)
        return m_owningBlock;
    return &m_model;
}

void SystemElement::declareBindings(ElementBindings& bindings)
{
    bindings.parameters.insert(ModelFormat::NAME_KEY, &m_nameParameter);
    bindings.factories.insert(
        ModelFormat::ANNOTATION_SECTION, ElementFactory([this] {
            return m_annotations.emplace_back(std::make_unique<AnnotationElement>(*this)).get();
        }));
    bindings.factories.insert(
        ModelFormat::LINE_SECTION, ElementFactory([this] {
            return m_lines.emplace_back(std::make_unique<LineElement>(*this)).get();
        }));
    bindings.factories.insert(
        ModelFormat::BLOCK_SECTION, ElementFactory([this] {
            return m_blocks.emplace_back(std::make_unique<BlockElement>(*this)).get();
        }));
}

void SystemElement::prepareArchiveForm()
{
    // The archive form's systems have no name; they take their owner's.
    setParameter(ModelFormat::NAME_KEY, m_owningBlock ? m_owningBlock->name() : m_model.name());
}

void SystemElement::afterBind()
{
    m_nameParameter.requireBound(ModelFormat::NAME_KEY);
    for (auto annotation = m_annotations.begin(); annotation != m_annotations.end();) {
        bool empty = false;
        try {
            empty = (*annotation)->name() == ModelFormat::EMPTY_ANNOTATION_NAME;
        } catch (...) {
            // An annotation whose name cannot be read stays, with its problem.
        }
        if (empty) {
            m_leftOut.push_back(std::move(*annotation));
            annotation = m_annotations.erase(annotation);
        } else {
            ++annotation;
        }
    }
}

} // namespace Kelvane::BlockDiagram
