#pragma once

#include "diagramelement.h"
#include "parametervalue.h"

#include <differs/blockdiagram/model/model_export.h>

#include <core/services/collections/treenode.h>

#include <memory>
#include <vector>

namespace Kelvane::BlockDiagram {

class BlockElement;
class BlockParameterDefaultsElement;
class ModelDocument;
class PrimaryDefaults;
class SecondaryDefaults;
class SystemElement;
class TertiaryDefaults;

/// The model section of a document: name, version, the font and block-type defaults and the
/// root system.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ModelElement : public DiagramElement
{
public:
    explicit ModelElement(ModelDocument& document);
    ~ModelElement() override;

    SecondaryDefaults& secondaryDefaults() const { return *m_secondaryDefaults; }
    /// The block at a path of names separated by "/" (a "/" inside a name written "//"),
    /// from the root system down through nested systems; null for an empty path or a name
    /// that no block of its system has.
    BlockElement* findBlock(const QString& path) const;
    PrimaryDefaults& primaryDefaults() const { return *m_primaryDefaults; }
    BlockParameterDefaultsElement& blockParameterDefaults() const
    {
        return *m_blockParameterDefaults;
    }
    TertiaryDefaults& tertiaryDefaults() const { return *m_tertiaryDefaults; }
    ModelDocument& document() const { return m_document; }
    SystemElement& rootSystem() const { return *m_rootSystem; }
    /// The model's format version. Throws when it is missing or malformed.
    Platform::Version version() const { return m_versionParameter.value(); }
    /// Whether the names the editor gave blocks itself are left out of the diagrams.
    bool hidesAutomaticNames() const { return m_automaticNamesHiddenParameter.value(); }

    QString name() const override { return m_nameParameter.value(); }
    DiagramElement* parent() const override;

protected:
    void declareBindings(ElementBindings& bindings) override;
    void prepareArchiveForm() override;
    void afterBind() override;

private:
    ModelDocument& m_document;
    TextValue m_nameParameter;
    VersionValue m_versionParameter;
    BooleanValue m_automaticNamesHiddenParameter;
    std::unique_ptr<PrimaryDefaults> m_primaryDefaults;
    std::unique_ptr<SecondaryDefaults> m_secondaryDefaults;
    std::unique_ptr<TertiaryDefaults> m_tertiaryDefaults;
    std::unique_ptr<BlockParameterDefaultsElement> m_blockParameterDefaults;
    // Replaced defaults elements, kept because problems may name them.
    std::vector<std::unique_ptr<BlockParameterDefaultsElement>> m_replaced;
    // The sections the font defaults bind to when the file writes none.
    std::vector<std::unique_ptr<Core::TreeNode>> m_builtInSections;
    std::unique_ptr<SystemElement> m_rootSystem;
};

} // namespace Kelvane::BlockDiagram
