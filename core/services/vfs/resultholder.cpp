/*
 * Loads a file's content and entry and hands them out as shared pointers under one mutex. Two
 * constructors go through load, which asks the item for both parts; the third takes an entry
 * already read and fetches only the content.
 */
#include "resultholder.h"

#include "fileentry.h"
#include "fileresolver.h"
#include "streamentry.h"

#include <core/services/failures/failures.h>
#include <core/services/tasks/noprogress.h>

namespace Kelvane::Core {

namespace {
const QLatin1String s_folder("A folder has no content to compare: ");
} // namespace

ResultHolder::ResultHolder(const FileItem& item, ProgressMonitor& monitor)
    : m_item(item)
{
    // During construction this runs ResultHolder's own load, even when a subclass overrides it.
    load(monitor);
}

ResultHolder::ResultHolder(const FileItem& item)
    : ResultHolder(item, NoProgress::instance())
{ }

ResultHolder::ResultHolder(const FileItem& item, std::shared_ptr<FileEntry> entry,
                           ProgressMonitor& monitor)
    : m_item(item)
{
    if (!entry || entry->isFolder())
        throw UncheckedFailure(s_folder + m_item.path().text());
    // The entry the read left in the resolver goes with it: the file system is asked for
    // the entry again only when that one is no longer kept.
    std::shared_ptr<StreamEntry> content
        = FileResolver::instance().loadContent(m_item.path(), monitor);
    const std::lock_guard lock(m_mutex);
    m_content = std::move(content);
    m_entry = std::move(entry);
}

ResultHolder::~ResultHolder() = default;

std::shared_ptr<FileEntry> ResultHolder::entry() const
{
    const std::lock_guard lock(m_mutex);
    return m_entry;
}

FileItem ResultHolder::item() const
{
    // Needs no lock, since m_item is const.
    return m_item;
}

std::shared_ptr<StreamEntry> ResultHolder::content() const
{
    const std::lock_guard lock(m_mutex);
    return m_content;
}

void ResultHolder::load(ProgressMonitor& monitor)
{
    // Held through both reads, so getters on other threads wait for the load to end and two loads
    // can't mix their results.
    const std::lock_guard lock(m_mutex);
    // Read into locals first: a throw from either read or from the folder check leaves the members
    // untouched.
    std::shared_ptr<StreamEntry> content = m_item.content(monitor);
    std::shared_ptr<FileEntry> entry = m_item.entry(monitor);
    if (entry->isFolder())
        throw UncheckedFailure(s_folder + m_item.path().text());
    m_content = std::move(content);
    m_entry = std::move(entry);
}

} // namespace Kelvane::Core
