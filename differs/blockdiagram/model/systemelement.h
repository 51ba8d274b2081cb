#pragma once

#include "diagramelement.h"
#include "parametervalue.h"

#include <differs/blockdiagram/model/model_export.h>

#include <QHash>

#include <memory>
#include <vector>

namespace Kelvane::BlockDiagram {

class AnnotationElement;
class BlockElement;
class LineElement;
class ModelElement;

/// A system: the blocks, lines and annotations of the model's top level or of one block's
/// inside.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT SystemElement : public DiagramElement
{
public:
    /// The root system when `owningBlock` is null.
    SystemElement(ModelElement& model, BlockElement* owningBlock);
    ~SystemElement() override;

    /// Files the block under its key; a later block with the same key replaces it.
    void registerBlock(const QString& key, BlockElement* block);
    const std::vector<std::unique_ptr<AnnotationElement>>& annotations() const
    {
        return m_annotations;
    }
    /// The first block of that name in file order; null when none has it.
    BlockElement* findBlockByName(const QString& name) const;
    BlockElement* blockByKey(const QString& key) const { return m_blocksByKey.value(key); }
    const std::vector<std::unique_ptr<BlockElement>>& blocks() const { return m_blocks; }
    const std::vector<std::unique_ptr<LineElement>>& lines() const { return m_lines; }
    ModelElement& model() const { return m_model; }
    BlockElement* owningBlock() const { return m_owningBlock; }

    QString name() const override { return m_nameParameter.value(); }
    /// The path of the owning block (a system shares its owner's name); the root system's
    /// is its name.
    QString path() const override;
    DiagramElement* parent() const override;

protected:
    void declareBindings(ElementBindings& bindings) override;
    void prepareArchiveForm() override;
    void afterBind() override;

private:
    ModelElement& m_model;
    BlockElement* m_owningBlock;
    TextValue m_nameParameter;
    std::vector<std::unique_ptr<AnnotationElement>> m_annotations;
    std::vector<std::unique_ptr<LineElement>> m_lines;
    std::vector<std::unique_ptr<BlockElement>> m_blocks;
    // Annotations left out after binding, kept because problems may name them.
    std::vector<std::unique_ptr<AnnotationElement>> m_leftOut;
    QHash<QString, BlockElement*> m_blocksByKey;
    // The index of the first block of each name, kept up as blocks are appended: lines look
    // their ends up by name, and a scan per end would cost the square of the block count.
    mutable QHash<QString, std::size_t> m_blocksByName;
    mutable std::size_t m_namedBlockCount = 0;
    // Blocks seen while their name was not bound yet (the one being bound, or one without a
    // name), looked at again by the next search.
    mutable std::vector<std::size_t> m_unnamedBlocks;
};

} // namespace Kelvane::BlockDiagram
