/*
 * Builds the element model of one model file in a fixed order: read the text tree, record what the
 * read missed, bind the tree to the elements, then resolve the blocks. The file name picks the
 * reader, and the tree stays owned by the document because binding and the port limit both go back
 * to it. Problems from all stages, and late ones from the views, collect in one list. The port
 * budget is shared by every element that calls takePorts on the document.
 */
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

#include <vector>

namespace Kelvane::BlockDiagram {

namespace {

const QLatin1String s_unknownForm("Not a model file name extension: ");
const QLatin1String s_missing("The model file does not exist: ");
const QLatin1String s_noModel("The model file holds no section \"%1\", \"%2\" or \"%3\"");
const QLatin1String s_notRead("; what it holds was not read: %1");
const QLatin1String s_listSeparator(", ");
const QLatin1String
    s_tooManyPorts("The model file asks for more than %1 ports; no more are made for it");

// Counts the root as well, so the result is at least 1. The stack is kept on the heap, so a deeply
// nested file cannot exhaust the call stack.
qint64 nodeCount(const Core::TreeNode& root)
{
    qint64 count = 0;
    std::vector<const Core::TreeNode*> stack {&root};
    while (!stack.empty()) {
        const Core::TreeNode* node = stack.back();
        stack.pop_back();
        ++count;
        for (const auto& child : node->children())
            stack.push_back(child.get());
    }
    return count;
}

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
        // Names each section once, in file order: a file with two sections of one name lists that
        // name a single time.
        if (!held.contains(child->name()))
            held.append(child->name());
    }
    const QString missing
        = QString(s_noModel).arg(ModelFormat::MODEL_SECTION, ModelFormat::MODEL_SECTION_ALT,
                                 ModelFormat::MODEL_SECTION_SUBSYSTEM);
    return held.isEmpty() ? missing : missing + QString(s_notRead).arg(held.join(s_listSeparator));
}

// The delegating constructor dereferences the input before any constructor body runs, so the null
// check there would come too late for it.
const Core::ResultHolder& nonNull(const std::shared_ptr<Core::ResultHolder>& input)
{
    if (!input)
        throw Core::Checks::badNullArgument();
    return *input;
}

} // namespace

// The input is copied, not moved, because both arguments use it and their order of evaluation is
// not fixed.
ModelDocument::ModelDocument(std::shared_ptr<Core::ResultHolder> input)
    : ModelDocument(input, read(nonNull(input)))
{ }

ModelDocument::ModelDocument(std::shared_ptr<Core::ResultHolder> input, ModelRead read)
    : m_input(std::move(input))
    , m_model(std::make_unique<ModelElement>(*this))
    , m_chart(std::make_unique<ChartSection>(*this))
{
    // The parameter was moved from in the initializer list, so the member is tested. This must
    // precede name(), which dereferences it.
    if (!m_input || !read.root)
        throw Core::Checks::badNullArgument();
    // A packaged read counts as the archive form whatever the file is called, even with the text
    // extension; the name is then not examined.
    m_archiveForm = read.packaged || isArchiveName(name());
    // Must be set before bind: takePorts counts the nodes of this tree, and afterBind names its
    // sections when no model was found.
    m_root = std::move(read.root);
    // Reading problems are recorded before bind, so they stand ahead of those that binding adds.
    if (read.failure) {
        m_incomplete = true;
        addProblem(ProblemRecord(read.failure, this));
    }
    for (std::exception_ptr& omission : read.omissions) {
        m_incomplete = true;
        addProblem(ProblemRecord(std::move(omission), this));
    }
    // Comes last, when all members exist. During construction virtual calls reach the overrides of
    // this class, not those of a class derived from it.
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
    // The text extension is tested first and wins over the mark: "model.slx.mdl" is text, while
    // "model.slx.orig" is archive form through the mark. The comparisons are case-sensitive.
    if (extension == ModelFormat::TEXT_EXTENSION)
        return false;
    if (extension == ModelFormat::ARCHIVE_EXTENSION
        || fileName.contains(ModelFormat::ARCHIVE_NAME_MARK))
        return true;
    throw Core::IllegalArgument(s_unknownForm + extension);
}

void ModelDocument::takePorts(qint64 count)
{
    // Counting the tree's nodes takes a walk; only files with many ports pay for it.
    if (m_portsTaken + count > ReadLimits::MIN_PORT_BUDGET && m_portLimit == 0)
        m_portLimit = ReadLimits::MIN_PORT_BUDGET + ReadLimits::PORTS_PER_NODE * nodeCount(*m_root);
    // A limit still at 0 means that the request fits the minimum budget. Otherwise, were the
    // budget 100 with 2 ports a node, a tree of 50 nodes would allow 200: with 190 taken, 10 more
    // pass and 11 throw. The limit is worked out once and then kept.
    const qint64 limit = m_portLimit == 0 ? ReadLimits::MIN_PORT_BUDGET : m_portLimit;
    if (count > limit - m_portsTaken)
        throw Core::IllegalArgument(QString(s_tooManyPorts).arg(limit));
    m_portsTaken += count;
}

bool ModelDocument::reportLateProblem(std::exception_ptr failure,
                                      const DiagramElement* element) const
{
    if (!failure)
        throw Core::Checks::badNullArgument();
    // The record is made before the search because the message to compare comes from it. Elements
    // are compared by address, so equal messages of two elements are both kept.
    ProblemRecord record(std::move(failure), element);
    const QString message = record.message();
    for (const ProblemRecord& known : m_problems) {
        if (known.element() == element && known.message() == message)
            return false;
    }
    m_problems.push_back(std::move(record));
    return true;
}

const ModelDocument* ModelDocument::of(const DiagramElement* element)
{
    // Starts at the element itself, so a document is its own answer, and a null element gives
    // null.
    for (const DiagramElement* above = element; above; above = above->parent()) {
        if (const auto* document = dynamic_cast<const ModelDocument*>(above))
            return document;
    }
    return nullptr;
}

QString ModelDocument::name() const
{
    return m_input->item().path().name();
}

void ModelDocument::declareBindings(ElementBindings& bindings)
{
    // Three section names lead to the same element, so models, libraries and single subsystems are
    // all reached through model().
    bindings.elements.insert(ModelFormat::MODEL_SECTION, m_model.get());
    bindings.elements.insert(ModelFormat::MODEL_SECTION_ALT, m_model.get());
    bindings.elements.insert(ModelFormat::MODEL_SECTION_SUBSYSTEM, m_model.get());
    bindings.elements.insert(ModelFormat::CHART_SECTION, m_chart.get());
}

void ModelDocument::afterBind()
{
    // Throwing here also skips the walk below, so no block is resolved without a model.
    if (m_model->isUnbound())
        throw Core::UncheckedFailure(noModelMessage(*m_root));
    // Every block is resolved once the whole model is bound, when the ports that lines
    // refer to exist.
    const ElementContentProvider provider;
    // Walks the model's elements only; the chart section is not visited.
    Core::TreeWalk::walkTree(static_cast<DiagramElement*>(m_model.get()), provider,
                             [](DiagramElement* element) {
                                 if (auto* block = dynamic_cast<BlockElement*>(element))
                                     block->resolveAppearance();
                             });
}

} // namespace Kelvane::BlockDiagram
