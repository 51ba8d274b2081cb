#include "diagramviewerbase.h"

#include <differs/blockdiagram/comparison/diagramcomparison.h>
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

namespace Kelvane::BlockDiagram {

const QString DiagramViewerBase::TITLE_IMAGE = QStringLiteral("blockdiagram.svg");

namespace {

std::mutex s_hookMutex;
DiagramViewerBase::FindTargetHook s_findTargetHook; // guarded by s_hookMutex

const TextBundle::TextDifferSettings* textSettings()
{
    try {
        const auto descriptor
            = Compare::DifferRegistry::findDiffer(TextBundle::TextDifferPlugin::SYMBOLIC_NAME);
        if (!descriptor || !descriptor->isPresent())
            return nullptr;
        return dynamic_cast<const TextBundle::TextDifferSettings*>(
            &descriptor->differ().settings());
    } catch (const std::exception&) {
        // Settings that could not be made were reported there: the defaults apply.
        return nullptr;
    }
}

} // namespace

DiagramViewerBase::DiagramViewerBase(Compare::ComparisonHost& host,
                                     const Compare::FileItems& inputs,
                                     const Compare::DifferChoice& choice)
    : SplitComparisonPanel(host, inputs, choice)
{ }

DiagramViewerBase::~DiagramViewerBase()
{
    if (isActive())
        callFindHook(nullptr);
}

std::unique_ptr<ModelDocument> DiagramViewerBase::readModel(const Core::FileItem& item)
{
    return std::make_unique<ModelDocument>(std::make_shared<Core::ResultHolder>(item));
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

void DiagramViewerBase::setFindTargetHook(FindTargetHook hook)
{
    const std::lock_guard lock(s_hookMutex);
    s_findTargetHook = std::move(hook);
}

void DiagramViewerBase::callFindHook(Ui::FindTarget* target) const
{
    FindTargetHook hook;
    {
        const std::lock_guard lock(s_hookMutex);
        hook = s_findTargetHook;
    }
    if (hook)
        hook(target);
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
    for (int i = 0; i < inputs().size(); ++i)
        items.push_back(localCopy(i).value_or(inputs()[i]));
    return std::make_shared<Core::LoadingTask>(
        [step = loadStep(), result, items = std::move(items)] { step(items, *result); });
}

void DiagramViewerBase::createContents(QWidget& contentArea)
{
    // The controls of an earlier load go before the documents they show.
    clearControls();
    delete m_contents.data();
    std::shared_ptr<DiagramLoadResult> result = std::move(m_result);
    if (!result)
        return;
    {
        const std::lock_guard lock(result->mutex);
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
    if (QWidget* widget = focusWidget()) {
        widget->setFocus();
        callFindHook(findTarget());
    }
}

void DiagramViewerBase::deactivate()
{
    SplitComparisonPanel::deactivate();
    callFindHook(nullptr);
}

} // namespace Kelvane::BlockDiagram
