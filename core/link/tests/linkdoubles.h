/*
 * Gives the link tests a recording window, a menu provider with predictable entries and a wait
 * loop that keeps the calling thread's events going. A test hands the doubles to a server, lets a
 * client talk on another thread, waits in the loop and then compares the recorded texts.
 */
#pragma once

#include <core/link/lineoutput.h>
#include <core/link/linkapplication.h>
#include <core/link/linkserver.h>
#include <core/link/menunames.h>

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <future>
#include <mutex>

namespace Kelvane::Link::Testing {

/// Records what the link asked of the window.
class ApplicationDouble : public LinkApplication
{
public:
    void activate() override { record(QStringLiteral("activate")); }
    void openComparison(const std::vector<Core::FileItem>& items) override
    {
        record(QStringLiteral("open ") + names(items));
    }
    void addToList(const std::vector<Core::FileItem>& items) override
    {
        record(QStringLiteral("add ") + names(items));
    }
    void showListView() override { record(QStringLiteral("list view")); }
    void showError(const QString& message) override { record(QStringLiteral("error ") + message); }

    // Copies the list under the lock, so a test can read it while another thread records.
    QStringList calls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    static QString names(const std::vector<Core::FileItem>& items)
    {
        // Takes one segment per item, so items for /tmp/a and /tmp/b give "/tmp/a;/tmp/b", and no
        // items give an empty text.
        QStringList texts;
        for (const Core::FileItem& item : items)
            texts.append(item.path().segmentAt(0));
        return texts.join(u';');
    }
    void record(const QString& call)
    {
        const std::lock_guard lock(m_mutex);
        m_calls.append(call);
    }

    mutable std::mutex m_mutex;
    QStringList m_calls;
};

/// Adds one entry per file, named after the file, and a disabled entry "Locked".
class ProviderDouble : public MenuProvider
{
public:
    std::vector<const MenuModel*> menus(MenuModel& root,
                                        const std::vector<Core::FileItem>& files) override
    {
        std::vector<const MenuModel*> entries;
        for (const Core::FileItem& file : files)
            entries.push_back(&root.addChild(MenuNames::toU16(file.path().name())));
        // Added even when there are no files, so a client can wait for this entry as the last one.
        entries.push_back(&root.addChild(u"Locked", false));
        return entries;
    }
    void run(const MenuModel& entry, const std::vector<Core::FileItem>& files,
             LineOutput& out) override
    {
        out.printLine(QStringLiteral("ran ") + MenuNames::toQString(entry.text())
                      + QStringLiteral(" for ") + QString::number(files.size()));
    }
};

/// Waits for work of another thread while this one serves the hand-overs of link
/// commands, as the UI thread does.
template<typename T>
T pumpUntilReady(std::future<T>& future)
{
    // A plain get() would block this thread, and a command handed over to it could not run, so the
    // future would not become ready. The loop itself has no time limit.
    while (future.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return future.get();
}

} // namespace Kelvane::Link::Testing
