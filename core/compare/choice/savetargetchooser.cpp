/*
 * Keeps one process-wide chooser function behind a mutex and passes requests on to it. Saving a
 * copy builds on that: the chosen target goes to a pool thread for the copying, and the outcome
 * comes back to the application's thread as a queued call.
 */
#include "savetargetchooser.h"

#include <core/services/failures/failures.h>
#include <core/services/streams/streamutil.h>
#include <core/services/vfs/streamentry.h>

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>

#include <mutex>

namespace Kelvane::Choice {

namespace {

std::mutex s_mutex;
SaveTargetChooser::Chooser s_chooser; // guarded by s_mutex

// Returns a copy, so the lock is released before the chooser runs; one that calls install() or
// isInstalled() itself would otherwise block on this non-recursive mutex.
SaveTargetChooser::Chooser installed()
{
    const std::lock_guard lock(s_mutex);
    return s_chooser;
}

} // namespace

// An empty function uninstalls: isInstalled() is then false and choose() throws.
void SaveTargetChooser::install(Chooser chooser)
{
    const std::lock_guard lock(s_mutex);
    s_chooser = std::move(chooser);
}

bool SaveTargetChooser::isInstalled()
{
    return static_cast<bool>(installed());
}

void SaveTargetChooser::choose(QWidget* parent, const Core::FileItem& start,
                               const Core::FileItem& source, Done done)
{
    const Chooser chooser = installed();
    if (!chooser)
        throw Core::CoreFailure(QStringLiteral("No file chooser is there to choose a file."));
    chooser(parent, start, source, std::move(done));
}

void SaveTargetChooser::saveCopy(QWidget* parent, const Core::FileItem& input,
                                 const Core::FileItem& version, Done done,
                                 std::function<void(std::exception_ptr)> failed)
{
    QPointer<QWidget> owner(parent);
    // With no chooser installed this throws straight to the caller, and `failed` is not called.
    choose(parent, input, version,
           [owner, version, done = std::move(done),
            failed = std::move(failed)](const std::optional<Core::FileItem>& target) {
               if (!owner)
                   return;
               if (!target) {
                   done(std::nullopt);
                   return;
               }
               // A copy may wait for a remote file system: not on the UI thread.
               const Core::FileItem& copy = *target;
               QThreadPool::globalInstance()->start([owner, version, copy, done, failed] {
                   std::exception_ptr failure;
                   try {
                       const auto content = version.content();
                       Core::StreamUtil::copyContent(*content, copy);
                   } catch (...) {
                       // An exception must not leave the pool's thread, so it travels as a pointer
                       // to the UI thread.
                       failure = std::current_exception();
                   }
                   QMetaObject::invokeMethod(
                       qApp,
                       [owner, copy, done, failed, failure] {
                           // Checked again, as the parent may have gone during the copying; a
                           // finished copy then stays, unreported.
                           if (!owner)
                               return;
                           if (failure)
                               failed(failure);
                           else
                               done(copy);
                       },
                       Qt::QueuedConnection);
               });
           });
}

} // namespace Kelvane::Choice
