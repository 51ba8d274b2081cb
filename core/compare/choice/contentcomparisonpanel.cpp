/*
 * Loads, saves and reviews the inputs of a comparison whose differ works on their content. Each
 * load makes a new LoadedContents, fills it input by input in a task sequence and then runs the
 * differ's own loader; what the load found writable decides later what save may write. Saving
 * first compares the files with the records and opens the change dialog instead of writing when
 * one has changed. The dialog's answer arrives in applyChangeDialog, which can put snapshots in
 * place of inputs for one reload.
 */
#include "contentcomparisonpanel.h"

#include "changedialogs.h"
#include "comparisonhost.h"
#include "comparisonsteps.h"
#include "filelistmodel.h"
#include "inputlistpanel.h"

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/tasks/loadingtask.h>
#include <core/services/tasks/noprogress.h>
#include <core/services/tasks/sequencetask.h>
#include <core/services/vfs/atomicfileoutput.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/itempath.h>
#include <core/services/vfs/operationsignature.h>
#include <core/services/vfs/resolvedfileitem.h>
#include <core/services/vfs/resultholder.h>
#include <core/services/vfs/shownpaths.h>
#include <core/services/vfs/streamentry.h>
#include <core/ui/problems/showproblem.h>
#include <core/ui/resources/namedresource.h>

#include <QAction>
#include <QIODevice>
#include <QMetaObject>

namespace Kelvane::Compare {

namespace {

using namespace Qt::StringLiterals;

const QString s_changedOnSave
    = u"Some inputs changed on disk since they were loaded; nothing was saved."_s;
const QString s_noOutput = u": the file system gives no output stream"_s;

} // namespace

ContentComparisonPanel::ContentComparisonPanel(ComparisonHost& host, const FileItems& inputs,
                                               const DifferChoice& choice)
    : ContentComparisonPanel(true, host, inputs, choice)
{ }

ContentComparisonPanel::ContentComparisonPanel(bool saveable, ComparisonHost& host,
                                               const FileItems& inputs, const DifferChoice& choice)
    : InputComparisonPanel(host, inputs, choice)
    , m_saveable(saveable)
{
    const bool many = inputs.size() > 1;
    m_saveAction = new QAction(Ui::NamedResource::coreImageDescriptor(many ? u"panel-save-all.svg"_s
                                                                           : u"panel-save.svg"_s),
                               u"Save"_s, this);
    m_saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_saveAction->setToolTip(many ? u"Save the changed inputs (Ctrl+S)"_s
                                  : u"Save the input (Ctrl+S)"_s);
    // Stays disabled until setInputDirty finds an input that is both edited and writable.
    m_saveAction->setEnabled(false);
    connect(m_saveAction, &QAction::triggered, this,
            [this] { save(Core::NoProgress::instance()); });
    m_reviewAction = new QAction(Ui::NamedResource::coreImageDescriptor(u"panel-review.svg"_s),
                                 u"Review changes"_s, this);
    m_reviewAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    m_reviewAction->setToolTip(u"Review unsaved and external changes (Ctrl+Shift+S)"_s);
    connect(m_reviewAction, &QAction::triggered, this, &ContentComparisonPanel::review);
    m_separator = new QAction(this);
    m_separator->setSeparator(true);
}

ContentComparisonPanel::~ContentComparisonPanel() = default;

void ContentComparisonPanel::setContributions(const QList<QAction*>& contributions)
{
    QList<QAction*> all;
    if (!choice().isEmbedded()) {
        if (m_saveable)
            all.append(m_saveAction);
        all.append(m_reviewAction);
        all.append(m_separator);
    }
    InputComparisonPanel::setContributions(all + contributions);
}

void ContentComparisonPanel::setInputDirty(bool dirty, int index)
{
    // The base call comes first so that the flags read from records() below include this change.
    // The action's state is worked out over all inputs, not from `dirty` alone: with writable
    // inputs 0 and 1 both edited, clearing 0 leaves Save enabled for 1.
    InputComparisonPanel::setInputDirty(dirty, index);
    bool any = false;
    const QList<InputRecord> recorded = records();
    for (int i = 0; i < recorded.size(); ++i)
        any = any || (recorded[i].dirty && isInputWritable(i));
    m_saveAction->setEnabled(any);
}

bool ContentComparisonPanel::isInputWritable(int index) const
{
    return m_loaded && m_loaded->isWritable(index);
}

std::shared_ptr<Core::StreamEntry> ContentComparisonPanel::loadedContent(int index) const
{
    // Where LoadedContents::content throws, this gives null, both before the first load and while
    // the input's step has stored nothing.
    const auto holder = m_loaded ? m_loaded->holder(index) : nullptr;
    return holder ? holder->content() : nullptr;
}

std::shared_ptr<Core::TaskBase> ContentComparisonPanel::createLoadingTask()
{
    // The recording step below captures the state, the items and the loaded contents by value and
    // not the panel, so it can still run after the panel has been destroyed.
    const auto state = loadState();
    const FileItems items = inputs();
    m_loaded = std::make_shared<LoadedContents>(items, takeHandedOnEntries());
    const std::function<void()> refresh = inputListRefresher();
    std::vector<std::shared_ptr<Core::TaskBase>> steps;
    if (!items.isEmpty()) {
        // Every input gets its record first, so that one the load never reaches (an
        // earlier one failed) is not taken for changed later.
        steps.push_back(std::make_shared<Core::LoadingTask>([state, items, loaded = m_loaded] {
            for (int i = 0; i < items.size(); ++i) {
                if (const auto entry = loaded->readEntry(i))
                    state->record(i, entry.get());
                else
                    state->record(i, items[i]);
            }
        }));
    }
    for (int i = 0; i < items.size(); ++i)
        steps.push_back(std::make_shared<InputLoadStep>(state, m_loaded, i, refresh));
    steps.push_back(createLoader());
    auto sequence = std::make_shared<Core::SequenceTask>();
    // The recording step counts a tenth of any other: two inputs give the weights 0.1, 1, 1, 1,
    // the last being the loader's. Without inputs the front step is the loader itself, which keeps
    // 1.0.
    std::vector<double> weights(steps.size(), 1.0);
    if (!items.isEmpty())
        weights.front() = 0.1;
    sequence->setSteps(std::move(steps), weights);
    return sequence;
}

void ContentComparisonPanel::save(Core::ProgressMonitor&)
{
    // Only what is written is checked: an input that can't be written (an S3 object, a web
    // address) is neither written nor asked about here on the UI thread.
    QList<bool> written;
    const QList<InputRecord> recorded = records();
    for (int i = 0; i < inputs().size(); ++i)
        written.append(recorded.value(i).dirty && isInputWritable(i));
    if (!written.contains(true))
        return;
    // The scan comes before the first write, so one changed file holds back all of them: with
    // inputs 0 and 2 edited and file 2 changed on disk, input 0 isn't written either.
    const InputChangeScan scan = loadState()->scan(inputs(), written);
    if (scan.anyChange()) {
        showChangeDialog(s_changedOnSave, scan);
        return;
    }
    // Each input is saved on its own. saveInput shows a failure and returns false instead of
    // throwing, so the loop goes on to the others and the failed input stays dirty.
    for (int i = 0; i < inputs().size(); ++i) {
        if (written[i])
            saveInput(inputs()[i], i);
    }
}

bool ContentComparisonPanel::saveInput(const Core::FileItem& target, int index)
{
    try {
        // A missing key or a value of another type in the operation's answer turns into a null
        // pointer here, which the check below reports as a failure.
        const auto output
            = target.runOperation(Core::OperationSignature::OPEN_OUTPUT.name(), QVariantHash())
                  .value(Core::OperationSignature::OUTPUT_KEY)
                  .value<std::shared_ptr<QIODevice>>();
        if (!output)
            throw Core::CoreFailure(Core::ShownPaths::path(target.path()) + s_noOutput);
        writeContent(*output, index);
        // Reached only once writeContent has returned; an exception while writing jumps to the
        // handler with nothing committed.
        Core::AtomicFileOutput::commitOrClose(*output);
    } catch (...) {
        Ui::showProblemUnder(this, std::current_exception());
        panelTitle();
        return false;
    }
    // The target becomes the input before the record is renewed. A record left as the load made it
    // would have the next save's scan take this very write for a change from outside.
    setInput(index, target);
    recordInput(index);
    setInputDirty(false, index);
    panelTitle();
    return true;
}

// Unlike saveInput this catches nothing and changes neither inputs nor records: a failure goes to
// the caller, and applyChangeDialog then shows it and puts the inputs back.
Core::FileItem ContentComparisonPanel::writeSnapshot(int index)
{
    const Core::ResolvedFileItem copy(Choice::FileListModel::SNAPSHOT_TYPE + u'|'
                                      + inputs()[index].path().name());
    const auto output
        = copy.runOperation(Core::OperationSignature::OPEN_OUTPUT.name(), QVariantHash())
              .value(Core::OperationSignature::OUTPUT_KEY)
              .value<std::shared_ptr<QIODevice>>();
    if (!output)
        throw Core::CoreFailure(copy.path().text() + s_noOutput);
    writeContent(*output, index);
    Core::AtomicFileOutput::commitOrClose(*output);
    Core::ResolvedFileItem stamped = copy;
    // A negative recorded time is not passed on; the snapshot's item then keeps the time it has.
    const qint64 time = records()[index].time;
    if (time >= 0)
        stamped.setTime(time);
    return stamped;
}

void ContentComparisonPanel::review()
{
    // Until the load has ended there is neither a record to compare the files with nor a
    // version of the user's to show.
    if (isLoading())
        return;
    // The files are asked on a worker: an S3 input's question is a request that the window
    // must not wait for.
    scanThenShowChangeDialog(QString());
}

ChangeDialogBase* ContentComparisonPanel::createChangeDialog(const InputChangeScan& scan,
                                                             QWidget* parent)
{
    return new ChangesReviewDialog(parent, *this, *this, scan);
}

void ContentComparisonPanel::applyChangeDialog(ChangeDialogBase& dialog)
{
    // Only the kind of dialog that createChangeDialog makes can be evaluated here; another kind
    // ends in a bad-argument exception.
    const auto* review = dynamic_cast<ChangesReviewDialog*>(&dialog);
    if (!review)
        throw Core::Checks::badArgument(&dialog);
    switch (review->outcome()) {
    case ReviewChoice::APPLY: {
        // When every input keeps the user's version there is nothing to load anew, and unsaved
        // edits stay in the panel as they are.
        if (!review->anyTakeFile())
            return;
        // Copied before the loop, because setInput changes what inputs() returns. The list's items
        // are the way back, both after a failed snapshot and after the reload.
        const QList<Core::FileItem> listed = inputList()->items();
        const QList<InputRecord> recorded = records();
        for (int i = 0; i < inputs().size(); ++i) {
            // An input that takes the file's version loses its dirty flag, an edited one is
            // replaced by a snapshot, and one that is neither gets its listed item. With three
            // inputs, 0 taking the file and 1 edited, only 1 is written out.
            if (review->takeFile(i)) {
                setInputDirty(false, i);
                setInput(i, listed.value(i, inputs()[i]));
            } else if (recorded.value(i).dirty) {
                // The next load reads the user's unsaved version of this input.
                try {
                    setInput(i, writeSnapshot(i));
                } catch (...) {
                    Ui::showProblemUnder(this, std::current_exception());
                    // Input i itself needs no restoring, since writeSnapshot threw before setInput
                    // was called. A failure at i = 2 puts back inputs 0 and 1, and no reload
                    // follows.
                    for (int j = 0; j < i; ++j)
                        setInput(j, listed.value(j, inputs()[j]));
                    return;
                }
            } else {
                setInput(i, listed.value(i, inputs()[i]));
            }
        }
        // The snapshots serve this one load: afterwards the inputs are the listed items.
        reload([this, listed] {
            // Runs after applyChangeDialog has returned, hence the copy of `listed` in the
            // capture; both sizes bound the loop.
            for (int i = 0; i < listed.size() && i < inputs().size(); ++i)
                setInput(i, listed[i]);
            refreshInputList();
        });
        return;
    }
    case ReviewChoice::CLOSE:
        // Posted and not called directly, so that the host closes only after this method and the
        // dialog's handling have returned to the event loop. A direct close could take the panel
        // down while its own code is still running.
        Steps::post(this, [](ContentComparisonPanel& panel) { panel.host().close(); });
        return;
    }
    throw Core::Checks::unhandledValue(review->outcome());
}

} // namespace Kelvane::Compare
