#pragma once

#include "diagramelement.h"
#include "parametervalue.h"

#include <differs/blockdiagram/model/model_export.h>

#include <QHash>

#include <memory>
#include <vector>

namespace Kelvane::BlockDiagram {

class BlockParameterDefaultsElement;
class ModelElement;

/// The default parameters of one block type: every entry but the type is the default of the
/// block parameter with the same key.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT BlockTypeDefaults : public DiagramElement
{
public:
    explicit BlockTypeDefaults(BlockParameterDefaultsElement& owner);
    ~BlockTypeDefaults() override;

    QString blockType() const { return m_typeParameter.value(); }
    bool hasType() const { return !m_typeParameter.isUnbound(); }
    BlockParameterDefaultsElement& owner() const { return m_owner; }
    /// The block type followed by TYPE_DEFAULTS_NAME_SUFFIX.
    QString name() const override;
    DiagramElement* parent() const override;

protected:
    void declareBindings(ElementBindings& bindings) override;
    void afterBind() override;

private:
    BlockParameterDefaultsElement& m_owner;
    // Unquoted: the text form quotes types such as "S-Function", which the catalogue files
    // without quotes.
    TextValue m_typeParameter;
};

/// The per-block-type parameter defaults of the model.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT BlockParameterDefaultsElement : public DiagramElement
{
public:
    explicit BlockParameterDefaultsElement(ModelElement& model);
    ~BlockParameterDefaultsElement() override;

    /// The defaults of the type (the last section for it); null when the model has none.
    BlockTypeDefaults* defaultsFor(const QString& blockType) const
    {
        return m_byType.value(blockType);
    }
    ModelElement& model() const { return m_model; }
    /// The default that models have always written for a parameter of a block type, for the
    /// models that write none (recent releases leave out every default they did not change);
    /// null for a parameter the catalogue has no need of.
    static QString builtInDefault(const QString& blockType, const QString& key);
    QString name() const override;
    DiagramElement* parent() const override;

protected:
    void declareBindings(ElementBindings& bindings) override;
    void afterBind() override;

private:
    ModelElement& m_model;
    // Every section's element, kept for the document's life: problems may name any of them.
    std::vector<std::unique_ptr<BlockTypeDefaults>> m_typeDefaults;
    QHash<QString, BlockTypeDefaults*> m_byType;
};

} // namespace Kelvane::BlockDiagram
