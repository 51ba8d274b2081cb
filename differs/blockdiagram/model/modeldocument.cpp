#include "modeldocument.h"

#include "archivemodelreader.h"
#include "blockelement.h"
#include "chartsection.h"
#include "elementcontentprovider.h"
#include "modelelement.h"
#include "modelformat.h"
#include "textmodelreader.h"

#include <core/services/collections/treenode.h>
#include <core/services/collections/treewalk.h>
#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/itempath.h>
#include <core/services/vfs/resultholder.h>

#include <QStringList>

namespace Kelvane::BlockDiagram {

namespace {

const QLatin1String s_unknownForm("Not a model file name extension: ");
const QLatin1String s_missing("The model file does not exist: ");
const QLatin1String s_noModel("The model file holds no section \"%1\", \"%2\" or \"%3\"");
const QLatin1String s_notRead("; what it holds was not read: %1");
const QLatin1String s_listSeparator(", ");

// A missing file must fail rather than read as an empty model.
void requireExistingInput(const Core::ResultHolder& input)
{
    const std::shared_ptr<Core::FileEntry> entry = input.entry();
    if (!entry)
        throw Core::CoreFailure(s_missing + input.item().path().text());
    entry->requireExisting();
}

// A file of a layout not read says what it holds instead, so that the problem names what
// was left out rather than only what is missing.
QString noModelMessage(const Core::TreeNode& root)
{
    QStringList held;
    for (const auto& child : root.children()) {
        if (!held.contains(child->name()))
            held.append(child->name());
    }
    const QString missing
        = QString(s_noModel).arg(ModelFormat::MODEL_SECTION, ModelFormat::MODEL_SECTION_ALT,
                                 ModelFormat::MODEL_SECTION_SUBSYSTEM);
    return held.isEmpty() ? missing : missing + QString(s_notRead).arg(held.join(s_listSeparator));
}

const Core::ResultHolder& nonNull(const std::shared_ptr<Core::ResultHolder>& input)
{
    if (!input)
        throw Core::Checks::badNullArgument();
    return *input;
}

} // namespace

ModelDocument::ModelDocument(std::shared_ptr<Core::ResultHolder> input)
    : ModelDocument(input, read(nonNull(input)))
{ }

ModelDocument::ModelDocument(std::shared_ptr<Core::ResultHolder> input, ModelRead read)
    : m_input(std::move(input))
    , m_model(std::make_unique<ModelElement>(*this))
    , m_chart(std::make_unique<ChartSection>(*this))
{
    if (!m_input || !read.root)
        throw Core::Checks::badNullArgument();
    m_archiveForm = isArchiveName(name());
    m_root = std::move(read.root);
    if (read.failure) {
        m_incomplete = true;
        addProblem(ProblemRecord(read.failure, this));
    }
    for (std::exception_ptr& omission : read.omissions) {
        m_incomplete = true;
        addProblem(ProblemRecord(std::move(omission), this));
    }
    bind(m_root.get(), m_archiveForm);
}

ModelRead ModelDocument::read(const Core::ResultHolder& input)
{
    requireExistingInput(input);
    return isArchiveName(input.item().path().name()) ? ArchiveModelReader::read(input)
                                                     : TextModelReader::read(input);
}

ModelDocument::~ModelDocument() = default;

bool ModelDocument::isArchiveName(const QString& fileName)
{
    const QString extension = Core::ItemPath::extension(fileName);
    if (extension == ModelFormat::TEXT_EXTENSION)
        return false;
    if (extension == ModelFormat::ARCHIVE_EXTENSION
        || fileName.contains(ModelFormat::ARCHIVE_NAME_MARK))
        return true;
    throw Core::IllegalArgument(s_unknownForm + extension);
}

QString ModelDocument::name() const
{
    return m_input->item().path().name();
}

void ModelDocument::declareBindings(ElementBindings& bindings)
{
    bindings.elements.insert(ModelFormat::MODEL_SECTION, m_model.get());
    bindings.elements.insert(ModelFormat::MODEL_SECTION_ALT, m_model.get());
    bindings.elements.insert(ModelFormat::MODEL_SECTION_SUBSYSTEM, m_model.get());
    bindings.elements.insert(ModelFormat::CHART_SECTION, m_chart.get());
}

void ModelDocument::afterBind()
{
    if (m_model->isUnbound())
        throw Core::UncheckedFailure(noModelMessage(*m_root));
    // Every block is resolved once the whole model is bound, when the ports that lines
    // refer to exist.
    const ElementContentProvider provider;
    Core::TreeWalk::walkTree(static_cast<DiagramElement*>(m_model.get()), provider,
                             [](DiagramElement* element) {
                                 if (auto* block = dynamic_cast<BlockElement*>(element))
                                     block->resolveAppearance();
                             });
}

} // namespace Kelvane::BlockDiagram
