#include "uitestsupport.h"

#include <core/ui/work/fileworker.h>
#include <core/ui/work/uicallback.h>
#include <core/ui/work/workerthread.h>

#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/plugin/settingsinterface.h>
#include <core/services/tasks/threads.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/fileoperation.h>
#include <core/services/vfs/fileresolver.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/filesystemtype.h>
#include <core/services/vfs/foldercontents.h>
#include <core/services/vfs/itemnotifier.h>
#include <core/services/vfs/itemrequest.h>

#include <tests/support/qtprinters.h>
#include <tests/support/testsync.h>

#include <QCoreApplication>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Kelvane::Ui {
namespace {

using namespace Qt::StringLiterals;
using Core::EntryInfo;
using Core::FileEntry;
using Core::FileItem;
using Core::FolderContents;
using Core::ItemNotifier;
using Core::ItemRequest;

using Core::Testing::Counter;
using Core::Testing::s_hangDeadline;

// A file system of the test, registered as "held": files and folders with settable times,
// a count of its listings, items whose questions fail, and items whose questions wait at
// a gate until the test opens it.
class HeldFileSystem : public Core::FileSystemType
{
public:
    HeldFileSystem()
        : FileSystemType(u"Held"_s, u"held"_s)
    { }

    QString settingsFile() const override { return QString(); }
    std::unique_ptr<Core::SettingsInterface> createSettings() const override { return nullptr; }

    void putFile(const QString& path, qint64 time = 1000)
    {
        const std::lock_guard lock(m_mutex);
        m_items.insert(path, Item {false, time});
    }
    void putFolder(const QString& path, qint64 time = 1000)
    {
        const std::lock_guard lock(m_mutex);
        m_items.insert(path, Item {true, time});
    }
    void setTime(const QString& path, qint64 time)
    {
        const std::lock_guard lock(m_mutex);
        m_items[path].time = time;
    }
    void failOn(const QString& path)
    {
        const std::lock_guard lock(m_mutex);
        m_failing.insert(path);
    }
    /// The next questions about the path wait until release.
    void hold(const QString& path)
    {
        const std::lock_guard lock(m_mutex);
        m_held.insert(path);
    }
    void release(const QString& path)
    {
        const std::lock_guard lock(m_mutex);
        m_held.remove(path);
        m_changed.notify_all();
    }
    /// Waits until a question about the held path has begun to wait.
    [[nodiscard]] bool waitEntered(const QString& path)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, s_hangDeadline, [&] { return m_entered.contains(path); });
    }
    int listings() const
    {
        const std::lock_guard lock(m_mutex);
        return m_listings;
    }
    int stats(const QString& path) const
    {
        const std::lock_guard lock(m_mutex);
        return m_stats.value(path);
    }

    std::shared_ptr<FileEntry> stat(const QString& innerText, Core::ProgressMonitor&) override
    {
        std::unique_lock lock(m_mutex);
        ++m_stats[innerText];
        if (m_held.contains(innerText)) {
            m_entered.insert(innerText);
            m_changed.notify_all();
            m_changed.wait_for(lock, s_hangDeadline, [&] { return !m_held.contains(innerText); });
        }
        if (m_failing.contains(innerText))
            throw Core::CoreFailure(innerText + u": the disk is gone"_s);
        const auto found = m_items.constFind(innerText);
        if (found == m_items.cend())
            return std::make_shared<FileEntry>(0, false, false, 0, false);
        if (found->folder)
            return FileEntry::folder(found->time, true);
        return FileEntry::file(found->time, true, 1);
    }
    std::shared_ptr<Core::StreamEntry> content(const QString&, Core::ProgressMonitor&) override
    {
        throw Core::Checks::unsupported();
    }
    std::shared_ptr<FolderContents> listing(const QString& innerText,
                                            Core::ProgressMonitor&) override
    {
        const std::lock_guard lock(m_mutex);
        ++m_listings;
        QStringList folders;
        QStringList files;
        const QString prefix = innerText + u'/';
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
            const QString rest = it.key().mid(prefix.size());
            if (it.key().startsWith(prefix) && !rest.contains(u'/'))
                (it->folder ? folders : files).append(rest);
        }
        return std::make_shared<FolderContents>(m_items.value(innerText).time, folders, files);
    }
    bool canList() const override { return true; }
    bool canBrowse() const override { return false; }

protected:
    void declareOperations(std::vector<std::unique_ptr<Core::FileOperation>>&) override { }

private:
    struct Item
    {
        bool folder = false;
        qint64 time = 1000;
    };

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QMap<QString, Item> m_items; // guarded by m_mutex, as all below
    QSet<QString> m_failing;
    QSet<QString> m_held;
    QSet<QString> m_entered;
    QHash<QString, int> m_stats;
    int m_listings = 0;
};

// One answer a callback got on the worker's thread.
struct Answer
{
    QString label;
    std::shared_ptr<const EntryInfo> previous;
    std::shared_ptr<const EntryInfo> result;
};

// Collects the answers of the plain callbacks, in the order the worker gave them.
class AnswerLog
{
public:
    void add(Answer answer)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_answers.append(std::move(answer));
        }
        m_count.add();
    }
    QList<Answer> answers() const
    {
        const std::lock_guard lock(m_mutex);
        return m_answers;
    }
    QStringList labels() const
    {
        QStringList labels;
        for (const Answer& answer : answers())
            labels.append(answer.label);
        return labels;
    }
    [[nodiscard]] bool waitFor(int count) const { return m_count.waitFor(count); }

private:
    mutable std::mutex m_mutex;
    QList<Answer> m_answers; // guarded by m_mutex
    Counter m_count;
};

// A plain callback that writes what the worker gives it into the log under its label.
class LoggingCallback : public Core::ItemCallback
{
public:
    LoggingCallback(AnswerLog& log, QString label)
        : m_log(log)
        , m_label(std::move(label))
    { }
    void deliver(const QPointer<QObject>&, const std::shared_ptr<const EntryInfo>& previous,
                 const std::shared_ptr<const EntryInfo>& result) override
    {
        m_log.add(Answer {m_label, previous, result});
    }
    void immediate(const std::shared_ptr<const EntryInfo>&) override { }

private:
    AnswerLog& m_log;
    QString m_label;
};

// The message of a CoreFailure; a fixed text for anything else.
QString messageOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Core::CoreFailure& coreFailure) {
        return coreFailure.message();
    } catch (...) {
        return u"<not a CoreFailure>"_s;
    }
}

// A plain callback that knows failures: logs the failure's text as the answer's label.
class FailureLoggingCallback : public LoggingCallback
{
public:
    FailureLoggingCallback(AnswerLog& log, QString label)
        : LoggingCallback(log, label)
        , m_failureLog(log)
        , m_failureLabel(std::move(label))
    { }
    void failed(const QPointer<QObject>&, const std::shared_ptr<const EntryInfo>& previous,
                const std::exception_ptr& failure) override
    {
        m_failureLog.add(Answer {m_failureLabel + u": "_s + messageOf(failure), previous, nullptr});
    }

private:
    AnswerLog& m_failureLog;
    QString m_failureLabel;
};

// A widget's callback: records what it shows and on which thread, and counts the worker's
// deliveries (shown or not) so that a test knows when the worker is done with it.
class ShowingCallback : public UiCallback
{
public:
    void onResult(const std::shared_ptr<const EntryInfo>& result) override
    {
        shown.append(result);
        shownOnUiThread.append(QThread::currentThread() == qApp->thread());
    }
    void deliver(const QPointer<QObject>& owner, const std::shared_ptr<const EntryInfo>& previous,
                 const std::shared_ptr<const EntryInfo>& result) override
    {
        UiCallback::deliver(owner, previous, result);
        delivered.add();
    }

    void onFailure(const std::exception_ptr& failure) override
    {
        failures.append(messageOf(failure));
        shownOnUiThread.append(QThread::currentThread() == qApp->thread());
    }
    void failed(const QPointer<QObject>& owner, const std::shared_ptr<const EntryInfo>& previous,
                const std::exception_ptr& failure) override
    {
        UiCallback::failed(owner, previous, failure);
        delivered.add();
    }

    QList<std::shared_ptr<const EntryInfo>> shown; // UI thread only
    QStringList failures; // UI thread only
    QList<bool> shownOnUiThread;
    Counter delivered;
};

// Runs what was posted to the UI thread so far: a delivery the worker posted before it
// raised a count has run once this returns.
void runPostedWork()
{
    QCoreApplication::sendPostedEvents(nullptr, 0);
}

class FileWorkerTest : public Testing::UiTest
{
protected:
    FileWorkerTest()
        : m_fileSystem(std::make_shared<HeldFileSystem>())
        , m_view(std::make_unique<QWidget>())
        , m_worker(FileWorker::create(m_view.get()))
        , m_notifier(std::make_unique<ItemNotifier>(m_view.get(), m_worker))
    {
        Core::FileSystemDescriptor::replaceAll({std::make_shared<const Core::FileSystemDescriptor>(
            m_fileSystem->name(), m_fileSystem->id(), u"test/icon.png"_s, m_fileSystem)});
        Core::FileResolver::instance().clear();
        m_fileSystem->putFolder(u"dir"_s);
        m_fileSystem->putFile(u"dir/a.txt"_s);
        m_fileSystem->putFolder(u"dir/sub"_s);
        for (const char* name : {"a", "b", "c", "blocker", "x", "y", "z", "bad"})
            m_fileSystem->putFile(QString::fromLatin1(name));
    }
    ~FileWorkerTest() override
    {
        // Every test opens what it held; stop the worker before the file system goes.
        m_notifier.reset();
        EXPECT_TRUE(m_worker->waitForEnd(s_hangDeadline));
        Core::FileSystemDescriptor::replaceAll({}, true);
        Core::FileResolver::instance().clear();
    }

    std::shared_ptr<ItemRequest> askEntry(const QString& inner, const QString& label)
    {
        return m_notifier->requestEntry(FileItem(u"held|"_s + inner),
                                        std::make_shared<LoggingCallback>(m_log, label));
    }
    std::shared_ptr<ItemRequest> askListing(const QString& inner, const QString& label)
    {
        return m_notifier->requestListing(FileItem(u"held|"_s + inner),
                                          std::make_shared<LoggingCallback>(m_log, label));
    }
    // Keeps the worker busy with a held question until `release("blocker")`.
    void occupyWorker()
    {
        m_fileSystem->hold(u"blocker"_s);
        askEntry(u"blocker"_s, u"blocker"_s);
        ASSERT_TRUE(m_fileSystem->waitEntered(u"blocker"_s));
    }

    std::shared_ptr<HeldFileSystem> m_fileSystem;
    std::unique_ptr<QWidget> m_view;
    std::shared_ptr<FileWorker> m_worker;
    std::unique_ptr<ItemNotifier> m_notifier;
    AnswerLog m_log;
};

TEST_F(FileWorkerTest, AFreshAnswerReachesTheUiThreadOnlyWhenItChanged)
{
    struct Case
    {
        const char* name;
        bool listing;
        bool cachedFirst;
        std::function<void(HeldFileSystem&)> change;
        int shown; // cached value shown at once, then the fresh one when it differs
    };
    const auto nothing = [](HeldFileSystem&) {
    };
    const Case cases[] = {
        {"entry, nothing cached", false, false, nothing, 1},
        {"entry cached, unchanged", false, true, nothing, 1},
        {"entry cached, newer time", false, true,
         [](HeldFileSystem& fs) { fs.setTime(u"dir/a.txt"_s, 2000); }, 2},
        {"listing, nothing cached", true, false, nothing, 1},
        {"listing cached, unchanged", true, true, nothing, 1},
        {"listing cached, folder touched but same names", true, true,
         [](HeldFileSystem& fs) { fs.setTime(u"dir"_s, 2000); }, 1},
        {"listing cached, new file", true, true,
         [](HeldFileSystem& fs) {
             fs.putFile(u"dir/new.txt"_s);
             fs.setTime(u"dir"_s, 3000);
         },
         2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Core::FileResolver::instance().clear();
        const FileItem item(test.listing ? u"held|dir"_s : u"held|dir/a.txt"_s);
        if (test.cachedFirst && test.listing)
            item.listing();
        else if (test.cachedFirst)
            item.entry();
        test.change(*m_fileSystem);

        const auto callback = std::make_shared<ShowingCallback>();
        const auto request = test.listing ? m_notifier->requestListing(item, callback)
                                          : m_notifier->requestEntry(item, callback);
        EXPECT_EQ(callback->shown.size(), test.cachedFirst ? 1 : 0);
        ASSERT_TRUE(callback->delivered.waitFor(1));
        runPostedWork();

        ASSERT_EQ(callback->shown.size(), test.shown);
        EXPECT_EQ(callback->shownOnUiThread, QList<bool>(test.shown, true));
        const auto& last = callback->shown.last();
        if (test.listing) {
            const auto fresh = item.cachedListing();
            ASSERT_NE(dynamic_cast<const FolderContents*>(last.get()), nullptr);
            EXPECT_EQ(static_cast<const FolderContents&>(*last), *fresh);
        } else {
            const auto fresh = item.cachedEntry();
            ASSERT_NE(dynamic_cast<const FileEntry*>(last.get()), nullptr);
            EXPECT_EQ(static_cast<const FileEntry&>(*last), *fresh);
        }
    }
}

TEST_F(FileWorkerTest, AnAnswerForAViewThatIsGoneIsDropped)
{
    auto view = std::make_unique<QWidget>();
    auto notifier = std::make_unique<ItemNotifier>(view.get(), FileWorker::create(view.get()));
    const auto callback = std::make_shared<ShowingCallback>();
    notifier->requestEntry(FileItem(u"held|a"_s), callback);
    ASSERT_TRUE(callback->delivered.waitFor(1)); // posted to the UI thread, not run yet

    view.reset();
    runPostedWork();
    EXPECT_TRUE(callback->shown.isEmpty());
}

TEST_F(FileWorkerTest, DestroyingTheOwnerStopsTheWorkerWhileItWaitsOrAsks)
{
    // Waiting for requests.
    {
        auto view = std::make_unique<QWidget>();
        const auto worker = FileWorker::create(view.get());
        const ItemNotifier notifier(view.get(), worker);
        view.reset();
        EXPECT_FALSE(worker->isRunning());
        EXPECT_TRUE(worker->waitForEnd(s_hangDeadline));
    }
    // Asking a file system: the answer is dropped before any callback sees it.
    {
        auto view = std::make_unique<QWidget>();
        const auto worker = FileWorker::create(view.get());
        ItemNotifier notifier(view.get(), worker);
        m_fileSystem->hold(u"x"_s);
        const auto callback = std::make_shared<ShowingCallback>();
        notifier.requestEntry(FileItem(u"held|x"_s), callback);
        ASSERT_TRUE(m_fileSystem->waitEntered(u"x"_s));
        view.reset();
        m_fileSystem->release(u"x"_s);
        EXPECT_TRUE(worker->waitForEnd(s_hangDeadline));
        EXPECT_EQ(callback->delivered.count(), 0);
    }
}

TEST_F(FileWorkerTest, DestroyingTheNotifierDoesNotWaitForASlowQuery)
{
    m_fileSystem->hold(u"x"_s);
    askEntry(u"x"_s, u"x"_s);
    ASSERT_TRUE(m_fileSystem->waitEntered(u"x"_s));
    m_notifier.reset(); // returns while the query still waits at the gate
    EXPECT_FALSE(m_worker->waitForEnd(std::chrono::milliseconds(0)));
    // The application's end would wait for it: the query may still reach the file system.
    EXPECT_FALSE(Core::finishThreads(std::chrono::milliseconds(50)));
    m_fileSystem->release(u"x"_s);
    EXPECT_TRUE(m_worker->waitForEnd(s_hangDeadline));
    EXPECT_TRUE(m_log.answers().isEmpty());
}

/// A worker that takes a while to go once its thread lets go of it, as one holding files or
/// connections may.
class SlowToGoWorker : public WorkerThread
{
public:
    static std::shared_ptr<SlowToGoWorker> create(QObject* owner,
                                                  std::shared_ptr<std::atomic<bool>> gone)
    {
        std::shared_ptr<SlowToGoWorker> worker(new SlowToGoWorker(owner, std::move(gone)));
        worker->startThread();
        return worker;
    }
    ~SlowToGoWorker() override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        *m_gone = true;
    }

protected:
    std::any takeNext() override { return {}; }
    bool isIdle() const override { return true; }
    void process(std::any) override { }

private:
    SlowToGoWorker(QObject* owner, std::shared_ptr<std::atomic<bool>> gone)
        : WorkerThread(owner)
        , m_gone(std::move(gone))
    { }

    // Shared, so that a worker outliving the test never writes to its frame.
    const std::shared_ptr<std::atomic<bool>> m_gone;
};

TEST_F(FileWorkerTest, TheApplicationsEndWaitsForAnIdleWorkerStoppedAsItsOwnerWent)
{
    const auto gone = std::make_shared<std::atomic<bool>>(false);
    auto owner = std::make_unique<QObject>();
    // Held by its thread only, which lets go of it once stopped.
    SlowToGoWorker::create(owner.get(), gone);
    owner.reset();
    EXPECT_TRUE(Core::finishThreads(s_hangDeadline));
    EXPECT_TRUE(*gone) << "the worker's thread was still letting go of it";
}

TEST_F(FileWorkerTest, RequestsForOneItemAndKindShareOneQuery)
{
    // Both queued before the worker takes them.
    occupyWorker();
    askListing(u"dir"_s, u"first"_s);
    askListing(u"dir"_s, u"second"_s);
    askEntry(u"dir"_s, u"entry"_s); // the same item, the other kind: a query of its own
    m_fileSystem->release(u"blocker"_s);
    ASSERT_TRUE(m_log.waitFor(4));
    QList<Answer> answers = m_log.answers();
    EXPECT_EQ(m_log.labels(), (QStringList {u"blocker"_s, u"first"_s, u"second"_s, u"entry"_s}));
    EXPECT_EQ(answers[1].result, answers[2].result);
    ASSERT_NE(answers[1].result, nullptr);
    EXPECT_EQ(m_fileSystem->listings(), 1);

    // One made while its item is being asked joins the running query.
    Core::FileResolver::instance().clear();
    m_fileSystem->hold(u"dir"_s);
    askListing(u"dir"_s, u"running"_s);
    ASSERT_TRUE(m_fileSystem->waitEntered(u"dir"_s));
    askListing(u"dir"_s, u"joining"_s);
    m_fileSystem->release(u"dir"_s);
    ASSERT_TRUE(m_log.waitFor(6));
    answers = m_log.answers();
    EXPECT_EQ(answers[4].label, u"running"_s);
    EXPECT_EQ(answers[5].label, u"joining"_s);
    EXPECT_EQ(answers[4].result, answers[5].result);
    EXPECT_EQ(m_fileSystem->listings(), 2);
}

TEST_F(FileWorkerTest, ListingsComeBeforeEntriesAndTheOldestItemFirst)
{
    occupyWorker();
    askEntry(u"a"_s, u"entry a"_s);
    askEntry(u"b"_s, u"entry b"_s);
    askListing(u"dir"_s, u"listing dir"_s);
    askEntry(u"a"_s, u"entry a again"_s);
    askListing(u"dir/sub"_s, u"listing sub"_s);
    askEntry(u"c"_s, u"entry c"_s);
    m_fileSystem->release(u"blocker"_s);
    ASSERT_TRUE(m_log.waitFor(7));
    EXPECT_EQ(m_log.labels(),
              (QStringList {u"blocker"_s, u"listing dir"_s, u"listing sub"_s, u"entry a"_s,
                            u"entry a again"_s, u"entry b"_s, u"entry c"_s}));
}

TEST_F(FileWorkerTest, WithdrawnRequestsAreNotAnsweredAndTheLastOneStopsTheWork)
{
    // One of two withdrawn from the running group: the other is answered.
    m_fileSystem->hold(u"x"_s);
    const auto kept = askEntry(u"x"_s, u"kept"_s);
    ASSERT_TRUE(m_fileSystem->waitEntered(u"x"_s));
    const auto withdrawn = askEntry(u"x"_s, u"withdrawn"_s);
    withdrawn->cancel();
    m_fileSystem->release(u"x"_s);
    ASSERT_TRUE(m_log.waitFor(1));

    // Both of the running group withdrawn: its result is dropped. Both of a queued group
    // withdrawn: its item is never asked.
    m_fileSystem->hold(u"y"_s);
    const auto first = askEntry(u"y"_s, u"first"_s);
    ASSERT_TRUE(m_fileSystem->waitEntered(u"y"_s));
    const auto second = askEntry(u"y"_s, u"second"_s);
    const auto queued = askEntry(u"b"_s, u"queued"_s);
    first->cancel();
    second->cancel();
    queued->cancel();
    queued->cancel(); // a second withdrawal changes nothing
    askEntry(u"z"_s, u"after"_s);
    m_fileSystem->release(u"y"_s);
    ASSERT_TRUE(m_log.waitFor(2));

    EXPECT_EQ(m_log.labels(), (QStringList {u"kept"_s, u"after"_s}));
    EXPECT_EQ(m_fileSystem->stats(u"b"_s), 0);
    kept->cancel(); // already answered: nothing to withdraw
}

TEST_F(FileWorkerTest, AFailedQueryAnswersEveryRequestWithNone)
{
    m_fileSystem->failOn(u"bad"_s);
    occupyWorker();
    askEntry(u"bad"_s, u"one"_s);
    askEntry(u"bad"_s, u"two"_s);
    m_fileSystem->release(u"blocker"_s);
    ASSERT_TRUE(m_log.waitFor(3));
    const QList<Answer> answers = m_log.answers();
    EXPECT_EQ(m_log.labels(), (QStringList {u"blocker"_s, u"one"_s, u"two"_s}));
    EXPECT_EQ(answers[1].result, nullptr);
    EXPECT_EQ(answers[2].result, nullptr);
}

TEST_F(FileWorkerTest, AFailedQueryGivesEveryRequestItsFailure)
{
    m_fileSystem->failOn(u"bad"_s);
    occupyWorker();
    for (const QString& label : {u"one"_s, u"two"_s})
        m_notifier->requestEntry(FileItem(u"held|bad"_s),
                                 std::make_shared<FailureLoggingCallback>(m_log, label));
    m_fileSystem->release(u"blocker"_s);
    ASSERT_TRUE(m_log.waitFor(3));
    EXPECT_EQ(m_log.labels(),
              (QStringList {u"blocker"_s, u"one: bad: the disk is gone"_s,
                            u"two: bad: the disk is gone"_s}));
}

TEST_F(FileWorkerTest, AViewLearnsOnTheUiThreadThatItsItemCannotBeRead)
{
    const FileItem item(u"held|bad"_s);
    item.entry(); // a value the view shows while the fresh one is asked
    m_fileSystem->failOn(u"bad"_s);
    const auto callback = std::make_shared<ShowingCallback>();
    const auto request = m_notifier->requestEntry(item, callback);
    ASSERT_TRUE(callback->delivered.waitFor(1));
    runPostedWork();
    EXPECT_EQ(callback->shown.size(), 1); // the cached value only
    EXPECT_EQ(callback->failures, QStringList {u"bad: the disk is gone"_s});
    EXPECT_EQ(callback->shownOnUiThread, (QList<bool> {true, true}));
}

} // namespace
} // namespace Kelvane::Ui
