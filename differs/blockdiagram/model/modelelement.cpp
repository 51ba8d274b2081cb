/*
 * Binds the model section to its name, version, defaults and root system, and fills in what the
 * file leaves out. For the archive form, prepareArchiveForm supplies a missing name and version as
 * parameters; for either form, afterBind gives unbound font defaults a built-in section and
 * replaces unbound block defaults with a fresh element. Once bound, findBlock walks from the root
 * system down through nested systems.
 */
#include "modelelement.h"

#include "blockelement.h"
#include "blockparameterdefaults.h"
#include "defaultselement.h"
#include "modeldocument.h"
#include "modelformat.h"
#include "systemelement.h"

#include <core/services/collections/keyvalueleaf.h>
#include <core/services/util/textsplit.h>
#include <core/services/vfs/itempath.h>

#include <QRegularExpression>

namespace Kelvane::BlockDiagram {

namespace {

// Looks at direct children only, and a section that happens to have the key as its name does not
// count as a recorded value.
bool hasLeaf(const Core::TreeNode& section, QLatin1StringView key)
{
    for (const auto& child : section.children()) {
        if (child->name() == key && dynamic_cast<const Core::KeyValueLeaf*>(child.get()))
            return true;
    }
    return false;
}

// The font defaults that models have always written, for the files of recent releases,
// which write none they did not change.
std::unique_ptr<Core::TreeNode> builtInFontDefaults(const QString& section, bool withPlacement)
{
    // The section has no parent and belongs to the caller. Each leaf below is attached through the
    // parent given to its constructor, which is why the results of new are not kept.
    auto node = std::make_unique<Core::TreeNode>(nullptr, section);
    const bool lines = section == ModelFormat::TERTIARY_DEFAULTS_SECTION;
    new Core::KeyValueLeaf(node.get(), ModelFormat::FONT_NAME_KEY, ModelFormat::REPLACED_FACE);
    // Lines get size 9, blocks and annotations 10.
    new Core::KeyValueLeaf(node.get(), ModelFormat::FONT_SIZE_KEY,
                           lines ? ModelFormat::LINE_FONT_SIZE_DEFAULT
                                 : ModelFormat::FONT_SIZE_DEFAULT);
    new Core::KeyValueLeaf(node.get(), ModelFormat::DETAIL_TEXT_KEY,
                           ModelFormat::FONT_STYLE_DEFAULT);
    new Core::KeyValueLeaf(node.get(), ModelFormat::VARIANT_TEXT_KEY,
                           ModelFormat::FONT_STYLE_DEFAULT);
    if (withPlacement)
        new Core::KeyValueLeaf(node.get(), ModelFormat::PLACEMENT_KEY,
                               ModelFormat::PLACEMENT_DEFAULT);
    return node;
}

} // namespace

ModelElement::ModelElement(ModelDocument& document)
    : m_document(document)
    , m_primaryDefaults(std::make_unique<PrimaryDefaults>(*this))
    , m_secondaryDefaults(std::make_unique<SecondaryDefaults>(*this))
    , m_tertiaryDefaults(std::make_unique<TertiaryDefaults>(*this))
    , m_blockParameterDefaults(std::make_unique<BlockParameterDefaultsElement>(*this))
    , m_rootSystem(std::make_unique<SystemElement>(*this, nullptr))
{ }

ModelElement::~ModelElement() = default;

DiagramElement* ModelElement::parent() const
{
    return &m_document;
}

BlockElement* ModelElement::findBlock(const QString& path) const
{
    thread_local const QRegularExpression escape(
        QRegularExpression::escape(ModelFormat::PATH_ESCAPE_PATTERN));
    thread_local const QRegularExpression separator(ModelFormat::PATH_SEPARATOR_PATTERN);
    // Doubled separators are hidden before the split: "a//b/c" becomes two pieces, which the loop
    // turns back into the names "a/b" and "c". Matching runs from the left, so "a///b" means "a/"
    // and then "b".
    const QString escaped = QString(path).replace(escape, ModelFormat::PATH_PLACEHOLDER);
    const QStringList pieces = Core::splitDroppingTrailingEmpty(escaped, separator);
    const SystemElement* system = m_rootSystem.get();
    BlockElement* found = nullptr;
    for (QString piece : pieces) {
        // The separator pattern serves as plain text here, which works only while it holds no
        // character special to regular expressions.
        piece.replace(ModelFormat::PATH_PLACEHOLDER, ModelFormat::PATH_SEPARATOR_PATTERN);
        found = system->findBlockByName(piece);
        if (!found)
            return nullptr;
        // The block's own system is searched for the next name; after the last piece it goes
        // unused.
        system = &found->nestedSystem();
    }
    return found;
}

void ModelElement::declareBindings(ElementBindings& bindings)
{
    // The bindings hold plain pointers to members and owned elements, so these must stay alive and
    // in place while binding uses them.
    bindings.parameters.insert(ModelFormat::NAME_KEY, &m_nameParameter);
    bindings.parameters.insert(ModelFormat::MODEL_VERSION_KEY, &m_versionParameter);
    bindings.parameters.insert(ModelFormat::AUTOMATIC_NAMES_HIDDEN_KEY,
                               &m_automaticNamesHiddenParameter);
    bindings.elements.insert(ModelFormat::PRIMARY_DEFAULTS_SECTION, m_primaryDefaults.get());
    bindings.elements.insert(ModelFormat::SECONDARY_DEFAULTS_SECTION, m_secondaryDefaults.get());
    bindings.elements.insert(ModelFormat::TERTIARY_DEFAULTS_SECTION, m_tertiaryDefaults.get());
    bindings.elements.insert(ModelFormat::BLOCK_DEFAULTS_SECTION, m_blockParameterDefaults.get());
    bindings.elements.insert(ModelFormat::SYSTEM_SECTION, m_rootSystem.get());
}

void ModelElement::prepareArchiveForm()
{
    // The archive form may record the name and the version itself; those win.
    if (!hasLeaf(*node(), ModelFormat::NAME_KEY)) {
        const QString fileName = m_document.name();
        const QString extension = Core::ItemPath::extension(fileName);
        // Cuts the extension and its dot: "model.slx" has 9 characters, less 3 and 1 leaves
        // "model", and "model.slx.orig" leaves "model.slx". Without the test for a dot, a name
        // lacking one would lose its last character.
        const QString baseName = fileName.contains(QLatin1Char('.'))
            ? fileName.left(fileName.size() - extension.size() - 1)
            : fileName;
        setParameter(ModelFormat::NAME_KEY, baseName);
    }
    if (!hasLeaf(*node(), ModelFormat::MODEL_VERSION_KEY))
        setParameter(ModelFormat::MODEL_VERSION_KEY, ModelFormat::ARCHIVE_MODEL_VERSION);
}

void ModelElement::afterBind()
{
    // Parsed before the default is set, so that a value dropped as unreadable gives way to "off".
    parseOrDrop(m_automaticNamesHiddenParameter);
    m_automaticNamesHiddenParameter.setDefault(ModelFormat::AUTOMATIC_NAMES_HIDDEN_DEFAULT);
    // In the archive form prepareArchiveForm supplies a name from the file name; a text-form file
    // has to state its own.
    m_nameParameter.requireBound(ModelFormat::NAME_KEY);
    const std::pair<DefaultsElement*, QLatin1StringView> fontDefaults[]
        = {{m_primaryDefaults.get(), ModelFormat::PRIMARY_DEFAULTS_SECTION},
           {m_secondaryDefaults.get(), ModelFormat::SECONDARY_DEFAULTS_SECTION},
           {m_tertiaryDefaults.get(), ModelFormat::TERTIARY_DEFAULTS_SECTION}};
    for (const auto& [defaults, section] : fontDefaults) {
        if (!defaults->isUnbound())
            continue;
        // The element is bound to a raw pointer, so the section is stored in the model first.
        // Later growth of the vector moves the owners, not the nodes.
        m_builtInSections.push_back(
            builtInFontDefaults(section, defaults == m_primaryDefaults.get()));
        // Built-in sections use the text form's layout, so they bind as text even in an
        // archive-form document.
        defaults->bind(m_builtInSections.back().get(), false);
    }
    m_primaryDefaults->requireBound(ModelFormat::PRIMARY_DEFAULTS_SECTION);
    m_secondaryDefaults->requireBound(ModelFormat::SECONDARY_DEFAULTS_SECTION);
    m_tertiaryDefaults->requireBound(ModelFormat::TERTIARY_DEFAULTS_SECTION);
    if (m_blockParameterDefaults->isUnbound()) {
        // The new element is made before the old one is let go. The old one stays alive in
        // m_replaced, so pointers to it remain valid, but blockParameterDefaults() returns the new
        // one from here on.
        m_replaced.push_back(std::exchange(m_blockParameterDefaults,
                                           std::make_unique<BlockParameterDefaultsElement>(*this)));
    }
    // Checked last, so the defaults are already in place when a model has no system.
    m_rootSystem->requireBound(ModelFormat::SYSTEM_SECTION);
}

} // namespace Kelvane::BlockDiagram
