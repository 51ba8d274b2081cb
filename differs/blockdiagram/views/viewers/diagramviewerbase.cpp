/*
 * Loads block-diagram models on a worker and hands them to the UI thread, where the derived viewer
 * builds its controls over them. createContentLoader makes a fresh result that the panel, the task
 * and the loading step share; the step fills it under its mutex, and createContents later moves
 * the documents and the comparison out of it. Reading a model also parses its values at once, so
 * that failures end up in the document's problem list instead of surfacing while a diagram is
 * drawn.
 */
#include "diagramviewerbase.h"

#include <differs/blockdiagram/comparison/diagramcomparison.h>
#include <differs/blockdiagram/model/chartobjects.h>
#include <differs/blockdiagram/model/chartsection.h>
#include <differs/blockdiagram/model/elementcontentprovider.h>
#include <differs/blockdiagram/model/modeldocument.h>

#include <differs/text/bundle/textdifferplugin.h>
#include <differs/text/bundle/textdiffersettings.h>

#include <core/compare/differ.h>
#include <core/compare/differdescriptor.h>
#include <core/compare/differregistry.h>
#include <core/services/tasks/loadingtask.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/resultholder.h>

#include <QHBoxLayout>
#include <QWidget>

#include <set>
#include <utility>

namespace Kelvane::BlockDiagram {

const QString DiagramViewerBase::TITLE_IMAGE = QStringLiteral("blockdiagram.svg");

namespace {

const TextBundle::TextDifferSettings* textSettings()
{
    try {
        const auto descriptor
            = Compare::DifferRegistry::findDiffer(TextBundle::TextDifferPlugin::SYMBOLIC_NAME);
        // Null stands for a differ that is missing or not present, for settings of another type
        // and for a failure; both callers turn null into false.
        if (!descriptor || !descriptor->isPresent())
            return nullptr;
        return dynamic_cast<const TextBundle::TextDifferSettings*>(
            &descriptor->differ().settings());
    } catch (const std::exception&) {
        // Settings that could not be made were reported there: the defaults apply.
        return nullptr;
    }
}

/// The loading step of a viewer: its cancellation, however it comes (the panel reloading or
/// closing, the status panel), also raises the result's flag, which the step reads as it goes.
class DiagramLoadingTask : public Core::LoadingTask
{
public:
    DiagramLoadingTask(std::shared_ptr<DiagramLoadResult> result, Body body)
        : LoadingTask(std::move(body))
        , m_result(std::move(result))
    { }

    void cancelTask() override
    {
        // Relaxed order is enough: the flag announces no other data, as the documents and the
        // comparison are handed over under the result's mutex.
        m_result->cancelled.store(true, std::memory_order_relaxed);
        LoadingTask::cancelTask();
    }

private:
    std::shared_ptr<DiagramLoadResult> m_result;
};

template<typename Objects>
void parseObjects(const Objects& objects, const DiagramElement::ValueFailure& failed)
{
    for (const auto& object : objects)
        object->parseValues(failed);
}

} // namespace

void DiagramViewerBase::listValueProblems(ModelDocument& document)
{
    // A failure listed already (by the reader, or an earlier element's walk) is not listed
    // twice: a failed parse fails again at every access.
    std::set<std::pair<const DiagramElement*, QString>> listed;
    for (const ProblemRecord& record : document.problems())
        listed.emplace(record.element(), record.message());
    const DiagramElement::ValueFailure failed
        = [&](DiagramElement& element, std::exception_ptr failure) {
              ProblemRecord problem(std::move(failure), &element);
              // The key is the element with its message: two different failures of one element are
              // both listed, the same one only once. The message is read before the record is
              // moved into the document.
              if (listed.emplace(&element, problem.message()).second)
                  document.addProblem(std::move(problem));
          };
    const ElementContentProvider provider;
    std::vector<DiagramElement*> pending {&document};
    // An explicit stack replaces recursion. Children are pushed in reverse, so they are taken in
    // tree order: for A and B, B is pushed before A, and A with its whole subtree is done before
    // B.
    while (!pending.empty()) {
        DiagramElement* element = pending.back();
        pending.pop_back();
        element->parseValues(failed);
        try {
            const std::vector<DiagramElement*> children = provider.children(element);
            pending.insert(pending.end(), children.rbegin(), children.rend());
        } catch (...) {
            // An element whose children cannot be listed gets a problem of its own and its subtree
            // is passed over; the walk goes on with the rest.
            failed(*element, std::current_exception());
        }
    }
    // Chart objects that no tree lists (unlinked charts, hidden transitions) are drawn all
    // the same once their chart is shown.
    const ChartSection& chart = document.chart();
    // Objects the walk has met are parsed again here; the set keeps their failures from being
    // listed twice.
    parseObjects(chart.links(), failed);
    parseObjects(chart.charts(), failed);
    parseObjects(chart.elements(), failed);
    parseObjects(chart.pointNodes(), failed);
    parseObjects(chart.transitions(), failed);
}

DiagramViewerBase::DiagramViewerBase(Compare::ComparisonHost& host,
                                     const Compare::FileItems& inputs,
                                     const Compare::DifferChoice& choice)
    : SplitComparisonPanel(host, inputs, choice)
{ }

DiagramViewerBase::~DiagramViewerBase() = default;

std::unique_ptr<ModelDocument> DiagramViewerBase::readModel(const Core::FileItem& item)
{
    auto document = std::make_unique<ModelDocument>(std::make_shared<Core::ResultHolder>(item));
    listValueProblems(*document);
    return document;
}

bool DiagramViewerBase::textIgnoresWhitespace()
{
    const TextBundle::TextDifferSettings* settings = textSettings();
    return settings && settings->ignoreWhitespace();
}

bool DiagramViewerBase::textShowsWhitespace()
{
    const TextBundle::TextDifferSettings* settings = textSettings();
    return settings && settings->showWhitespace();
}

QString DiagramViewerBase::titleImage() const
{
    return TITLE_IMAGE;
}

std::shared_ptr<Core::TaskBase> DiagramViewerBase::createContentLoader()
{
    auto result = std::make_shared<DiagramLoadResult>();
    m_result = result;
    std::vector<Core::FileItem> items;
    // The step gets copies of the items and shares the result, so it needs nothing of the viewer
    // while it runs. A load that is replaced still writes to its own result, while m_result holds
    // the newest.
    for (int i = 0; i < inputs().size(); ++i)
        items.push_back(localCopy(i).value_or(inputs()[i]));
    return std::make_shared<DiagramLoadingTask>(
        result, [step = loadStep(), result, items = std::move(items)] { step(items, *result); });
}

void DiagramViewerBase::createContents(QWidget& contentArea)
{
    // The controls of an earlier load go before the documents they show.
    clearControls();
    delete m_contents.data();
    // Moving the pointer out leaves m_result null, so a further call without a new load builds
    // nothing.
    std::shared_ptr<DiagramLoadResult> result = std::move(m_result);
    if (!result)
        return;
    {
        const std::lock_guard lock(result->mutex);
        // The comparison is replaced first: the old one refers to the old documents, which the
        // next assignment destroys.
        m_comparison = std::move(result->comparison);
        m_documents = std::move(result->documents);
    }
    if (!contentArea.layout()) {
        auto* layout = new QHBoxLayout(&contentArea);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    m_contents = new QWidget(&contentArea);
    auto* layout = new QHBoxLayout(m_contents);
    layout->setContentsMargins(0, 0, 0, 0);
    contentArea.layout()->addWidget(m_contents);
    buildControls(*m_contents);
    // The old controls took the focus with them, so a reload of the active panel gives it to the
    // new ones.
    if (isActive())
        takeFocus();
}

void DiagramViewerBase::activate()
{
    SplitComparisonPanel::activate();
    takeFocus();
}

void DiagramViewerBase::takeFocus()
{
    // There is no focus widget until the controls are built; the focus then stays where it is.
    if (QWidget* widget = focusWidget())
        widget->setFocus();
}

} // namespace Kelvane::BlockDiagram
