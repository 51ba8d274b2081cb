#include "inputcomparisonpanel.h"

#include "changedialogs.h"
#include "comparisonhost.h"
#include "comparisonsteps.h"
#include "inputlistpanel.h"
#include "optionsdialog.h"

#include <core/compare/differdescriptor.h>
#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/tasks/taskbase.h>
#include <core/services/tasks/tasklistener.h>
#include <core/services/tasks/taskstatus.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/itempath.h>
#include <core/services/vfs/shownpaths.h>
#include <core/services/vfs/streamentry.h>
#include <core/ui/problems/showproblem.h>
#include <core/ui/resources/namedresource.h>
#include <core/ui/work/taskstatuspanel.h>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QTableView>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>

namespace Kelvane::Compare {

namespace {

using namespace Qt::StringLiterals;

const QString s_noInputs = u"(no inputs)"_s;
const QString s_toolTipSeparator = u"\ncompared with\n"_s;
const QString s_moreOpen = u" / "_s;
const QString s_moreClose = u" / …"_s;
const QString s_discardTitle = u"Unsaved changes"_s;
const QString s_discardQuestion = u"The comparison has unsaved changes. Discard them?"_s;

/// Posts the end of a load to its panel: told by the task when it ends, on the thread that
/// ends it, so that no thread is held waiting for the load.
class LoadEndListener : public Core::TaskListener
{
public:
    using Done = std::function<void(const std::shared_ptr<Core::TaskBase>& task)>;

    LoadEndListener(std::weak_ptr<Core::TaskBase> task, Done done)
        : m_task(std::move(task))
        , m_done(std::move(done))
    { }

    void changed() override
    {
        // Only the end is told; told once all the same.
        if (m_told.exchange(true))
            return;
        QMetaObject::invokeMethod(
            qApp,
            [task = m_task.lock(), done = m_done] {
                if (task)
                    done(task);
            },
            Qt::QueuedConnection);
    }

private:
    std::weak_ptr<Core::TaskBase> m_task;
    Done m_done;
    std::atomic<bool> m_told {false};
};

/// The name an input goes by in a title. The root of an archive has no name of its own: the
/// archive's stands for it.
QString titleName(const Core::ItemPath& path)
{
    Core::ItemPath at = path;
    QString name = Core::ShownPaths::name(at);
    while (name.isEmpty() && at.segmentCount() > 1) {
        at = at.container();
        name = Core::ShownPaths::name(at);
    }
    return name.isEmpty() ? Core::ShownPaths::innerPath(at) : name;
}

} // namespace

InputComparisonPanel::InputComparisonPanel(ComparisonHost& host, const FileItems& inputs,
                                           const DifferChoice& choice)
    : ComparisonPanel(host, inputs, choice)
    , m_stopwatch([this] { return m_clock(); })
    , m_state(std::make_shared<PanelLoadState>(inputs.size()))
    , m_handedOn(host.takeReadEntries())
{
    if (m_handedOn.size() != inputs.size())
        m_handedOn.clear();
    m_reloadAction = new QAction(Ui::NamedResource::coreImageDescriptor(u"panel-reload.svg"_s),
                                 u"Reload"_s, this);
    m_reloadAction->setShortcut(QKeySequence(Qt::Key_F5));
    m_reloadAction->setToolTip(u"Reload the inputs (F5)"_s);
    connect(m_reloadAction, &QAction::triggered, this,
            [this] { confirmDiscard([this] { reload(); }); });
    m_optionsAction = new QAction(Ui::NamedResource::coreImageDescriptor(u"panel-options.svg"_s),
                                  u"Options"_s, this);
    m_optionsAction->setShortcut(QKeySequence(Qt::Key_F12));
    m_optionsAction->setToolTip(u"Options of this comparison (F12)"_s);
    connect(m_optionsAction, &QAction::triggered, this, &InputComparisonPanel::showOptions);
    m_separator = new QAction(this);
    m_separator->setSeparator(true);
}

InputComparisonPanel::~InputComparisonPanel()
{
    cancelLoad();
    cancelScan();
}

void InputComparisonPanel::cancelScan()
{
    if (!m_scanTask)
        return;
    if (m_statusPanel && m_statusPanel->task() == m_scanTask)
        m_statusPanel->clear();
    try {
        // Never waits on the UI thread; the step holds what it reads.
        m_scanTask->cancelTask();
    } catch (const std::exception&) {
        // The scan ended in the meantime.
    }
    m_scanTask.reset();
}

void InputComparisonPanel::scanThenShowChangeDialog(const QString& message)
{
    if (isLoading() || m_scanTask)
        return;
    const auto step = std::make_shared<InputScanStep>(m_state, inputs());
    m_scanTask = step;
    step->addTaskListener(std::make_unique<LoadEndListener>(
        step,
        [panel = QPointer<InputComparisonPanel>(this), load = m_loadNumber,
         message](const std::shared_ptr<Core::TaskBase>& ended) {
            if (panel)
                panel->scanFinished(ended, load, message);
        }));
    if (!m_scanTimer) {
        m_scanTimer = new QTimer(this);
        m_scanTimer->setInterval(STATUS_POLL_MS);
        connect(m_scanTimer, &QTimer::timeout, this, &InputComparisonPanel::showScanStatus);
    }
    m_scanStart = m_clock();
    step->startTask();
    m_scanTimer->start();
}

void InputComparisonPanel::showScanStatus()
{
    if (!m_scanTask) {
        m_scanTimer->stop();
        return;
    }
    if (m_clock() - m_scanStart < STATUS_DELAY_MS)
        return;
    m_scanTimer->stop();
    // A load's status has the panel: its own stop button ends the load, not the scan.
    if (!Core::isTerminal(m_scanTask->taskStatus().state) && !isLoading())
        m_statusPanel->showTask(m_scanTask);
}

void InputComparisonPanel::scanFinished(const std::shared_ptr<Core::TaskBase>& task, quint64 load,
                                        const QString& message)
{
    if (task != m_scanTask)
        return;
    m_scanTask.reset();
    m_scanTimer->stop();
    if (m_statusPanel->task() == task)
        m_statusPanel->clear();
    const auto* step = dynamic_cast<const InputScanStep*>(task.get());
    const std::shared_ptr<const InputChangeScan> scan = step ? step->result() : nullptr;
    // A load started since the scan began made it stale, even when it has ended by now.
    if (!scan || isLoading() || m_loadNumber != load)
        return;
    showChangeDialog(message, *scan);
}

void InputComparisonPanel::cancelLoad()
{
    if (!isLoading())
        return;
    try {
        // Never waits on the UI thread; the steps hold what they write to.
        m_loadingTask->cancelTask();
    } catch (const std::exception&) {
        // The load ended in the meantime.
    }
}

void InputComparisonPanel::setClock(Core::WallClock::Source clock)
{
    m_clock = std::move(clock);
    // A load under way counts its status delay on the new clock from now.
    m_loadStart = m_clock();
}

void InputComparisonPanel::activate()
{
    ComparisonPanel::activate();
    contentShown();
}

void InputComparisonPanel::setContributions(const QList<QAction*>& contributions)
{
    ComparisonPanel::setContributions(
        contributions + QList<QAction*> {m_separator, m_reloadAction, m_optionsAction});
}

void InputComparisonPanel::createPanelControls()
{
    // The title needs the concrete panel's image, so it is set here rather than in the
    // constructor.
    panelTitle();
    auto* hostLayout = host().contentParent().layout();
    if (!hostLayout) {
        hostLayout = new QVBoxLayout(&host().contentParent());
        hostLayout->setContentsMargins(0, 0, 0, 0);
    }
    hostLayout->addWidget(this);

    auto* layout = new QGridLayout(this);
    layout->setVerticalSpacing(0);

    m_inputList = new Choice::InputListPanel(
        inputs(), [this] { return records(); }, this);
    // The list shows what the opening read instead of asking for it again.
    m_inputList->know(m_handedOn);
    m_inputTable = m_inputList->createTable(
        this, choice().isEmbedded() ? Choice::FileListStyle::PLAIN : Choice::FileListStyle::INPUTS);
    m_inputTable->setObjectName(u"inputList"_s);
    layout->addWidget(m_inputTable->parentWidget(), 0, 0);

    m_statusPanel = new Ui::TaskStatusPanel(this);
    layout->addWidget(m_statusPanel, 1, 0);
    // The status step: a load still running (or failed) once the delay has passed shows on
    // the status panel; one that ends sooner never does.
    m_statusTimer = new QTimer(this);
    m_statusTimer->setInterval(STATUS_POLL_MS);
    connect(m_statusTimer, &QTimer::timeout, this, &InputComparisonPanel::showStatus);

    m_contentArea = new QWidget(this);
    m_contentArea->setObjectName(u"contentArea"_s);
    layout->addWidget(m_contentArea, 2, 0);
    layout->setRowStretch(2, 1);
    reload();
}

void InputComparisonPanel::replaceContentArea()
{
    // The differ's content goes as a whole, with its layout: deleting the children one by one
    // would walk a list that each delete shrinks. The old area is hidden at once and deleted
    // from the event loop, since the reload may come from a control inside it.
    auto* fresh = new QWidget(this);
    fresh->setObjectName(u"contentArea"_s);
    QWidget* old = m_contentArea;
    delete layout()->replaceWidget(old, fresh);
    old->hide();
    old->setObjectName(QString());
    old->deleteLater();
    m_contentArea = fresh;
}

bool InputComparisonPanel::isLoading() const
{
    // The task ends on its own thread before the panel takes its result: until then the
    // content is not there yet, and the load is still going on for the panel.
    return m_loadPending || (m_loadingTask && !Core::isTerminal(m_loadingTask->taskStatus().state));
}

void InputComparisonPanel::reload(std::function<void()> completion)
{
    m_reloadAction->setEnabled(false);
    m_optionsAction->setEnabled(false);
    refreshInputList();
    setContributions({});
    m_statusTimer->stop();
    m_statusPanel->clear();
    replaceContentArea();

    cancelLoad();
    // A scan under way compares with records this load replaces.
    cancelScan();
    const auto task = createLoadingTask();
    m_loadingTask = task;
    ++m_loadNumber;
    m_loadPending = true;
    m_loadStart = m_clock();
    task->addTaskListener(std::make_unique<LoadEndListener>(
        task,
        [panel = QPointer<InputComparisonPanel>(this),
         completion = std::move(completion)](const std::shared_ptr<Core::TaskBase>& ended) {
            if (panel)
                panel->loadFinished(ended, completion);
        }));
    task->startTask();
    m_statusTimer->start();
}

void InputComparisonPanel::loadFinished(const std::shared_ptr<Core::TaskBase>& task,
                                        const std::function<void()>& completion)
{
    const Core::TaskStatus status = task->taskStatus();
    const bool ok = status.state == Core::TaskState::FINISHED;
    if (task == m_loadingTask) {
        m_loadPending = false;
        refreshInputList();
        if (ok) {
            m_statusTimer->stop();
            m_statusPanel->clear();
            m_contentArea->hide();
            createContents(*m_contentArea);
            // Showing lays the new content out and sizes its panes: in an event of its own,
            // so that neither half holds the window for long. The load counts as ended once
            // its content is shown.
            QMetaObject::invokeMethod(
                this,
                [this, task, completion] {
                    if (task == m_loadingTask) {
                        m_contentArea->show();
                        contentShown();
                    }
                    endLoad(completion, true);
                },
                Qt::QueuedConnection);
            return;
        }
        // A failure stays on the status panel: the panel shows it already when it showed
        // the progress, else the status step shows it once the delay has passed.
        showStatus();
    }
    endLoad(completion, ok);
}

void InputComparisonPanel::endLoad(const std::function<void()>& completion, bool ok)
{
    if (completion)
        completion();
    m_reloadAction->setEnabled(true);
    m_optionsAction->setEnabled(true);
    Q_EMIT loadEnded(ok);
}

void InputComparisonPanel::showStatus()
{
    if (!m_loadingTask || m_statusPanel->task() == m_loadingTask) {
        m_statusTimer->stop();
        return;
    }
    if (m_clock() - m_loadStart < STATUS_DELAY_MS)
        return;
    m_statusTimer->stop();
    if (m_loadingTask->taskStatus().state != Core::TaskState::FINISHED)
        m_statusPanel->showTask(m_loadingTask);
}

QLabel* InputComparisonPanel::statusLabel() const
{
    return m_statusPanel->failureLabel();
}

void InputComparisonPanel::checkInputsChanged()
{
    if (m_stopwatch.lap() <= RECHECK_SECONDS)
        return;
    // A load in progress records the inputs anew: a scan now would compare the files with
    // records it is about to replace (or has not made yet).
    if (isLoading())
        return;
    Steps::runThenPost(
        this, [state = m_state, items = inputs()] { return state->scan(items); },
        [load = m_loadNumber](InputComparisonPanel& panel, const InputChangeScan& scan) {
            // A load started since the scan began made the scan stale, even when it has
            // ended by now.
            if (scan.anyChange() && !panel.isLoading() && panel.m_loadNumber == load)
                panel.showChangeDialog(QString(), scan);
        });
}

void InputComparisonPanel::showOptions()
{
    m_optionsAction->setEnabled(false);
    // The entries are read, and the differ types asked about them, on a worker: a slow file
    // system never holds the window.
    using Read = std::pair<FileEntries, std::shared_ptr<const Choice::ChoiceOffer>>;
    Steps::runThenPost(
        this,
        [items = inputs()] {
            std::optional<Read> read;
            try {
                FileEntries entries;
                for (const Core::FileItem& item : items)
                    entries.append(item.entry());
                auto offer
                    = Choice::OptionsDialog::findOffer(Choice::OptionKind::CHOOSE_ONLY, entries);
                read.emplace(std::move(entries), std::move(offer));
            } catch (const std::exception&) {
                read.reset();
            }
            return read;
        },
        [](InputComparisonPanel& panel, const std::optional<Read>& read) {
            panel.m_optionsAction->setEnabled(!panel.isLoading());
            if (!read) {
                Ui::showProblemUnder(
                    &panel,
                    std::make_exception_ptr(Core::CoreFailure(u"The inputs could not be read."_s)));
                return;
            }
            auto* dialog = new Choice::OptionsDialog(Choice::OptionKind::CHOOSE_ONLY, read->first,
                                                     &panel, read->second);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            try {
                dialog->buildShellDialog();
                dialog->setChoice(panel.choice());
            } catch (...) {
                delete dialog;
                Ui::showProblemUnder(&panel, std::current_exception());
                return;
            }
            const QPointer<Choice::OptionsDialog> watched = dialog;
            Steps::whenClosed(dialog, &panel, [&panel, watched] {
                if (!watched || watched->scope() != Choice::OptionScope::CONFIRMED)
                    return;
                if (const std::optional<DifferChoice> chosen = watched->choice())
                    panel.applyOptions(*chosen);
            });
            Q_EMIT panel.optionsShown(dialog);
        });
}

void InputComparisonPanel::applyOptions(const DifferChoice& chosen)
{
    auto kept = std::make_shared<DifferChoice>(chosen.copy());
    kept->setEmbedded(chosen.isEmbedded());
    confirmDiscard([this, kept] { applyConfirmedOptions(*kept); });
}

void InputComparisonPanel::applyConfirmedOptions(const DifferChoice& chosen)
{
    if (chosen.descriptor().id() == choice().descriptor().id()) {
        setChoice(chosen);
        reload();
        return;
    }
    // Another differ type: a new comparison of the same inputs replaces this one.
    const FileItems items = inputs();
    DifferChoice next = chosen.copy();
    host().close();
    try {
        next.descriptor().differ().openComparisonPart(items, next);
    } catch (...) {
        Ui::showProblemUnder(this, std::current_exception());
    }
}

InputChangeScan InputComparisonPanel::scanInputs() const
{
    return m_state->scan(inputs());
}

QList<InputRecord> InputComparisonPanel::records() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->records;
}

void InputComparisonPanel::recordInput(int index)
{
    m_state->record(index, inputs()[index]);
}

void InputComparisonPanel::recordInput(int index, const InputChangeScan& scan)
{
    m_state->record(index, scan);
}

void InputComparisonPanel::refreshInputList()
{
    if (!m_inputList)
        return;
    const QList<Core::FileItem> shown = m_inputList->items();
    for (int i = 0; i < inputs().size() && i < shown.size(); ++i) {
        if (shown[i] != inputs()[i])
            m_inputList->setItem(inputs()[i], i);
    }
    m_inputTable->viewport()->update();
}

std::function<void()> InputComparisonPanel::inputListRefresher()
{
    return [panel = QPointer<InputComparisonPanel>(this)] {
        QMetaObject::invokeMethod(
            qApp,
            [panel] {
                if (panel)
                    panel->refreshInputList();
            },
            Qt::QueuedConnection);
    };
}

void InputComparisonPanel::setInputDirty(bool dirty, int index)
{
    bool any = false;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->records[index].dirty = dirty;
        for (const InputRecord& record : std::as_const(m_state->records))
            any = any || record.dirty;
    }
    host().setDirty(any);
    refreshInputList();
}

void InputComparisonPanel::confirmDiscard(std::function<void()> discard)
{
    if (!host().isDirty()) {
        discard();
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Question, s_discardTitle, s_discardQuestion,
                                QMessageBox::Yes | QMessageBox::No, this);
    box->setDefaultButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, box, discard = std::move(discard)] {
        if (box->clickedButton() != box->button(QMessageBox::Yes))
            return;
        // After the box has finished closing: dropping the changes may close the panel, and
        // the box with it.
        QMetaObject::invokeMethod(this, discard, Qt::QueuedConnection);
    });
    box->open();
}

void InputComparisonPanel::showChangeDialog(const QString& message, const InputChangeScan& scan)
{
    if (m_changeDialog) {
        // The user is answering one already: it stays in front.
        m_changeDialog->raise();
        return;
    }
    ChangeDialogBase* dialog = createChangeDialog(scan, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMessage(message);
    m_changeDialog = dialog;
    try {
        dialog->buildShellDialog();
    } catch (...) {
        delete dialog;
        Ui::showProblemUnder(this, std::current_exception());
        return;
    }
    Steps::whenClosed(dialog, this, [this, dialog = QPointer<ChangeDialogBase>(dialog)] {
        // Closing the dialog re-activates the window: no second check comes of that.
        m_stopwatch.lap();
        m_changeDialog = nullptr;
        if (dialog)
            applyChangeDialog(*dialog);
    });
    {
        // A failure shown is told once: the next check tells only another one.
        std::lock_guard lock(m_state->mutex);
        for (qsizetype i = 0; i < m_state->records.size() && i < scan.failures.size(); ++i)
            m_state->records[i].failure = scan.failures[i];
    }
    Q_EMIT changeDialogShown(dialog);
}

ChangeDialogBase* InputComparisonPanel::changeDialog() const
{
    return m_changeDialog.data();
}

ChangeDialogBase* InputComparisonPanel::createChangeDialog(const InputChangeScan& scan,
                                                           QWidget* parent)
{
    return new InputsChangedDialog(parent, *this, scan);
}

void InputComparisonPanel::applyChangeDialog(ChangeDialogBase& dialog)
{
    const auto* changed = dynamic_cast<InputsChangedDialog*>(&dialog);
    if (!changed)
        throw Core::Checks::badArgument(&dialog);
    const InputChangeScan scan = dialog.scan();
    switch (changed->outcome()) {
    // The records come from the scan the dialog showed: asking the inputs again here would
    // stat them on the UI thread (for an S3 object a request that can't be cancelled).
    case InputsChangedChoice::RELOAD:
        for (int i = 0; i < inputs().size(); ++i) {
            setInputDirty(false, i);
            m_state->record(i, scan);
        }
        refreshInputList();
        reload();
        return;
    case InputsChangedChoice::KEEP:
        // The shown content stays; what changed on disk now counts as unsaved.
        for (int i = 0; i < inputs().size(); ++i) {
            setInputDirty(scan.isChangedOrMissing(i) || records()[i].dirty, i);
            m_state->record(i, scan);
        }
        refreshInputList();
        return;
    case InputsChangedChoice::CLOSE:
        host().close();
        return;
    }
    throw Core::Checks::unhandledValue(changed->outcome());
}

void InputComparisonPanel::panelTitle()
{
    host().setTitleImage(titleImage());
    QString title;
    QString toolTip;
    const FileItems& items = inputs();
    if (items.isEmpty()) {
        title = s_noInputs;
        toolTip = s_noInputs;
    } else if (items.size() == 1) {
        title = titleName(items[0].path());
        toolTip = Core::ShownPaths::path(items[0].path());
    } else if (items.size() == 2) {
        const QString first = titleName(items[0].path());
        const QString second = titleName(items[1].path());
        title = first == second ? first : first + u"/"_s + second;
        toolTip = Core::ShownPaths::path(items[0].path()) + s_toolTipSeparator
            + Core::ShownPaths::path(items[1].path());
    } else {
        title = titleName(items[0].path()) + s_moreOpen + titleName(items[1].path()) + s_moreClose;
        QStringList texts;
        for (const Core::FileItem& item : items)
            texts.append(Core::ShownPaths::path(item.path()));
        toolTip = texts.join(u"/"_s);
    }
    host().setTitle(title);
    host().setToolTip(toolTip);
}

} // namespace Kelvane::Compare
