#pragma once

#include <core/compare/choice/choice_export.h>
#include <core/compare/differ.h>
#include <core/services/failures/problemhook.h>
#include <core/services/tasks/backgroundtask.h>
#include <core/services/vfs/fileitem.h>

#include <QApplication>
#include <QPointer>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

class QWidget;

namespace Kelvane::Core {
class FileEntry;
class ResultHolder;
class StreamEntry;
} // namespace Kelvane::Core

namespace Kelvane::Compare {

struct InputChangeScan;
struct PanelLoadState;

/// What the input steps of one load read: per input, the item, its entry and its content,
/// each input opened once. A new one is made for every load, before the panel asks the
/// differ for its loader (ContentComparisonPanel::createLoader), so that the loader takes
/// it along and reads it on its own thread once the input steps have run; a load that a
/// newer one replaced never writes into the newer one's. Any thread.
class KELVANE_COMPARE_CHOICE_EXPORT LoadedContents
{
public:
    /// `read`: the inputs' entries as the opening read them, one per input, or none; the
    /// input steps take them instead of asking again.
    explicit LoadedContents(FileItems inputs, FileEntries read = {});
    ~LoadedContents();

    LoadedContents(const LoadedContents&) = delete;
    LoadedContents& operator=(const LoadedContents&) = delete;

    /// The number of inputs.
    int size() const { return int(m_inputs.size()); }
    /// The input as this load reads it (a snapshot's temporary file during a review).
    const Core::FileItem& item(int index) const;
    /// The entry of input `index` that the opening read, or null (then the step reads it).
    std::shared_ptr<Core::FileEntry> readEntry(int index) const;
    /// The item, entry and content of input `index` as its step read them; null before the
    /// step has run and after it failed.
    std::shared_ptr<Core::ResultHolder> holder(int index) const;
    /// The content of input `index`: open it (StreamEntry::openInput) to read the bytes.
    /// Throws CoreFailure naming the input when its step has not read it.
    std::shared_ptr<Core::StreamEntry> content(int index) const;
    /// The entry (time, size) that goes with content(index); not writable when the input
    /// can't be written where it is (see isWritable). Throws as content does.
    std::shared_ptr<Core::FileEntry> entry(int index) const;
    /// Whether input `index` can be written where it is: its entry is a writable file and
    /// its file system has an output for it. An S3 object or a web address never can; such
    /// an input is read-only in every differ (Save As to another place stays).
    bool isWritable(int index) const;
    /// Stores what the step of input `index` read, and whether it can be written.
    void setHolder(int index, std::shared_ptr<Core::ResultHolder> holder, bool writable = true);

private:
    const FileItems m_inputs;
    FileEntries m_read; // set once, in the constructor
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Core::ResultHolder>> m_holders; // guarded by m_mutex
    std::vector<bool> m_writable; // guarded by m_mutex
};

/// The step of a load that reads one input: it resolves the input's entry and content once
/// (a missing, special or folder input fails the step with a CoreFailure naming it),
/// records the entry as the input's, stores both in the load's LoadedContents and tells
/// `loaded` (on the step's thread), which posts the input list's refresh.
class KELVANE_COMPARE_CHOICE_EXPORT InputLoadStep : public Core::BackgroundTask
{
public:
    InputLoadStep(std::shared_ptr<PanelLoadState> state, std::shared_ptr<LoadedContents> contents,
                  int index, std::function<void()> loaded);
    ~InputLoadStep() override;

protected:
    void work() override;

private:
    std::shared_ptr<PanelLoadState> m_state;
    std::shared_ptr<LoadedContents> m_contents;
    int m_index;
    std::function<void()> m_loaded;
};

/// The step that reads every input's entry anew and compares it with the records, on a
/// thread of its own: the scan a review opens with. Stopping it ends it without a scan,
/// also inside a file system's wait.
class KELVANE_COMPARE_CHOICE_EXPORT InputScanStep : public Core::BackgroundTask
{
public:
    InputScanStep(std::shared_ptr<PanelLoadState> state, FileItems inputs);
    ~InputScanStep() override;

    /// The scan; null until the step has finished, and for a stopped one.
    std::shared_ptr<const InputChangeScan> result() const;

protected:
    void work() override;

private:
    std::shared_ptr<PanelLoadState> m_state;
    const FileItems m_inputs;
    mutable std::mutex m_mutex;
    std::shared_ptr<const InputChangeScan> m_result; // guarded by m_mutex
};

namespace Steps {

/// Runs `step` on the UI thread later (never at once), unless `owner` is gone by then.
template<typename Owner, typename Step>
void post(Owner* owner, Step step)
{
    QMetaObject::invokeMethod(
        qApp,
        [owner = QPointer<Owner>(owner), step = std::move(step)]() mutable {
            if (owner)
                step(*owner);
        },
        Qt::QueuedConnection);
}

/// Runs `work` on a worker thread, then `done` (owner, the work's result) on the UI thread,
/// unless `owner` is gone by then. `work` touches no widget. When `work` throws, `done` does
/// not run: the failure goes to the problem hook on the UI thread instead (an exception must
/// never reach the top of the pool's thread).
template<typename Owner, typename Work, typename Done>
void runThenPost(Owner* owner, Work work, Done done)
{
    QThreadPool::globalInstance()->start(
        [owner = QPointer<Owner>(owner), work = std::move(work), done = std::move(done)]() mutable {
            using Result = std::decay_t<decltype(work())>;
            std::optional<Result> result;
            std::exception_ptr failure;
            try {
                result.emplace(work());
            } catch (...) {
                failure = std::current_exception();
            }
            QMetaObject::invokeMethod(
                qApp,
                [owner = std::move(owner), done = std::move(done), result = std::move(result),
                 failure]() mutable {
                    if (!owner)
                        return;
                    if (failure) {
                        Core::ProblemHook::report(failure);
                        return;
                    }
                    done(*owner, *result);
                },
                Qt::QueuedConnection);
        });
}

/// Runs `then` on the UI thread once the dialog has closed (hidden by the program, not by
/// minimising it) or been deleted, whichever comes first, and only once: posted, so it runs
/// from the event loop after the close has ended; nothing when `context` is gone by then.
/// The dialog is opened without waiting: this is the wait.
KELVANE_COMPARE_CHOICE_EXPORT void whenClosed(QWidget* dialog, QObject* context,
                                              std::function<void()> then);

} // namespace Steps

} // namespace Kelvane::Compare
