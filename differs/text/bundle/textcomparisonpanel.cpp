/*
 * Loads two texts, shows them side by side and writes them back. Work passes between threads
 * through a TextLoadResult: createLoader makes one and gives it to a task, the task fills it last,
 * and createContents takes it to build the view. From then on, edits in the documents and the
 * view's saved-state signal both end in setInputDirty, which keeps the panel's marks and the view
 * in step. writeContent saves from the inputs that createContents stored, so it needs a finished
 * load.
 */
#include "textcomparisonpanel.h"

#include "loadedtext.h"
#include "textbundleconstants.h"
#include "textdiffersettings.h"

#include <core/compare/choice/comparisonsteps.h>
#include <core/compare/differ.h>
#include <core/compare/differchoice.h>
#include <core/compare/differdescriptor.h>
#include <core/compare/ui/comparisonactionset.h>
#include <core/services/failures/checks.h>
#include <core/services/failures/enums.h>
#include <core/services/failures/failures.h>
#include <core/services/tasks/loadingtask.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/itempath.h>
#include <core/ui/actions/historyactions.h>
#include <differs/text/paddeddocument.h>
#include <differs/text/textcomparemodel.h>
#include <differs/text/textinput.h>
#include <differs/text/view/diffsourceviewer.h>
#include <differs/text/view/textcompareview.h>

#include <QAction>
#include <QGridLayout>
#include <QTextDocument>
#include <QThread>

#include <exception>
#include <mutex>
#include <thread>

namespace Kelvane::TextBundle {

const QString TextComparisonPanel::TITLE_IMAGE = QStringLiteral("text-compare.svg");

struct TextLoadResult
{
    // Held by the task while it stores its results and by createContents while it looks for them.
    std::mutex mutex;
    std::shared_ptr<Text::TextInput> left; // guarded by mutex
    std::shared_ptr<Text::TextInput> right; // guarded by mutex
    std::shared_ptr<Text::TextCompareModel> model; // guarded by mutex
    bool writable[2] = {false, false}; // guarded by mutex
};

const TextDifferSettings& textSettingsOf(const Compare::ComparisonPanel& panel)
{
    // The pointer cast yields null both for a missing match object and for one of another type, so
    // either case falls through to the stored settings.
    if (const auto* own = dynamic_cast<const TextDifferSettings*>(panel.matchObject()))
        return *own;
    try {
        if (const auto* stored = dynamic_cast<const TextDifferSettings*>(
                &panel.choice().descriptor().differ().settings()))
            return *stored;
    } catch (const std::exception&) {
        // The stored settings could not be made (reported there): the defaults apply.
    }
    // Built on the first call that needs it and kept until the program ends, so the returned
    // reference stays valid.
    static const TextDifferSettings defaults;
    return defaults;
}

TextComparisonPanel::TextComparisonPanel(Compare::ComparisonHost& host,
                                         const Compare::FileItems& inputs,
                                         const Compare::DifferChoice& choice)
    : ContentComparisonPanel(host, inputs, choice)
{
    // Called here and not left to the base constructor, where virtual calls would not yet reach
    // this class's overrides.
    createPanelControls();
}

TextComparisonPanel::~TextComparisonPanel()
{
    // The panes show the model's documents: they go first.
    m_view.reset();
}

const Core::FileItem& TextComparisonPanel::inputAt(int index) const
{
    // The size test matters when fewer than two inputs were given: with one input, index 1 is
    // refused too.
    if (index < 0 || index > 1 || index >= inputs().size())
        throw Core::Checks::badIndex(index);
    return inputs()[index];
}

QString TextComparisonPanel::titleImage() const
{
    return TITLE_IMAGE;
}

std::shared_ptr<Core::TaskBase> TextComparisonPanel::createLoader()
{
    auto result = std::make_shared<TextLoadResult>();
    // The task holds its own reference. If another load starts first, m_pending names the newer
    // result and the older task fills one that createContents no longer sees.
    m_pending = result;
    // Everything the task needs is taken from the panel now and captured by value. The task does
    // not capture the panel, so it never touches its members from the loading thread.
    const std::shared_ptr<Compare::LoadedContents> contents = loadedContents();
    const Compare::FileItems items = inputs();
    const TextDifferSettings& settings = textSettingsOf(*this);
    const bool ignoreWhitespace = settings.ignoreWhitespace();
    const std::shared_ptr<const TextView::Language> language = settings.language();
    QThread* const uiThread = thread();
    return std::make_shared<Core::LoadingTask>([result, contents, items, ignoreWhitespace, language,
                                                uiThread] {
        auto left = readLoadedText(items.at(0), contents->content(0));
        auto right = readLoadedText(items.at(1), contents->content(1));
        auto model = std::make_shared<Text::TextCompareModel>(ignoreWhitespace, left, right);
        // The documents are filled and highlighted here, so that showing them costs the window
        // little (the panes lay them out); the two sides are independent and are made side by
        // side.
        std::exception_ptr rightFailure;
        // This thread uses the locals by reference, so it must be joined on every way out of the
        // block; destroying a joinable std::thread ends the program. An exception leaving the
        // thread would do the same, hence rightFailure, which is read only after the join. If both
        // sides fail, the left failure is the one reported.
        std::thread rightSide([&] {
            try {
                TextView::DiffSourceViewer::prepareMirror(model->document(Compare::DiffSide::RIGHT),
                                                          language, uiThread);
            } catch (...) {
                rightFailure = std::current_exception();
            }
        });
        try {
            TextView::DiffSourceViewer::prepareMirror(model->document(Compare::DiffSide::LEFT),
                                                      language, uiThread);
        } catch (...) {
            rightSide.join();
            throw;
        }
        rightSide.join();
        if (rightFailure)
            std::rethrow_exception(rightFailure);
        bool writable[2];
        for (const int index : {0, 1}) {
            // A side takes copied blocks when its file may be written, as its step found it.
            const std::shared_ptr<Core::FileEntry> entry = contents->entry(index);
            // A side without an entry counts as not writable.
            writable[index] = entry && entry->isFile() && entry->isWritable();
        }
        // Results are stored only after every step has succeeded, so a failed load leaves the
        // model null, which createContents checks.
        const std::lock_guard lock(result->mutex);
        result->left = std::move(left);
        result->right = std::move(right);
        result->model = std::move(model);
        result->writable[0] = writable[0];
        result->writable[1] = writable[1];
    });
}

void TextComparisonPanel::createContents(QWidget& contentArea)
{
    // Taking the result empties m_pending: a second call without a new load returns below and
    // leaves the present view alone.
    const std::shared_ptr<TextLoadResult> result = std::move(m_pending);
    if (!result)
        return;
    {
        const std::lock_guard lock(result->mutex);
        if (!result->model)
            return;
    }
    // A reload replaces the whole view; the old one (whose actions the panel still shows, and
    // whose panes show the old model) goes once the new one has taken its place.
    std::unique_ptr<TextView::TextCompareView> oldView = std::move(m_view);
    // Turns null if the widget is deleted elsewhere, which makes the delete further down harmless.
    const QPointer<QWidget> oldComposite = m_composite;
    // Keeps the old model alive while the old view still shows it, since m_model is overwritten
    // below.
    const std::shared_ptr<Text::TextCompareModel> oldModel = m_model;
    {
        const std::lock_guard lock(result->mutex);
        m_leftInput = result->left;
        m_rightInput = result->right;
        m_model = result->model;
    }
    auto* layout = qobject_cast<QGridLayout*>(contentArea.layout());
    if (!layout) {
        // A widget accepts a new layout only once its old one is gone; with no layout at all this
        // deletes null.
        delete contentArea.layout();
        layout = new QGridLayout(&contentArea);
    }
    layout->setContentsMargins(0, 0, 0, 0);
    const TextDifferSettings& settings = textSettingsOf(*this);
    auto* composite = new QWidget(&contentArea);
    m_composite = composite;
    layout->addWidget(composite, 0, 0);
    m_view = std::make_unique<TextView::TextCompareView>(settings.showWhitespace(),
                                                         settings.language(), m_model, *composite);
    m_view->setInputWritable(Compare::DiffSide::LEFT, result->writable[0]);
    m_view->setInputWritable(Compare::DiffSide::RIGHT, result->writable[1]);

    QList<QAction*> contributions;
    CompareUi::ComparisonActionSet& actions = *m_view->actionSet();
    for (const CompareUi::DiffCommand command :
         {CompareUi::DiffCommand::FIRST_DIFF, CompareUi::DiffCommand::PREVIOUS_DIFF,
          CompareUi::DiffCommand::NEXT_DIFF, CompareUi::DiffCommand::LAST_DIFF})
        contributions.append(actions.action(command));
    // An embedded panel offers just the four navigation actions; otherwise copying and the history
    // follow, each group after a separator.
    if (!choice().isEmbedded()) {
        const auto separator = [composite] {
            // Owned by the composite, so the separators go with it at the next reload.
            auto* action = new QAction(composite);
            action->setSeparator(true);
            return action;
        };
        contributions.append(separator());
        contributions.append(actions.action(CompareUi::DiffCommand::COPY_LEFT));
        contributions.append(actions.action(CompareUi::DiffCommand::COPY_RIGHT));
        contributions.append(separator());
        contributions.append(m_view->history().actions());
    }
    setContributions(contributions);
    // By now the panel holds the new contributions, so the old view can take its actions with it.
    // It goes before the composite it was built in.
    oldView.reset();
    delete oldComposite;

    // Undoing back to the saved text clears the side's mark.
    connect(m_view.get(), &TextView::TextCompareView::savedStateReached, this,
            [this](Compare::DiffSide side) { setInputDirty(false, Core::enumOrdinal(side)); });
    // A block copied into a side marks that side's input dirty (the model marks the input
    // itself); re-formatting by the highlighter changes nothing and marks nothing.
    for (const Compare::DiffSide side : {Compare::DiffSide::LEFT, Compare::DiffSide::RIGHT}) {
        const int index = Core::enumOrdinal(side);
        Text::TextInput* input = &m_model->input(side);
        connect(m_model->document(side).textDocument(), &QTextDocument::contentsChange, this,
                [this, index, input] {
                    // The second test limits this to the first edit after a clean state; later
                    // edits find the record already dirty.
                    if (input->isDirty() && !records().value(index).dirty)
                        setInputDirty(true, index);
                });
    }
}

void TextComparisonPanel::writeContent(QIODevice& stream, int index)
{
    if (index != 0 && index != 1)
        throw Core::Checks::badIndex(index);
    const std::shared_ptr<Text::TextInput>& input = index == 0 ? m_leftInput : m_rightInput;
    // Null until createContents has taken a finished load, so saving before that fails with the
    // input's path instead of writing an empty file.
    if (!input)
        throw Core::CoreFailure(inputs()[index].path().text()
                                + TextBundleConstants::NOT_LOADED_TAIL);
    input->save(stream);
}

void TextComparisonPanel::setInputDirty(bool dirty, int index)
{
    ContentComparisonPanel::setInputDirty(dirty, index);
    // Only a clean mark reaches the view. For example, setInputDirty(false, 0) makes the left
    // side's present text its saved state, while setInputDirty(true, 0) stops at the base class.
    if (!dirty && m_view && (index == 0 || index == 1))
        m_view->markSaved(index == 0 ? Compare::DiffSide::LEFT : Compare::DiffSide::RIGHT);
}

void TextComparisonPanel::contentShown()
{
    // The panel can be shown before its first load has ended, when there is no view to focus.
    if (m_view && m_view->parentComposite())
        m_view->focusActiveSide();
}

} // namespace Kelvane::TextBundle
