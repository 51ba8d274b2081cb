#include "comparisonsteps.h"

#include "inputchangescan.h"

#include <core/services/failures/failures.h>
#include <core/services/tasks/progressmonitor.h>
#include <core/services/tasks/taskcontrol.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/itempath.h>
#include <core/services/vfs/operationsignature.h>
#include <core/services/vfs/resultholder.h>
#include <core/services/vfs/shownpaths.h>
#include <core/services/vfs/streamentry.h>

#include <QEvent>
#include <QWidget>

namespace Kelvane::Compare {

namespace {

using namespace Qt::StringLiterals;

const QString s_notRead = u": the input has not been read"_s;
const QString s_missing = u": the input is missing"_s;
const QString s_special = u": the input is not a file (a pipe, a device or a broken link)"_s;
const QString s_folder = u": the input is a folder"_s;
const QString s_reading = u"Reading "_s;
const QString s_read = u"Read "_s;
const QString s_checking = u"Checking the inputs on disk"_s;

/// Lets the file systems ask the step whether to go on (pause and cancel).
class StepMonitor : public Core::ProgressMonitor
{
public:
    explicit StepMonitor(Core::TaskControl& control)
        : m_control(control)
    { }
    void note(const QString&) override { }
    bool shouldContinue() override { return m_control.proceed(); }
    void progress(const QString&, qint64) override { }

private:
    Core::TaskControl& m_control;
};

/// Fires once when its dialog closes or goes. A child of the dialog.
class CloseWatch : public QObject
{
public:
    CloseWatch(QWidget* dialog, QObject* context, std::function<void()> then)
        : QObject(dialog)
        , m_context(context)
        , m_then(std::move(then))
    {
        dialog->installEventFilter(this);
    }
    ~CloseWatch() override { fire(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A spontaneous hide is the window system's (minimising); the program's own hide
        // is the close.
        if (event->type() == QEvent::Hide && !event->spontaneous()) {
            fire();
            deleteLater();
        }
        return false;
    }

private:
    /// Goes on from the event loop, never inside the dialog's own close.
    void fire()
    {
        if (!m_then)
            return;
        auto then = std::move(m_then);
        m_then = nullptr;
        QMetaObject::invokeMethod(
            qApp,
            [context = m_context, then = std::move(then)] {
                if (context)
                    then();
            },
            Qt::QueuedConnection);
    }

    QPointer<QObject> m_context;
    std::function<void()> m_then;
};

} // namespace

LoadedContents::LoadedContents(FileItems inputs, FileEntries read)
    : m_inputs(std::move(inputs))
    , m_holders(m_inputs.size())
    , m_writable(m_inputs.size(), false)
{
    // Only entries that are plainly the inputs' own are taken.
    if (read.size() != m_inputs.size())
        return;
    for (qsizetype i = 0; i < read.size(); ++i) {
        if (read[i] && (!read[i]->path() || *read[i]->path() != m_inputs[i].path()))
            read[i].reset();
    }
    m_read = std::move(read);
}

LoadedContents::~LoadedContents() = default;

const Core::FileItem& LoadedContents::item(int index) const
{
    return m_inputs.at(index);
}

std::shared_ptr<Core::FileEntry> LoadedContents::readEntry(int index) const
{
    return index >= 0 && index < m_read.size() ? m_read[index] : nullptr;
}

std::shared_ptr<Core::ResultHolder> LoadedContents::holder(int index) const
{
    std::lock_guard lock(m_mutex);
    if (index < 0 || std::size_t(index) >= m_holders.size())
        return nullptr;
    return m_holders[std::size_t(index)];
}

std::shared_ptr<Core::StreamEntry> LoadedContents::content(int index) const
{
    const auto held = holder(index);
    const auto content = held ? held->content() : nullptr;
    if (!content)
        throw Core::CoreFailure(Core::ShownPaths::path(item(index).path()) + s_notRead);
    return content;
}

std::shared_ptr<Core::FileEntry> LoadedContents::entry(int index) const
{
    const auto held = holder(index);
    const auto entry = held ? held->entry() : nullptr;
    if (!entry)
        throw Core::CoreFailure(Core::ShownPaths::path(item(index).path()) + s_notRead);
    if (!entry->isWritable() || isWritable(index))
        return entry;
    // The file system calls it writable but has nowhere to write it: every differ that asks
    // the entry sees it read-only. A copy, since the resolver shares the entry.
    auto readOnly
        = std::make_shared<Core::FileEntry>(entry->time(), entry->isFolder(), entry->exists(),
                                            entry->size(), false, entry->attributes());
    if (entry->path())
        readOnly->setPath(*entry->path());
    return readOnly;
}

bool LoadedContents::isWritable(int index) const
{
    std::lock_guard lock(m_mutex);
    return index >= 0 && std::size_t(index) < m_writable.size() && m_writable[std::size_t(index)];
}

void LoadedContents::setHolder(int index, std::shared_ptr<Core::ResultHolder> holder, bool writable)
{
    std::lock_guard lock(m_mutex);
    m_holders.at(std::size_t(index)) = std::move(holder);
    m_writable.at(std::size_t(index)) = writable;
}

InputLoadStep::InputLoadStep(std::shared_ptr<PanelLoadState> state,
                             std::shared_ptr<LoadedContents> contents, int index,
                             std::function<void()> loaded)
    : m_state(std::move(state))
    , m_contents(std::move(contents))
    , m_index(index)
    , m_loaded(std::move(loaded))
{ }

InputLoadStep::~InputLoadStep() = default;

void InputLoadStep::work()
{
    const Core::FileItem& input = m_contents->item(m_index);
    const QString name = input.path().name();
    control().report(0, s_reading + name);
    StepMonitor monitor(control());
    // The entry the opening read goes with the content read now; only a load without one
    // (a reload) asks the file system for it.
    std::shared_ptr<Core::FileEntry> entry = m_contents->readEntry(m_index);
    const bool handedOn = entry != nullptr;
    try {
        if (!handedOn)
            entry = input.entry(monitor);
    } catch (const Core::CoreFailure&) {
        m_state->record(m_index, nullptr);
        throw;
    }
    if (!entry || !entry->exists()) {
        m_state->record(m_index, nullptr);
        throw Core::CoreFailure(Core::ShownPaths::path(input.path()) + s_missing);
    }
    // Never opened: reading a pipe or a device could block the load for ever.
    if (entry->isSpecial()) {
        m_state->record(m_index, entry.get());
        throw Core::CoreFailure(Core::ShownPaths::path(input.path()) + s_special);
    }
    if (entry->isFolder()) {
        m_state->record(m_index, entry.get());
        throw Core::CoreFailure(Core::ShownPaths::path(input.path()) + s_folder);
    }
    auto holder = handedOn ? std::make_shared<Core::ResultHolder>(input, entry, monitor)
                           : std::make_shared<Core::ResultHolder>(input, monitor);
    // The entry that goes with the content read, so that a change made meanwhile shows as a
    // change at the next check.
    m_state->record(m_index, holder->entry().get());
    // Whether the input can be written where it is, decided once here for every differ.
    const std::shared_ptr<Core::FileEntry> held = holder->entry();
    const bool writable = held && held->isFile() && held->isWritable()
        && input.supportsOperation(Core::OperationSignature::OPEN_OUTPUT.name());
    m_contents->setHolder(m_index, std::move(holder), writable);
    if (m_loaded)
        m_loaded();
    control().report(100, s_read + name);
}

InputScanStep::InputScanStep(std::shared_ptr<PanelLoadState> state, FileItems inputs)
    : m_state(std::move(state))
    , m_inputs(std::move(inputs))
{ }

InputScanStep::~InputScanStep() = default;

std::shared_ptr<const InputChangeScan> InputScanStep::result() const
{
    std::lock_guard lock(m_mutex);
    return m_result;
}

void InputScanStep::work()
{
    control().report(0, s_checking);
    StepMonitor monitor(control());
    auto scan = std::make_shared<const InputChangeScan>(m_state->scan(m_inputs, {}, monitor));
    // A stopped scan may have taken an input it never reached for a missing one.
    if (!control().proceed())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_result = std::move(scan);
    }
    control().report(100, s_checking);
}

namespace Steps {

void whenClosed(QWidget* dialog, QObject* context, std::function<void()> then)
{
    new CloseWatch(dialog, context, std::move(then));
}

} // namespace Steps

} // namespace Kelvane::Compare
